// The key screens that explain the map's symbols.
#pragma once

#include "map_utility/map_state.h"

namespace vh {

void ShowIconKey(MapState& s);
void ShowPopCentreKey(MapState& s);
void ShowTerrainKey(MapState& s);

}  // namespace vh
