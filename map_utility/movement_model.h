// The movement model in the window: the dialogs, the run over the current
// game and the reached hexes shown on the map. The model itself is in
// movement/movement_model.h.
#pragma once

#include "map_utility/map_state.h"
#include "movement/movement_model.h"

namespace vh {

// Column 0 means no hex (a cancelled entry) and does nothing.
void RunMovementModel(MapState& s, int column, int row);
// Inverts the reached hexes, waits for a key or click, inverts them back.
void ShowModelResult(MapState& s);
// A last result that reached more than its start hex: what F5 and "Display
// Last" show.
bool HasModelResult(const PlayerView& view);

}  // namespace vh
