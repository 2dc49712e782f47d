// The program's icon, for the window and the desktop: a hex of the map in
// the green of open land, framed in the panels' light cyan, with the City
// icon of the map in its middle.
#pragma once

#include <cstdint>
#include <vector>

namespace vh {

// The size the window gets its icon in.
inline constexpr int kAppIconSize = 64;

// size x size pixels, 0xAARRGGBB, row by row from the top; outside the hex
// transparent.
std::vector<std::uint32_t> AppIconPixels(int size);

}  // namespace vh
