// The Options menu: icons, right mouse button and alliances.
#pragma once

#include "map_utility/map_state.h"

namespace vh {

void OptionsMenu(MapState& s);

}  // namespace vh
