#include "map_utility/movement_dialogs.h"
// Placeholder until the movement dialogs land.
namespace vh {
int MovementMenu(MapState&, int) { return 0; }
}  // namespace vh
