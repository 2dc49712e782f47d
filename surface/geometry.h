// Points and rectangles on a surface, in pixels: x to the right, y down, (0, 0) top left.
#pragma once

namespace vh {

struct Point {
    int x = 0;
    int y = 0;
    constexpr bool operator==(const Point&) const = default;
};

// A rectangle of pixels by its corners, both included: (x1, y1) top left,
// (x2, y2) bottom right.
struct Rect {
    int x1 = 0;
    int y1 = 0;
    int x2 = 0;
    int y2 = 0;
    constexpr bool Contains(Point p) const { return p.x >= x1 && p.x <= x2 && p.y >= y1 && p.y <= y2; }
    constexpr bool operator==(const Rect&) const = default;
};

}  // namespace vh
