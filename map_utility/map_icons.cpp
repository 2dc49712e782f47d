#include "map_utility/map_icons.h"
// Placeholder until the icons land.
namespace vh {
void DrawIcon(MapState&, int, int, int) {}
void PlaceIcon(MapState&, int, int, int) {}
void DrawHexIcons(MapState&, int, int, int, int) {}
void DrawMapIcons(MapState&, int, int) {}
}  // namespace vh
