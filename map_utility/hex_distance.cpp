#include "map_utility/hex_distance.h"
// Placeholder until the distance calculator lands.
namespace vh {
void HexDistanceCalculator(MapState&) {}
}  // namespace vh
