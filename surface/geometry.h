// Points on a surface, in pixels: x to the right, y down, (0, 0) top left.
#pragma once

namespace vh {

struct Point {
    int x = 0;
    int y = 0;
    constexpr bool operator==(const Point&) const = default;
};

}  // namespace vh
