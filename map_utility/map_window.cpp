#include "map_utility/map_window.h"
// Placeholder until the map window lands.
namespace vh {
void LoadTerrainTiles(MapState&) {}
void DrawMapWindow(MapState&, int, int) {}
void DrawMapLabels(MapState&, int, int) {}
void RedrawHex(MapState&, int, int, int, int) {}
void ToggleHexHighlights(MapState&, std::span<const int>, int) {}
void DrawHexOutline(MapState&, int, int) {}
void FillHexTerrain(MapState&, int, int, int, int, int) {}
void DrawDigits(MapState&, std::string_view, int, int) {}
}  // namespace vh
