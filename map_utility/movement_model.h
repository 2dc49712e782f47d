// The movement model: how far an army or fleet gets in one turn.
#pragma once

#include "map_utility/map_state.h"

namespace vh {

// Column 0 means no hex (a cancelled entry) and does nothing.
void RunMovementModel(MapState& s, int column, int row);
// Inverts the reached hexes, waits for a key or click, inverts them back.
void ShowModelResult(MapState& s);

}  // namespace vh
