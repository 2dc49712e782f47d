#include "map_utility/key_screens.h"
// Placeholder until the key screens land.
namespace vh {
void ShowIconKey(MapState&) {}
void ShowPopCentreKey(MapState&) {}
void ShowTerrainKey(MapState&) {}
}  // namespace vh
