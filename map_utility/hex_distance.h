// The hex distance calculator.
#pragma once

#include "map_utility/map_state.h"

namespace vh {

void HexDistanceCalculator(MapState& s);

}  // namespace vh
