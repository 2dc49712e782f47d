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

void RunMovementModel(MapState& s, int column, int row) {
    if (column == 0 || !OnMap(column, row)) return;
    const std::string startText = HexNumberText(column, row);

    MovementOptions options;
    if (!ModelOptionsDialog(s, startText, options.UnitType, options.ForceMarch, options.Evasive, options.Depleted)) {
        return;
    }
    if (s.ShowIcons && !StopRulesDialog(s, startText, options.StopAtForts, options.StopAtArmies)) return;

    // With the icons off no hex record counts, so the game file is not read.
    const World records = s.ShowIcons ? World::Read(s.dir, s.GameFileName()) : World::ReadMap(s.dir);
    const std::vector<MapRecord> map = records.MapRecords();
    const std::vector<HexRecord> hexes = s.ShowIcons ? records.HexRecords() : std::vector<HexRecord>();
    const MovementWorld world{map, hexes, s.ShowIcons ? 1 : 0};
    std::optional<MovementResult> result = ComputeMovement(world, options, column, row);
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
