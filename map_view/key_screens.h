// The key screens that explain the map's symbols, drawn onto a surface: the
// terrain samples, the population centres and the icons on their panels.
#pragma once

#include <cstdint>

#include "map_view/map_drawing.h"
#include "surface/geometry.h"
#include "surface/surface.h"

namespace vh {

enum class MapKeyScreen { Terrain, PopCentres, Icons };

// The panel a key screen is drawn on.
Rect KeyScreenPanel(MapKeyScreen key);

// The heading's rule and the contents, on the key screen's panel already
// drawn: texts in `panelGlyphs` (the inverted set) in the surface's
// foreground colour, the terrain samples in `tiles` (an empty pattern leaves
// its sample black).
void DrawKeyScreenContents(Surface& screen, MapKeyScreen key, const std::uint8_t* panelGlyphs,
                           const TerrainTileSet& tiles);
// The whole key screen: its panel, then its contents.
void DrawKeyScreen(Surface& screen, MapKeyScreen key, const std::uint8_t* panelGlyphs, const TerrainTileSet& tiles);

}  // namespace vh
