#include "vh_atlas/atlas_drawing.h"

#include <string>
#include <utility>
#include <vector>

#include "map_view/map_drawing.h"
#include "map_view/map_icons.h"

namespace vh {

namespace {

constexpr Colour kOutlineColour = Colour::LightCyan;
// The numbers sit as the window's do: a column's two digits 27 pixels right
// of the frame's left edge plus 42 per column, in the 16 pixels above the
// frame; a row's 19 pixels below its top corner, 7 pixels clear of the frame.
constexpr int kColumnLabelDx = 27;
constexpr int kRowLabelDy = 19;
constexpr int kLabelGap = 7;
constexpr int kDigitWidth = 8;
constexpr int kDigitHeight = 16;
constexpr int kBottomMargin = 8;

// The hex mask: 43 x 54, its centre line at x = 21.
constexpr int kMaskWidth = 43;
constexpr int kMaskHeight = 54;
constexpr int kMaskCentre = 21;
// How far inside the outline the ring of a marked hex reaches.
constexpr int kRingDepth = 3;

std::string twoDigits(int n) { return (n < 10 ? "0" : "") + std::to_string(n); }

// The window's digits, exclusive-or'ed on, wherever the surface has room.
void drawNumber(Surface& g, int n, int x, int y) {
    for (char ch : twoDigits(n)) {
        if (x >= 0 && y >= 0 && x + kDigitWidth <= g.Width() && y + kDigitHeight <= g.Height()) {
            g.PutImage(x, y, DigitGlyph(ch - '0'), PutMode::Xor);
        }
        x += kDigitWidth;
    }
}

// Pixel (dx, dy) of the hex mask, the block's own coordinates.
bool maskCovers(int dx, int dy) {
    if (dx < 0 || dy < 0 || dx >= kMaskWidth || dy >= kMaskHeight) return false;
    const ImageBlock& mask = HexMask();
    return dy < mask.Rows() && dx < mask.Width() && mask.At(dx, dy) != 0;
}

// Offsets (from a hex's top corner) of the mask pixels within kRingDepth of
// its edge, worked out once.
const std::vector<std::pair<int, int>>& ringOffsets() {
    static const std::vector<std::pair<int, int>> ring = [] {
        std::vector<std::pair<int, int>> out;
        for (int dy = 0; dy < kMaskHeight; ++dy) {
            for (int dx = 0; dx < kMaskWidth; ++dx) {
                if (!maskCovers(dx, dy)) continue;
                bool nearEdge = false;
                for (int ey = -kRingDepth; ey <= kRingDepth && !nearEdge; ++ey) {
                    for (int ex = -kRingDepth; ex <= kRingDepth && !nearEdge; ++ex) {
                        nearEdge = !maskCovers(dx + ex, dy + ey);
                    }
                }
                if (nearEdge) out.emplace_back(dx - kMaskCentre, dy);
            }
        }
        return out;
    }();
    return ring;
}

}  // namespace

AtlasLayout::AtlasLayout(AtlasRegion region) : region_(region) {
    width_ = FrameRight() + kLabelGap + 2 * kDigitWidth + 1;
    height_ = FrameBottom() + 1 + kDigitHeight + kBottomMargin;
}

bool AtlasLayout::Contains(int column, int row) const {
    return column >= region_.firstColumn && column <= region_.lastColumn && row >= region_.firstRow &&
           row <= region_.lastRow;
}

HexArea AtlasLayout::Area() const {
    return HexArea(region_.firstColumn, region_.firstRow, region_.lastColumn, region_.lastRow, kLeftMargin);
}

int AtlasLayout::HexX(int column, int row) const { return Area().TopCorner({column, row}).x; }

int AtlasLayout::HexY(int row) const { return Area().TopCorner({region_.firstColumn, row}).y; }

void DrawAtlas(Surface& surface, const AtlasLayout& layout, const WorldRecords& world, AtlasIcons icons) {
    // A surface of the right size already is reused (cleared), which spares
    // a second picture the allocation of its buffers.
    if (surface.Width() != layout.Width() || surface.Height() != layout.Height()) {
        surface = Surface(layout.Width(), layout.Height());
    }
    Surface& g = surface;
    g.EnterGraphicsScreen();
    g.SetForegroundColour(kOutlineColour);
    const AtlasRegion& r = layout.Region();

    g.DrawBox(layout.FrameLeft(), layout.FrameTop(), layout.FrameRight(), layout.FrameBottom());
    // The outlines as DrawHexOutline draws them, walked along each row as the
    // window's grid is: the outline string brings the pen back to the top
    // corner, and a blank move goes on to the next hex.
    for (int row = r.firstRow; row <= r.lastRow; ++row) {
        g.SetDrawingColour(kOutlineColour);
        g.MovePen(layout.HexX(r.firstColumn, row), layout.HexY(row));
        for (int column = r.firstColumn; column <= r.lastColumn; ++column) {
            g.RunTurtle(kHexOutline);
            g.RunTurtle("BM+42,0");
        }
    }
    DrawHexPasses(g, world, layout.Area());
    if (icons == AtlasIcons::Shown) DrawAreaIcons(g, world, layout.Area());

    // Column numbers above and below the frame, row numbers on both sides.
    const int belowFrame = layout.FrameBottom() + 1;
    for (int column = r.firstColumn; column <= r.lastColumn; ++column) {
        const int x = layout.FrameLeft() + kColumnLabelDx + kHexPitchX * (column - r.firstColumn);
        drawNumber(g, column, x, layout.FrameTop() - kDigitHeight);
        drawNumber(g, column, x, belowFrame);
    }
    for (int row = r.firstRow; row <= r.lastRow; ++row) {
        const int y = layout.HexY(row) + kRowLabelDy;
        drawNumber(g, row, layout.FrameLeft() - kLabelGap - 2 * kDigitWidth, y);
        drawNumber(g, row, layout.FrameRight() + kLabelGap, y);
    }
}

void OutlineAtlasHexes(Surface& g, const AtlasLayout& layout, std::span<const int> hexNumbers, Colour colour) {
    for (int hex : hexNumbers) {
        const int column = HexNumberColumn(hex);
        const int row = HexNumberRow(hex);
        if (!OnMap(column, row) || !layout.Contains(column, row)) continue;
        const int x = layout.HexX(column, row);
        const int y = layout.HexY(row);
        g.SetDrawingColour(colour);
        g.MovePen(x, y);
        g.RunTurtle(kHexOutline);
        for (const auto& [dx, dy] : ringOffsets()) {
            if (x + dx >= 0 && x + dx < g.Width() && y + dy < g.Height()) g.SetPixel(x + dx, y + dy, colour);
        }
    }
    g.SetDrawingColour(kOutlineColour);
}

}  // namespace vh
