// The map window's drawing: 14 x 11 hexes with grid, terrain, hexside
// features and labels, drawn on a surface from the records in memory. It knows nothing of
// the program's session; the same passes draw the atlas's whole map.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

#include "map_view/map_window.h"
#include "records/world_records.h"
#include "surface/surface.h"

namespace vh {

// Terrain tile patterns 1..8 (index 0 unused), each without its padding.
using TerrainTileSet = std::array<std::vector<std::uint8_t>, 9>;
const TerrainTileSet& TerrainTilePatterns();

// Clears the map area, draws the frame and the 154 outlines, then the passes.
void DrawMapWindow(Surface& g, const WorldRecords& world, const MapWindow& window);
// Every hex of the area, each pass over all of them before the next: the
// terrain fills while all outlines are intact, then rivers, roads and the
// crossings and bridges on top.
void DrawHexPasses(Surface& g, const WorldRecords& world, const HexArea& area);
void DrawMapLabels(Surface& g, const MapWindow& window);
// Redraws one hex of the window completely, icons included. A hex outside the
// window draws nothing.
void RedrawHex(Surface& g, const WorldRecords& world, const MapWindow& window, Hex hex);
// Redraws a hex after an edit. A bridge mark reaches into the neighbour
// across its side, so the neighbours across `changedBridgeSides` (a side
// mask) are redrawn first: no half of a removed bridge stays behind.
void RedrawEditedHex(Surface& g, const WorldRecords& world, const MapWindow& window, Hex hex, int changedBridgeSides);
// Inverts the inside of every listed hex (hex numbers, entries 0..lastIndex)
// that lies in the window; a second identical call restores it.
void ToggleHexHighlights(Surface& g, const MapWindow& window, std::span<const int> hexList, int lastIndex);
void DrawHexOutline(Surface& g, int x, int y);
void FillHexTerrain(Surface& g, int terrain, int coast, int majorRivers, int x, int y);
void DrawDigits(Surface& g, std::string_view text, int x, int y);

// The inside of a hex outline, white, 43 x 54, put at (x - 21, y) for the
// hex whose top corner is (x, y).
const ImageBlock& HexMask();
// The digits "0".."9" of the display's glyphs in colour 11, 8 x 16 each.
const ImageBlock& DigitGlyph(int digit);

inline constexpr std::string_view kHexOutline = "m+21,+14 d25 m-21,+14 m-21,-14 u25 m+21,-14";

}  // namespace vh
