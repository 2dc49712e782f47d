// The whole map, or a rectangle of it, drawn as one picture by the map
// window's own routines, with nothing of files: the layout, the drawing and
// the rings of marked hexes. The page's module draws with it too.
#pragma once

#include <span>

#include "map_view/map_window.h"
#include "records/hex_grid.h"
#include "records/world_records.h"
#include "surface/surface.h"

namespace vh {

// Columns and rows of the map to draw, both ends included.
struct AtlasRegion {
    int firstColumn = 1;
    int firstRow = 1;
    int lastColumn = kMapColumns;
    int lastRow = kMapRows;
    bool operator==(const AtlasRegion&) const = default;
};

// Where everything goes. The hexes keep the map area's layout (map_window.h),
// the region's first row where window row 1 is. The left margin is a multiple of 8 so that the terrain patterns,
// anchored to the surface, fall on the hexes as they do in the window.
class AtlasLayout {
public:
    explicit AtlasLayout(AtlasRegion region = {});

    const AtlasRegion& Region() const { return region_; }
    int Columns() const { return region_.lastColumn - region_.firstColumn + 1; }
    int Rows() const { return region_.lastRow - region_.firstRow + 1; }
    int Width() const { return width_; }
    int Height() const { return height_; }
    bool Contains(int column, int row) const;

    // The region's hexes where they go.
    HexArea Area() const;
    // The top corner of a hex of the region.
    int HexX(int column, int row) const;
    int HexY(int row) const;

    // The frame around the hexes, as the window's box around its 154.
    int FrameLeft() const { return kLeftMargin; }
    int FrameTop() const { return kTopRowY; }
    int FrameRight() const { return kLeftMargin + kHexPitchX * Columns() + kHexHalfPitchX; }
    int FrameBottom() const { return HexY(region_.lastRow) + 54; }

    static constexpr int kLeftMargin = 24;
    static constexpr int kTopRowY = kFirstRowTop;

private:
    AtlasRegion region_;
    int width_ = 0;
    int height_ = 0;
};

enum class AtlasIcons { Shown, Hidden };

// Makes `surface` the layout's size and draws the region on it: frame and
// outlines, then the window's passes over all its hexes (DrawHexPasses), then
// the icons and the numbers.
void DrawAtlas(Surface& surface, const AtlasLayout& layout, const WorldRecords& world, AtlasIcons icons);

// Rings each listed hex (hex numbers; those outside the layout are skipped)
// with its outline and the three pixels inside it in `colour`.
void OutlineAtlasHexes(Surface& g, const AtlasLayout& layout, std::span<const int> hexNumbers, Colour colour);

// The colour that marks hexes: light magenta, which no terrain uses.
inline constexpr Colour kMarkColour = Colour::LightMagenta;

}  // namespace vh
