// The sixteen colours of the screen by name, numbered as the palette and
// the image blocks' planes number them (bit 0 blue, 1 green, 2 red, 3
// intensity).
#pragma once

#include <cstdint>

namespace vh {

enum class Colour : std::uint8_t {
    Black,
    Blue,
    Green,
    Cyan,
    Red,
    Magenta,
    Brown,
    LightGrey,
    DarkGrey,
    LightBlue,
    LightGreen,
    LightCyan,
    LightRed,
    LightMagenta,
    Yellow,
    White,
};

// The colour's number 0..15, as pixels and the turtle's "C n" hold it.
constexpr int Index(Colour colour) { return static_cast<int>(colour); }

}  // namespace vh
