/*
 * Paints the visible part of the hex map and repaints, labels or highlights hexes in it. A full
 * draw stores the clamped top-left hex in the state, draws the outlines, reads the records once
 * and then runs four passes over them: terrain, rivers, roads, side marks. Outlines come first
 * because the fills spread from a point inside each hex and need a closed border. Records reach
 * the river, road and side mark routines through MapRec and HexRec in the state, so these are set
 * just before each call. Terrain tiles must be loaded beforehand, and highlighting relies on the
 * stored top-left hex.
 */
#include "map_utility/map_window.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "map_utility/hexside_features.h"
#include "map_utility/icon_images.h"
#include "map_utility/map_icons.h"
#include "map_utility/window_records.h"
#include "records/file_names.h"
#include "records/hex_grid.h"

namespace vh {

namespace {

// Tile rows of 4 bytes: blue, green, red, intensity.
const std::array<std::vector<std::uint8_t>, 9> kTerrainTilePatterns = {{
    {},
    // 1 Coastal Water
    {255, 0, 0, 255, 255, 0, 0, 255, 255, 7, 7, 255, 255, 12, 12, 255, 255, 20, 20, 255, 255, 34, 34, 255,
     255, 193, 193, 255, 255, 0, 0, 255},
    // 2 Plains
    {0, 255, 32, 87, 0, 255, 112, 141, 0, 255, 0, 119, 0, 255, 0, 221, 0, 255, 0, 119, 0, 255, 0, 221,
     0, 255, 4, 115, 0, 255, 14, 209, 0, 255, 0, 119, 0, 255, 0, 221, 0, 255, 0, 119, 0, 255, 0, 221},
    // 3 Hills/Rough
    {0, 255, 255, 170, 0, 255, 255, 85, 0, 255, 255, 162, 0, 243, 243, 77, 0, 237, 237, 154,
     0, 222, 222, 53, 0, 255, 255, 138, 0, 207, 207, 53, 0, 183, 183, 106, 0, 123, 123, 213},
    // 4 Mountains
    {85, 85, 85, 138, 138, 138, 138, 85, 5, 5, 5, 170, 170, 170, 170, 5, 21, 21, 21, 32,
     32, 32, 32, 85, 80, 80, 80, 40, 170, 170, 170, 64, 64, 64, 64, 170, 130, 130, 130, 68,
     84, 84, 84, 10, 8, 8, 8, 21, 17, 17, 17, 170, 42, 42, 42, 17, 85, 85, 85, 162},
    // 5 Swamp
    {0, 255, 0, 255, 0, 255, 0, 255, 0, 255, 0, 239, 0, 255, 0, 171, 0, 255, 0, 199, 0, 255, 0, 131,
     0, 255, 0, 255, 0, 255, 0, 255, 0, 255, 0, 255, 0, 255, 0, 255, 0, 255, 0, 251, 0, 255, 0, 234,
     0, 255, 0, 241, 0, 255, 0, 224, 0, 255, 0, 255, 0, 255, 0, 255},
    // 6 Desert
    {0, 170, 255, 255, 0, 69, 255, 231, 0, 170, 255, 255, 0, 21, 255, 159, 0, 168, 255, 249, 0, 85, 255, 255},
    // 7 Forest
    {0, 255, 0, 0, 0, 255, 0, 24, 0, 255, 0, 24, 0, 255, 0, 60, 0, 255, 0, 60, 0, 255, 0, 126,
     0, 255, 0, 126, 0, 255, 0, 24, 0, 255, 0, 24, 0, 255, 0, 24, 0, 255, 0, 0},
    // 8 Shore
    {0, 255, 0, 119, 0, 255, 0, 221},
}};

constexpr int kTileSlotBytes = 64;
// The slot after the terrain codes 1 to 7; FillHexTerrain picks it for some plains hexes.
constexpr int kShoreTile = 8;
constexpr int kSeaColour = 9;
// Has to stay the colour that DrawHexOutline sets with "c11", since the flood fill of the sea
// stops at it.
constexpr int kOutlineColour = 11;

// Covered x offsets, relative to the centre line, of rows 1..14 of the hex
// mask; rows 53 - r mirror them and rows 15..38 cover -20..+20.
struct MaskRow {
    int from, to;
};
constexpr std::array<MaskRow, 15> kMaskRows = {{
    {0, -1},  // row 0: none
    {-1, 0}, {-2, 1}, {-4, 3}, {-5, 4}, {-7, 6}, {-8, 7}, {-10, 9},
    {-11, 10}, {-13, 12}, {-14, 13}, {-16, 15}, {-17, 16}, {-19, 18}, {-20, 19},
}};
// The outline reaches 21 pixels to either side of the centre column, 21 + 1 + 21 = 43, and falls
// 14 + 25 + 14 = 53 pixels, which makes 54 rows.
constexpr int kMaskWidth = 43;
constexpr int kMaskHeight = 54;

ImageBlock buildHexMask() {
    std::vector<std::uint8_t> pixels(kMaskWidth * kMaskHeight, 0);
    for (int r = 0; r < kMaskHeight; ++r) {
        // Folds the lower half onto the upper: row 50 gives k = 3 and the span -4..3. Rows 15 to
        // 38 give k of 15 or more, past the table, and take the full width. Rows 0 and 53 have an
        // empty span and set nothing.
        const int k = std::min(r, kMaskHeight - 1 - r);
        const MaskRow span = k < static_cast<int>(kMaskRows.size()) ? kMaskRows[k] : MaskRow{-20, 20};
        // Adding 21 turns an offset from the centre line into a mask column, so columns 0 and 42
        // stay 0. Colour 15 has all four bits set, which the OR and XOR puts depend on.
        for (int dx = span.from; dx <= span.to; ++dx) pixels[r * kMaskWidth + dx + 21] = 15;
    }
    return ImageFromPixels(kMaskWidth, kMaskHeight, pixels);
}

std::array<ImageBlock, 10> buildDigitGlyphs() {
    std::array<ImageBlock, 10> digits;
    const std::uint8_t* glyphs = BuiltInGlyphs();
    for (int d = 0; d < 10; ++d) {
        std::vector<std::uint8_t> pixels(8 * 16, 0);
        // The glyphs lie in character code order, so digit 3 starts at ('0' + 3) * kGlyphBytes.
        // The top bit of a row byte is its leftmost pixel.
        const std::uint8_t* glyph = glyphs + ('0' + d) * kGlyphBytes;
        for (int r = 0; r < 16; ++r) {
            for (int c = 0; c < 8; ++c) {
                if ((glyph[r] & (0x80 >> c)) != 0) pixels[r * 8 + c] = kOutlineColour;
            }
        }
        digits[d] = ImageFromPixels(8, 16, pixels);
    }
    return digits;
}

// True when the whole block would lie on the surface.
bool fitsOnSurface(const Surface& g, int x, int y, int width, int height) {
    return x >= 0 && y >= 0 && x + width <= g.Width() && y + height <= g.Height();
}

void putHexMask(MapState& s, int x, int y, PutMode mode) {
    // The hex's top corner is above the mask's column 21. A mask that would cross the surface's
    // edge is skipped whole, not cut.
    if (!fitsOnSurface(s.screen, x - 21, y, kMaskWidth, kMaskHeight)) return;
    s.screen.PutImage(x - 21, y, HexMask(), mode);
}

// Clear, frame and the 154 outlines, drawn as one turtle walk over the rows.
void drawHexGrid(MapState& s) {
    Surface& g = s.screen;
    // The clear is limited to rows 16 to 476, so what stands above stays, while the column labels
    // at y 16 are wiped. The clip is then opened to the whole surface for the drawing that
    // follows.
    g.SetClipWindow(0, 16, 639, 476);
    g.ClearClipWindow();
    g.SetClipWindow(0, 0, g.Width() - 1, g.Height() - 1);
    g.DrawBox(0, 32, 609, 476);
    // Odd map rows start at x 21, even ones half a hex further right at 42.
    g.RunTurtle(s.DrawnTopRow % 2 != 0 ? "BM21,32" : "BM42,32");
    for (int wr = 1; wr <= kWindowRows; ++wr) {
        for (int wc = 1; wc <= kWindowColumns; ++wc) {
            g.RunTurtle(kHexOutline);
            g.RunTurtle("BM+42,0");
        }
        const int absoluteRow = s.DrawnTopRow + wr - 1;
        // Each outline ends where it began, so 14 steps of 42 leave the pen 588 right of the row's
        // start. After an odd row 21 + 588 - 567 = 42, after an even one 42 + 588 - 609 = 21, the
        // starts of the row that follows.
        g.RunTurtle(absoluteRow % 2 != 0 ? "BM-567,+39" : "BM-609,+39");
    }
}

// Two digits, a "0" in front of a single one.
std::string labelText(int n) { return (n >= 0 && n < 10 ? "0" : "") + std::to_string(n); }

}  // namespace

// The mask is built on the first call and the same image is handed out afterwards.
const ImageBlock& HexMask() {
    static const ImageBlock mask = buildHexMask();
    return mask;
}

// A number outside 0..9 is clamped, so the array index stays in range: 12 gives the glyph of 9.
const ImageBlock& DigitGlyph(int digit) {
    static const std::array<ImageBlock, 10> digits = buildDigitGlyphs();
    return digits[static_cast<std::size_t>(std::clamp(digit, 0, 9))];
}

void LoadTerrainTiles(MapState& s) {
    for (int i = 1; i <= 8; ++i) {
        // Each pattern sits in a 64-byte slot padded with blanks; the pattern
        // is the slot without its trailing blanks.
        std::vector<std::uint8_t> slot = kTerrainTilePatterns[i];
        // The shore pattern grows from 8 to 64 bytes here and is trimmed back to 8 below. A blank
        // is byte 32, so a pattern ending in 32 would lose that byte, and one longer than the slot
        // would be cut.
        slot.resize(kTileSlotBytes, ' ');
        while (!slot.empty() && slot.back() == ' ') slot.pop_back();
        s.TerrainTiles[i] = std::move(slot);
    }
}

void FillHexTerrain(MapState& s, int terrain, int coast, int majorRivers, int x, int y) {
    if (terrain == kOpenSea) {
        // The seed lies on the centre line, 14 rows below the top corner, where the hex has
        // reached its full width. The outline must already be closed around it, or the colour runs
        // into the neighbours.
        s.screen.FloodFill(x, y + 14, kSeaColour, kOutlineColour);
        return;
    }
    // No tile for any other value: the hex stays as it is (black after a clear).
    if (terrain < kCoastalWater || terrain > kForest) return;
    int index = terrain;
    // Plains with a coast or major river on some side take the shore tile: coast 0 and majorRivers
    // 4 give tile 8, both 0 keep tile 2.
    if (terrain == kPlains && coast + majorRivers != 0) index = kShoreTile;
    const std::vector<std::uint8_t>& tile = s.TerrainTiles[static_cast<std::size_t>(index)];
    // The tiles are empty until LoadTerrainTiles has run; the hex is then left unpainted.
    if (tile.empty()) return;
    s.screen.TileFill(x, y + 14, tile);
}

void DrawHexOutline(MapState& s, int x, int y) {
    s.screen.RunTurtle("c11 bm" + TurtleNumber(x) + "," + TurtleNumber(y));
    s.screen.RunTurtle(kHexOutline);
}

void DrawMapWindow(MapState& s, int leftColumn, int topRow) {
    // A leftColumn of 40 becomes 31, so the window shows columns 31 to 44. The rest of the draw
    // uses the clamped values, not the arguments.
    s.DrawnLeftColumn = ClampLeftColumn(leftColumn);
    s.DrawnTopRow = ClampTopRow(topRow);
    const int left = s.DrawnLeftColumn;
    const int top = s.DrawnTopRow;
    drawHexGrid(s);

    const World world = World::Read(s.dir, s.GameFileName());
    // The window's records, each decoded once for the four passes.
    std::array<MapRecord, kWindowHexes> maps;
    std::array<HexRecord, kWindowHexes> hexes;
    for (int wr = 1; wr <= kWindowRows; ++wr) {
        for (int wc = 1; wc <= kWindowColumns; ++wc) {
            // Window positions count from 1: with left 5 and top 3, position (3, 2) is hex (7, 4).
            const Hex hex{left + wc - 1, top + wr - 1};
            maps[WindowIndex(wc, wr)] = world.MapRecordOf(hex);
            hexes[WindowIndex(wc, wr)] = world.HexRecordOf(hex);
        }
    }

    // Each pass covers all 154 hexes before the next: every fill is done while
    // all outlines are intact, then rivers, roads and marks go on top.
    const auto eachHex = [&](auto&& draw) {
        for (int wr = 1; wr <= kWindowRows; ++wr) {
            const int y = HexTopY(wr);
            for (int wc = 1; wc <= kWindowColumns; ++wc) {
                const int i = WindowIndex(wc, wr);
                draw(wc, wr, HexTopX(wc, wr, top), y, maps[i], hexes[i]);
            }
        }
    };
    eachHex([&](int, int, int x, int y, const MapRecord& m, const HexRecord&) {
        FillHexTerrain(s, m.Terrain, m.Coast, m.MajorRivers, x, y);
    });
    eachHex([&](int wc, int wr, int x, int y, const MapRecord& m, const HexRecord&) {
        if (m.MajorRivers + m.MinorRivers == 0) return;
        s.MapRec = m;
        DrawRivers(s, x, y, wc, wr, SideRule::WindowPass);
    });
    eachHex([&](int, int, int x, int y, const MapRecord& m, const HexRecord&) {
        if (m.Roads == 0) return;
        s.MapRec = m;
        DrawRoads(s, x, y);
    });
    // Bridges come from the hex record and crossings from the map record, so both records are put
    // into the state for DrawSideMarks.
    eachHex([&](int wc, int wr, int x, int y, const MapRecord& m, const HexRecord& h) {
        if (h.Bridges + m.Crossings == 0) return;
        s.MapRec = m;
        s.HexRec = h;
        DrawSideMarks(s, x, y, wc, wr, SideRule::WindowPass);
    });
}

// The corner is used as given, without clamping, so it has to be the drawn one for labels and
// hexes to agree. Digits are put with XOR, so this belongs after DrawMapWindow has cleared the
// ground; a second call on the same spot would erase them.
void DrawMapLabels(MapState& s, int leftColumn, int topRow) {
    s.screen.SetTextPosition(2, 1);
    for (int c = leftColumn; c <= leftColumn + 13; ++c) DrawDigits(s, labelText(c), 27 + 42 * (c - leftColumn), 16);
    for (int r = topRow; r <= topRow + 10; ++r) DrawDigits(s, labelText(r), 616, 51 + 39 * (r - topRow));
}

// A character that is no digit, or a glyph that would cross the edge, is left out but still takes
// its 8 pixels. The last possible start is x 632, which ends at 639.
void DrawDigits(MapState& s, std::string_view text, int x, int y) {
    if (x >= 633 || y >= 472) return;
    for (char ch : text) {
        if (ch >= '0' && ch <= '9' && fitsOnSurface(s.screen, x, y, 8, 16)) {
            s.screen.PutImage(x, y, DigitGlyph(ch - '0'), PutMode::Xor);
        }
        x += 8;
        if (x > 632) break;
    }
}

void RedrawHex(MapState& s, int column, int row, int leftColumn, int topRow) {
    const int left = ClampLeftColumn(leftColumn);
    const int top = ClampTopRow(topRow);
    const int wc = column - left + 1;
    const int wr = row - top + 1;
    // Only a hex of the window has a place on the screen.
    if (!OnMap(column, row) || wc < 1 || wc > kWindowColumns || wr < 1 || wr > kWindowRows) return;
    const int x = HexTopX(wc, wr, top);
    const int y = HexTopY(wr);

    // OR then XOR with the white mask turns the inside black and leaves the rest.
    putHexMask(s, x, y, PutMode::Or);
    putHexMask(s, x, y, PutMode::Xor);
    // The outline is restored before the fill, since rivers, roads or marks may have been drawn
    // across it and the fill needs it whole.
    DrawHexOutline(s, x, y);

    const Hex hex{column, row};
    // The records are read from the game's files, not taken from the state, so an edit must be
    // saved before this call. MapRec and HexRec are then overwritten with what was read.
    const World world = World::ReadHex(s.dir, s.GameFileName(), hex);
    s.MapRec = world.MapRecordOf(hex);
    const MapRecord& m = s.MapRec;
    FillHexTerrain(s, m.Terrain, m.Coast, m.MajorRivers, x, y);
    if (m.MajorRivers + m.MinorRivers != 0) DrawRivers(s, x, y, column, row, SideRule::AllSides);
    if (m.Roads != 0) DrawRoads(s, x, y);

    s.HexRec = world.HexRecordOf(hex);
    if (s.HexRec.Bridges + m.Crossings != 0) DrawSideMarks(s, x, y, column, row, SideRule::AllSides);
    // The icons of an edited hex are shown whatever ShowIcons says.
    PlaceHexRecordIcons(s, s.HexRec, x, y);
}

// The edited hex comes last because redrawing a neighbour blackens its inside, including any part
// of a mark that reaches into it. A mask of 5 redraws the neighbours in directions 0 and 2 first;
// a side on the map's edge has none.
void RedrawEditedHex(MapState& s, int column, int row, int leftColumn, int topRow, int changedBridgeSides) {
    for (int d = 0; d < kDirectionCount; ++d) {
        if ((changedBridgeSides & (1 << d)) == 0) continue;
        const int n = NeighbourHex(d, column, row);
        if (n != 0) RedrawHex(s, HexNumberColumn(n), HexNumberRow(n), leftColumn, topRow);
    }
    RedrawHex(s, column, row, leftColumn, topRow);
}

void ToggleHexHighlights(MapState& s, std::span<const int> hexList, int lastIndex) {
    // Limits the count to the list's length, so an empty list or a negative lastIndex does
    // nothing.
    const int last = std::min(lastIndex, static_cast<int>(hexList.size()) - 1);
    for (int k = 0; k <= last; ++k) {
        const int column = HexNumberColumn(hexList[static_cast<std::size_t>(k)]);
        const int row = HexNumberRow(hexList[static_cast<std::size_t>(k)]);
        if (!OnMap(column, row)) continue;  // 0 stands for no hex
        if (column < s.DrawnLeftColumn || column > s.DrawnLeftColumn + 13) continue;
        if (row < s.DrawnTopRow || row > s.DrawnTopRow + 10) continue;
        const int wc = column - s.DrawnLeftColumn + 1;
        const int wr = row - s.DrawnTopRow + 1;
        // XOR with 15 flips all four colour bits, for example 0 to 15 and 9 to 6. A hex listed
        // twice would flip back, so the list must hold each hex once; the movement model ensures
        // this by zeroing an entry it replaces.
        putHexMask(s, HexTopX(wc, wr, s.DrawnTopRow), HexTopY(wr), PutMode::Xor);
    }
}

}  // namespace vh
