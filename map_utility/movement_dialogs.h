// The Movement menu and the movement model's dialogs.
#pragma once

#include <string>

#include "map_utility/map_state.h"

namespace vh {

// 1 "Army/Navy Model", 2 "Hex Distance", 3 "Display Last" (offered only when
// modelCount is not 0), 0 cancelled.
int MovementMenu(MapState& s, int modelCount);

}  // namespace vh
