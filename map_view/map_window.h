// Where hexes go on a surface: a rectangle of the map drawn with the window's
// geometry, and the map window itself, 14 x 11 hexes from an origin that is
// clamped once, so that every user of the window sees the window as drawn.
#pragma once

#include <algorithm>

#include "records/world_records.h"
#include "surface/geometry.h"

namespace vh {

inline constexpr int kWindowColumns = 14;
inline constexpr int kWindowRows = 11;
inline constexpr int kWindowHexes = kWindowColumns * kWindowRows;  // 154

// The layout of the map area. A hex's top corner lies on its vertical centre
// line; the hexes of a row are 42 pixels apart, odd rows 21 pixels left of
// even ones, rows 39 pixels apart, the first row's top corners at y = 32.
inline constexpr int kHexPitchX = 42;
inline constexpr int kHexHalfPitchX = kHexPitchX / 2;
inline constexpr int kHexPitchY = 39;
inline constexpr int kFirstRowTop = 32;
// The box around the window's 154 hexes. A click strictly inside it is a
// click on the map.
inline constexpr Rect kMapFrame = {0, kFirstRowTop, 609, 476};
constexpr bool InMapArea(Point p) {
    return p.x > kMapFrame.x1 && p.x < kMapFrame.x2 && p.y > kMapFrame.y1 && p.y < kMapFrame.y2;
}

// Columns firstColumn..lastColumn and rows firstRow..lastRow of the map, laid
// out as the map area is, `frameLeft` pixels right of x = 0.
class HexArea {
public:
    constexpr HexArea(int firstColumn, int firstRow, int lastColumn, int lastRow, int frameLeft = 0)
        : firstColumn_(firstColumn), firstRow_(firstRow), lastColumn_(lastColumn), lastRow_(lastRow),
          frameLeft_(frameLeft) {}

    constexpr int FirstColumn() const { return firstColumn_; }
    constexpr int FirstRow() const { return firstRow_; }
    constexpr int LastColumn() const { return lastColumn_; }
    constexpr int LastRow() const { return lastRow_; }
    constexpr int FrameLeft() const { return frameLeft_; }

    constexpr bool Contains(Hex hex) const {
        return hex.column >= firstColumn_ && hex.column <= lastColumn_ && hex.row >= firstRow_ && hex.row <= lastRow_;
    }
    // The top corner of a hex of the area.
    constexpr Point TopCorner(Hex hex) const {
        return {frameLeft_ + kHexPitchX * (hex.column - firstColumn_) + (hex.row % 2 != 0 ? kHexHalfPitchX : kHexPitchX),
                kFirstRowTop + kHexPitchY * (hex.row - firstRow_)};
    }
    // A hex on the area's first column, first row or last row draws all six
    // sides' rivers and marks: no neighbour in the area draws them for it.
    constexpr bool DrawsAllSides(Hex hex) const {
        return hex.column == firstColumn_ || hex.row == firstRow_ || hex.row == lastRow_;
    }

private:
    int firstColumn_, firstRow_, lastColumn_, lastRow_, frameLeft_;
};

// The four scroll arrows of the menu bar, and the cursor keys that stand
// for them.
enum class ScrollDirection { Up, Down, Right, Left };

class MapWindow {
public:
    // The last origins at which all 14 x 11 hexes exist.
    static constexpr int kLastLeftColumn = 31;
    static constexpr int kLastTopRow = 29;

    constexpr MapWindow() = default;
    // The window of a stored origin, clamped to 1..31 and 1..29.
    constexpr MapWindow(int leftColumn, int topRow)
        : left_(std::clamp(leftColumn, 1, kLastLeftColumn)), top_(std::clamp(topRow, 1, kLastTopRow)) {}

    // The window that brings a hex near its middle (7 columns from the left,
    // 5 rows from the top) as far as the map's edges allow.
    static constexpr MapWindow CentreOn(Hex hex) { return MapWindow(hex.column - 7, hex.row - 5); }

    // The window one step of scrolling on: 10 rows up or down, 13 columns
    // right or left, clamped as a stored origin is. At an edge the window
    // stays as it is.
    constexpr MapWindow Scroll(ScrollDirection direction) const {
        switch (direction) {
            case ScrollDirection::Up: return MapWindow(left_, top_ - 10);
            case ScrollDirection::Down: return MapWindow(left_, top_ + 10);
            case ScrollDirection::Right: return MapWindow(left_ + 13, top_);
            case ScrollDirection::Left: return MapWindow(left_ - 13, top_);
        }
        return *this;
    }

    constexpr int LeftColumn() const { return left_; }
    constexpr int TopRow() const { return top_; }
    constexpr HexArea Area() const { return HexArea(left_, top_, left_ + kWindowColumns - 1, top_ + kWindowRows - 1); }
    constexpr bool Contains(Hex hex) const { return Area().Contains(hex); }
    // The top corner of a hex of the window.
    constexpr Point TopCorner(Hex hex) const { return Area().TopCorner(hex); }
    // The hex under a pixel of the map area (the click conversion). Points
    // above the first row's top edges give the row above the window, points
    // right of an odd row's last hex the column right of it: the caller
    // checks the map's bounds.
    Hex HexAt(Point p) const;

    constexpr bool operator==(const MapWindow&) const = default;

private:
    int left_ = 1;
    int top_ = 1;
};

}  // namespace vh
