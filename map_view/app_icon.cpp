#include "map_view/app_icon.h"

#include <algorithm>

#include "map_view/icon_images.h"
#include "map_view/map_drawing.h"
#include "surface/palette.h"
#include "surface/surface.h"

namespace vh {

namespace {

constexpr int kHexWidth = 43;
constexpr int kHexHeight = 54;
constexpr int kInside = 15;  // the hex mask's colour
constexpr int kLand = 2;
constexpr int kFrame = 11;
constexpr int kCityIcon = 16;  // a City of an unknown alliance: yellow on black

// The icon at its own size, in colour indices, -1 outside the hex.
std::vector<int> hexArt() {
    Surface g;
    g.EnterGraphicsScreen();
    g.PutImage(0, 0, HexMask(), PutMode::Copy);
    std::vector<int> art(static_cast<std::size_t>(kHexWidth) * kHexHeight, -1);
    const auto inside = [&](int x, int y) {
        return x >= 0 && y >= 0 && x < kHexWidth && y < kHexHeight && g.At(x, y) == kInside;
    };
    for (int y = 0; y < kHexHeight; ++y) {
        for (int x = 0; x < kHexWidth; ++x) {
            if (!inside(x, y)) continue;
            const bool edge = !inside(x - 1, y) || !inside(x + 1, y) || !inside(x, y - 1) || !inside(x, y + 1) ||
                              !inside(x - 2, y) || !inside(x + 2, y);
            art[static_cast<std::size_t>(y) * kHexWidth + x] = edge ? kFrame : kLand;
        }
    }
    // The city over the middle of the hex, its black ground included.
    Surface icon;
    icon.EnterGraphicsScreen();
    const ImageBlock& city = IconImage(kCityIcon);
    const int w = city.Width();
    const int h = city.Height();
    icon.PutImage(0, 0, city, PutMode::Copy);
    const int left = (kHexWidth - w) / 2;
    const int top = (kHexHeight - h) / 2;
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) art[static_cast<std::size_t>(top + y) * kHexWidth + left + x] = icon.At(x, y);
    }
    return art;
}

}  // namespace

std::vector<std::uint32_t> AppIconPixels(int size) {
    static const std::vector<int> art = hexArt();
    std::vector<std::uint32_t> pixels(static_cast<std::size_t>(size) * size, 0);
    if (size <= 0) return pixels;
    // Nearest pixel of the art, its height filling the icon, centred across.
    const double scale = static_cast<double>(size) / kHexHeight;
    const double left = (size - kHexWidth * scale) / 2;
    for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x) {
            const int ax = static_cast<int>((x + 0.5 - left) / scale);
            const int ay = std::min(static_cast<int>((y + 0.5) / scale), kHexHeight - 1);
            if (ax < 0 || ax >= kHexWidth) continue;
            const int colour = art[static_cast<std::size_t>(ay) * kHexWidth + ax];
            if (colour < 0) continue;
            const Rgb& c = kVgaPalette[static_cast<std::size_t>(colour) & 15];
            pixels[static_cast<std::size_t>(y) * size + x] =
                0xFF000000u | (std::uint32_t{c.r} << 16) | (std::uint32_t{c.g} << 8) | c.b;
        }
    }
    return pixels;
}

}  // namespace vh
