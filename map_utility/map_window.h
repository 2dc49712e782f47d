// The map window: 14 x 11 hexes with grid, terrain, hexside features and labels.
#pragma once

#include <span>
#include <string_view>

#include "map_utility/map_state.h"
#include "surface/surface.h"

namespace vh {

void LoadTerrainTiles(MapState& s);
// Sets DrawnLeftColumn / DrawnTopRow (clamped to 31 / 29) and draws the window.
void DrawMapWindow(MapState& s, int leftColumn, int topRow);
void DrawMapLabels(MapState& s, int leftColumn, int topRow);
// Redraws one hex of the window completely, icons included.
void RedrawHex(MapState& s, int column, int row, int leftColumn, int topRow);
// Redraws a hex after an edit. A bridge mark reaches into the neighbour
// across its side, so the neighbours across `changedBridgeSides` (a side
// mask) are redrawn first: no half of a removed bridge stays behind.
void RedrawEditedHex(MapState& s, int column, int row, int leftColumn, int topRow, int changedBridgeSides);
// Inverts the inside of every listed hex (entries 0..lastIndex) that lies in
// the window; a second identical call restores it.
void ToggleHexHighlights(MapState& s, std::span<const int> hexList, int lastIndex);
void DrawHexOutline(MapState& s, int x, int y);
void FillHexTerrain(MapState& s, int terrain, int coast, int majorRivers, int x, int y);
void DrawDigits(MapState& s, std::string_view text, int x, int y);

// The inside of a hex outline, white, 43 x 54, put at (x - 21, y) for the
// hex whose top corner is (x, y).
const ImageBlock& HexMask();
// The digits "0".."9" of the display's glyphs in colour 11, 8 x 16 each.
const ImageBlock& DigitGlyph(int digit);

inline constexpr std::string_view kHexOutline = "m+21,+14 d25 m-21,+14 m-21,-14 u25 m+21,-14";

}  // namespace vh
