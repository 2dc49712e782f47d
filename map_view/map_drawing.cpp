#include "map_view/map_drawing.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "map_view/hexside_features.h"
#include "map_view/icon_images.h"
#include "map_view/map_icons.h"
#include "records/hex_grid.h"
#include "surface/glyphs.h"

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
constexpr int kShoreTile = 8;
constexpr Colour kSeaColour = Colour::LightBlue;
constexpr Colour kOutlineColour = Colour::LightCyan;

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
constexpr int kMaskWidth = 43;
constexpr int kMaskHeight = 54;

// The mask's rows as spans from the top corner: the inside of an outline.
std::array<RowSpan, kMaskHeight> buildInsideRows() {
    std::array<RowSpan, kMaskHeight> rows{};
    for (int r = 0; r < kMaskHeight; ++r) {
        const int k = std::min(r, kMaskHeight - 1 - r);
        const MaskRow span = k < static_cast<int>(kMaskRows.size()) ? kMaskRows[k] : MaskRow{-20, 20};
        rows[static_cast<std::size_t>(r)] = {span.from, span.to};
    }
    return rows;
}

const std::array<RowSpan, kMaskHeight>& hexInsideRows() {
    static const std::array<RowSpan, kMaskHeight> rows = buildInsideRows();
    return rows;
}

const TurtlePath& hexOutlinePath() {
    static const TurtlePath path(kHexOutline);
    return path;
}

ImageBlock buildHexMask() {
    std::vector<std::uint8_t> pixels(kMaskWidth * kMaskHeight, 0);
    for (int r = 0; r < kMaskHeight; ++r) {
        const int k = std::min(r, kMaskHeight - 1 - r);
        const MaskRow span = k < static_cast<int>(kMaskRows.size()) ? kMaskRows[k] : MaskRow{-20, 20};
        for (int dx = span.from; dx <= span.to; ++dx) pixels[r * kMaskWidth + dx + 21] = 15;
    }
    return ImageBlock::FromPixels(kMaskWidth, kMaskHeight, pixels);
}

std::array<ImageBlock, 10> buildDigitGlyphs() {
    std::array<ImageBlock, 10> digits;
    const std::uint8_t* glyphs = BuiltInGlyphs();
    for (int d = 0; d < 10; ++d) {
        std::vector<std::uint8_t> pixels(8 * 16, 0);
        const std::uint8_t* glyph = glyphs + ('0' + d) * kGlyphBytes;
        for (int r = 0; r < 16; ++r) {
            for (int c = 0; c < 8; ++c) {
                if ((glyph[r] & (0x80 >> c)) != 0) pixels[r * 8 + c] = Index(kOutlineColour);
            }
        }
        digits[d] = ImageBlock::FromPixels(8, 16, pixels);
    }
    return digits;
}

// True when the whole block would lie on the surface.
bool fitsOnSurface(const Surface& g, int x, int y, int width, int height) {
    return x >= 0 && y >= 0 && x + width <= g.Width() && y + height <= g.Height();
}

void putHexMask(Surface& g, int x, int y, PutMode mode) {
    if (!fitsOnSurface(g, x - 21, y, kMaskWidth, kMaskHeight)) return;
    g.PutImage(x - 21, y, HexMask(), mode);
}

TerrainTileSet buildTerrainTiles() {
    TerrainTileSet tiles;
    for (int i = 1; i <= 8; ++i) {
        // Each pattern sits in a 64-byte slot padded with blanks; the pattern
        // is the slot without its trailing blanks.
        std::vector<std::uint8_t> slot = kTerrainTilePatterns[i];
        slot.resize(kTileSlotBytes, ' ');
        while (!slot.empty() && slot.back() == ' ') slot.pop_back();
        tiles[i] = std::move(slot);
    }
    return tiles;
}

// The map area that drawHexGrid clears; the frame and the outlines lie in it.
constexpr int kGridTop = 16;
constexpr int kGridBottom = kMapFrame.y2;

// Clear, frame and the 154 outlines, drawn as one turtle walk over the rows
// in the drawing colour the frame leaves, the foreground colour.
void drawHexGridWalk(Surface& g, int topRow) {
    {
        const ClipWindowScope mapArea(g, {0, kGridTop, 639, kGridBottom});
        g.ClearClipWindow();
    }
    g.DrawBox(kMapFrame.x1, kMapFrame.y1, kMapFrame.x2, kMapFrame.y2);
    // To the first row's first top corner, then one pitch on per hex; a row
    // ends 14 pitches on and the next starts half a pitch left or right.
    g.RunTurtle(topRow % 2 != 0 ? "BM21,32" : "BM42,32");
    static const TurtlePath nextColumn("BM+42,0");
    static const TurtlePath nextOddRow("BM-567,+39");
    static const TurtlePath nextEvenRow("BM-609,+39");
    for (int wr = 1; wr <= kWindowRows; ++wr) {
        for (int wc = 1; wc <= kWindowColumns; ++wc) {
            g.RunTurtle(hexOutlinePath());
            g.RunTurtle(nextColumn);
        }
        const int absoluteRow = topRow + wr - 1;
        g.RunTurtle(absoluteRow % 2 != 0 ? nextOddRow : nextEvenRow);
    }
}

// What the walk leaves in the map area depends on nothing but the parity of
// the top row and the foreground colour: on the screen it is drawn once per
// pair and then copied in, with the pen and drawing colour the walk leaves.
void drawHexGrid(Surface& g, int topRow) {
    if (g.Width() != kScreenWidth || g.Height() != kScreenHeight) {
        drawHexGridWalk(g, topRow);
        return;
    }
    const int colour = g.ForegroundColour();
    thread_local std::array<std::unique_ptr<Surface>, 32> grids;
    auto& grid = grids[static_cast<std::size_t>(2 * colour + (topRow % 2 != 0 ? 1 : 0))];
    if (!grid) {
        grid = std::make_unique<Surface>(g.Width(), g.Height());
        grid->SetForegroundColour(colour);
        drawHexGridWalk(*grid, topRow);
    }
    {
        const ClipWindowScope mapArea(g, {0, kGridTop, 639, kGridBottom});
        g.CopyArea(*grid, 0, kGridTop, 639, kGridBottom);
    }
    g.MovePen(grid->PenX(), grid->PenY());
    g.SetDrawingColour(colour);
}

// Two digits, a "0" in front of a single one.
std::string labelText(int n) { return (n >= 0 && n < 10 ? "0" : "") + std::to_string(n); }

}  // namespace

const ImageBlock& HexMask() {
    static const ImageBlock mask = buildHexMask();
    return mask;
}

const ImageBlock& DigitGlyph(int digit) {
    static const std::array<ImageBlock, 10> digits = buildDigitGlyphs();
    return digits[static_cast<std::size_t>(std::clamp(digit, 0, 9))];
}

const TerrainTileSet& TerrainTilePatterns() {
    static const TerrainTileSet tiles = buildTerrainTiles();
    return tiles;
}

void FillHexTerrain(Surface& g, int terrain, int coast, int majorRivers, int x, int y) {
    // Every hex is filled while its outline is whole and nothing of the
    // outline's colour lies inside it (a cleared area, or a hex just blanked
    // with its mask). A seed fill from (x, y + 14) bounded by the outline's
    // colour then paints exactly the mask's rows, so those are painted
    // directly. A seed outside the clip window, which paints nothing, and a
    // tile bounded by another foreground colour take the seed fill.
    const bool insideKnown = g.InClipWindow(x, y + 14);
    if (terrain == kOpenSea) {
        if (insideKnown) {
            g.FillRows(x, y, hexInsideRows(), kSeaColour);
        } else {
            g.FloodFill(x, y + 14, kSeaColour, kOutlineColour);
        }
        return;
    }
    // No tile for any other value: the hex stays as it is (black after a clear).
    if (terrain < kCoastalWater || terrain > kForest) return;
    int index = terrain;
    if (terrain == kPlains && coast + majorRivers != 0) index = kShoreTile;
    const std::vector<std::uint8_t>& tile = TerrainTilePatterns()[static_cast<std::size_t>(index)];
    if (insideKnown && g.ForegroundColour() == Index(kOutlineColour)) {
        g.TileRows(x, y, hexInsideRows(), tile);
    } else {
        g.TileFill(x, y + 14, tile);
    }
}

void DrawHexOutline(Surface& g, int x, int y) {
    g.SetDrawingColour(kOutlineColour);
    g.MovePen(x, y);
    g.RunTurtle(hexOutlinePath());
}

void DrawMapWindow(Surface& g, const WorldRecords& world, const MapWindow& window) {
    drawHexGrid(g, window.TopRow());
    DrawHexPasses(g, world, window.Area());
}

void DrawHexPasses(Surface& g, const WorldRecords& world, const HexArea& area) {
    // The area's records, each decoded once for the four passes.
    struct Cell {
        Hex hex;
        Point at;
        SideRule rule;
        MapRecord map;
        HexRecord hex_;
    };
    std::vector<Cell> cells;
    cells.reserve(static_cast<std::size_t>((area.LastColumn() - area.FirstColumn() + 1) *
                                           (area.LastRow() - area.FirstRow() + 1)));
    for (int row = area.FirstRow(); row <= area.LastRow(); ++row) {
        for (int column = area.FirstColumn(); column <= area.LastColumn(); ++column) {
            const Hex hex{column, row};
            cells.push_back({hex, area.TopCorner(hex), area.DrawsAllSides(hex) ? SideRule::AllSides : SideRule::WindowPass,
                             world.MapRecordOf(hex), world.HexRecordOf(hex)});
        }
    }
    for (const Cell& c : cells) FillHexTerrain(g, c.map.Terrain, c.map.Coast, c.map.MajorRivers, c.at.x, c.at.y);
    for (const Cell& c : cells) {
        if (c.map.MajorRivers + c.map.MinorRivers != 0) DrawRivers(g, c.map, c.at.x, c.at.y, c.rule);
    }
    for (const Cell& c : cells) {
        if (c.map.Roads != 0) DrawRoads(g, c.map, c.at.x, c.at.y);
    }
    for (const Cell& c : cells) {
        if (c.hex_.Bridges + c.map.Crossings != 0) DrawSideMarks(g, c.map, c.hex_, c.at.x, c.at.y, c.rule);
    }
}

void DrawMapLabels(Surface& g, const MapWindow& window) {
    const int leftColumn = window.LeftColumn();
    const int topRow = window.TopRow();
    g.SetTextPosition(2, 1);
    for (int c = leftColumn; c <= leftColumn + 13; ++c) {
        DrawDigits(g, labelText(c), 27 + kHexPitchX * (c - leftColumn), 16);
    }
    for (int r = topRow; r <= topRow + 10; ++r) DrawDigits(g, labelText(r), 616, 51 + kHexPitchY * (r - topRow));
}

void DrawDigits(Surface& g, std::string_view text, int x, int y) {
    if (x >= 633 || y >= 472) return;
    for (char ch : text) {
        if (ch >= '0' && ch <= '9' && fitsOnSurface(g, x, y, 8, 16)) {
            g.PutImage(x, y, DigitGlyph(ch - '0'), PutMode::Xor);
        }
        x += 8;
        if (x > 632) break;
    }
}

void RedrawHex(Surface& g, const WorldRecords& world, const MapWindow& window, Hex hex) {
    // Only a hex of the window has a place on the screen.
    if (!hex.IsOnMap() || !window.Contains(hex)) return;
    const auto [x, y] = window.TopCorner(hex);

    // OR then XOR with the white mask turns the inside black and leaves the
    // rest: the mask's rows set to 0, where the mask would fit.
    if (fitsOnSurface(g, x - 21, y, kMaskWidth, kMaskHeight)) g.FillRows(x, y, hexInsideRows(), 0);
    DrawHexOutline(g, x, y);

    const MapRecord m = world.MapRecordOf(hex);
    FillHexTerrain(g, m.Terrain, m.Coast, m.MajorRivers, x, y);
    if (m.MajorRivers + m.MinorRivers != 0) DrawRivers(g, m, x, y, SideRule::AllSides);
    if (m.Roads != 0) DrawRoads(g, m, x, y);

    const HexRecord h = world.HexRecordOf(hex);
    if (h.Bridges + m.Crossings != 0) DrawSideMarks(g, m, h, x, y, SideRule::AllSides);
    // The icons of an edited hex are shown whatever ShowIcons says.
    PlaceHexRecordIcons(g, h, x, y);
}

void RedrawEditedHex(Surface& g, const WorldRecords& world, const MapWindow& window, Hex hex, int changedBridgeSides) {
    for (const Direction d : kDirections) {
        if ((changedBridgeSides & SideBit(d)) == 0) continue;
        if (const auto n = NeighbourHex(d, hex)) RedrawHex(g, world, window, *n);
    }
    RedrawHex(g, world, window, hex);
}

void ToggleHexHighlights(Surface& g, const MapWindow& window, std::span<const int> hexList, int lastIndex) {
    const int last = std::min(lastIndex, static_cast<int>(hexList.size()) - 1);
    for (int k = 0; k <= last; ++k) {
        const Hex hex = Hex::FromHexNumber(hexList[static_cast<std::size_t>(k)]);
        if (!hex.IsOnMap() || !window.Contains(hex)) continue;  // 0 stands for no hex
        const auto [x, y] = window.TopCorner(hex);
        putHexMask(g, x, y, PutMode::Xor);
    }
}

Hex MapWindow::HexAt(Point p) const {
    const int y = p.y;
    const int x = p.x;
    const int left = left_, top = top_;
    // Truncating division, remainders with the dividend's sign.
    int vr = (y - kFirstRowTop) / kHexPitchY;
    const int ry = (y - kFirstRowTop) % kHexPitchY;
    int vc = x / kHexPitchX;
    const int rx = x % kHexPitchX;
    int odd = std::abs(top % 2 - vr % 2);
    if (ry < 14) {
        // The zigzag of the row's top edges: above it lies the row above.
        int d = std::abs(rx - kHexHalfPitchX);
        if (odd == 1) d = kHexHalfPitchX - d;
        if ((2 * d) / 3 < 14 - ry) vr -= 1;
    }
    // The row above the window (vr -1) is odd exactly when the window's first
    // row is even; the remainder of -1 would count it as neither.
    odd = std::abs(top % 2 - std::abs(vr % 2));
    if (rx < kHexHalfPitchX && odd == 0) vc -= 1;
    return {vc + left, vr + top};
}

}  // namespace vh
