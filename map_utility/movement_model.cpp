#include "map_utility/movement_model.h"

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "map_view/map_drawing.h"
#include "map_utility/movement_dialogs.h"
#include "records/hex_grid.h"
#include "records/world.h"

namespace vh {

std::optional<MovementOptions> AskMovementOptions(RunContext& s, bool stopRules, const std::string& startText) {
    MovementOptions options;
    if (!ModelOptionsDialog(s, startText, options.UnitType, options.ForceMarch, options.Evasive, options.Depleted)) {
        return std::nullopt;
    }
    if (stopRules && !StopRulesDialog(s, startText, options.StopAtForts, options.StopAtArmies)) return std::nullopt;
    return options;
}

ModelRecords ReadModelRecords(const MapState& s) {
    const World records = s.ShowIcons ? World::Read(s.dir, s.GameFileName()) : World::ReadMap(s.dir);
    return {records.MapRecords(), s.ShowIcons ? records.HexRecords() : std::vector<HexRecord>(), s.ShowIcons ? 1 : 0};
}

void RunMovementModel(MapState& s, int column, int row) {
    if (column == 0 || !OnMap(column, row)) return;
    const std::string startText = HexNumberText(column, row);

    const std::optional<MovementOptions> options = AskMovementOptions(s, s.ShowIcons, startText);
    if (!options) return;
    const ModelRecords records = ReadModelRecords(s);
    std::optional<MovementResult> result = ComputeMovement(records.World(), *options, column, row);
    if (!result) return;

    s.ModelResult = std::move(result);
    ShowModelResult(s);
}

void ShowModelResult(MapState& s) {
    if (!s.ModelResult) return;
    const std::vector<int>& hexes = s.ModelResult->Hexes;
    const int last = s.ModelResult->LastIndex();
    ToggleHexHighlights(s.screen, s.Window, hexes, last);
    s.input.WaitRelease();
    s.input.WaitKeyOrClick();
    ToggleHexHighlights(s.screen, s.Window, hexes, last);
}

bool HasModelResult(const PlayerView& view) { return view.ModelResult && view.ModelResult->LastIndex() != 0; }

}  // namespace vh
