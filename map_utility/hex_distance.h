// The hex distance calculator.
#pragma once

#include <string_view>

#include "map_utility/map_state.h"

namespace vh {

void HexDistanceCalculator(MapState& s);

// The calculator's labels.
inline constexpr std::string_view kOriginHexLabel = "Origin Hex:";
inline constexpr std::string_view kTargetHexLabel = "Target Hex:";
inline constexpr std::string_view kDistanceLabel = "Distance:";

}  // namespace vh
