// The movement model in the window: the dialogs, the run over the current
// game and the reached hexes shown on the map. The model itself is in
// movement/movement_model.h.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "map_utility/map_state.h"
#include "movement/movement_model.h"

namespace vh {

// The movement dialogs as the model asks them, under the start hex's text:
// the options chosen, or nothing when the player cancelled. The stop rules
// are asked only with `stopRules` (while the icons are on).
std::optional<MovementOptions> AskMovementOptions(RunContext& s, bool stopRules, const std::string& startText);

// The records a run reads, as the icon setting has them: with the icons off
// no hex record counts, so the game file is not read.
struct ModelRecords {
    std::vector<MapRecord> map;
    std::vector<HexRecord> hexes;
    int showIcons = 0;
    MovementWorld World() const { return {map, hexes, showIcons}; }
};
ModelRecords ReadModelRecords(const MapState& s);

// Column 0 means no hex (a cancelled entry) and does nothing.
void RunMovementModel(MapState& s, int column, int row);
// Inverts the reached hexes, waits for a key or click, inverts them back.
void ShowModelResult(MapState& s);
// A last result that reached more than its start hex: what F5 and "Display
// Last" show.
bool HasModelResult(const PlayerView& view);

}  // namespace vh
