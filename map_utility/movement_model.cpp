#include "map_utility/movement_model.h"
// Placeholder until the movement model lands.
namespace vh {
void RunMovementModel(MapState&, int, int) {}
void ShowModelResult(MapState&) {}
}  // namespace vh
