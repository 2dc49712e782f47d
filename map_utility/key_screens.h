// The key screens that explain the map's symbols.
#pragma once

#include "map_utility/map_state.h"

namespace vh {

void ShowIconKey(RunContext& s);
void ShowPopCentreKey(RunContext& s);
void ShowTerrainKey(RunContext& s);

}  // namespace vh
