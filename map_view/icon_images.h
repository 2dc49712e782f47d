// The 32 map icon images.
#pragma once

#include <cstdint>

#include "surface/surface.h"

namespace vh {

inline constexpr int kIconCount = 32;

// The image of icon 0..31; icons 1-3, 5-7, ... 17-19 are derived from the
// Unknown image of their size by the alliance swap.
const ImageBlock& IconImage(int iconNumber);

// The colour of each alliance's population centres: green, red, cyan.
inline constexpr Colour kAllianceColours[4] = {Colour::Black, Colour::Green, Colour::Red, Colour::Cyan};

}  // namespace vh
