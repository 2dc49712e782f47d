#include "surface/window_frame.h"

#include <algorithm>
#include <cstring>

namespace vh {

int LargestScale(int areaWidth, int areaHeight, int width, int height) {
    return std::max(1, std::min(areaWidth / width, areaHeight / height));
}

Viewport FitScreen(int windowWidth, int windowHeight, int width, int height) {
    Viewport v;
    v.scale = LargestScale(windowWidth, windowHeight, width, height);
    v.x = std::max(0, (windowWidth - width * v.scale) / 2);
    v.y = std::max(0, (windowHeight - height * v.scale) / 2);
    return v;
}

ScreenPoint WindowToScreen(const Viewport& v, int windowX, int windowY, int width, int height) {
    auto toScreen = [&](int w, int origin, int limit) {
        const int d = w - origin;
        // Floor division, so that a pixel left of the screen is not rounded onto it.
        const int p = d >= 0 ? d / v.scale : -1;
        return std::clamp(p, 0, limit - 1);
    };
    return {toScreen(windowX, v.x, width), toScreen(windowY, v.y, height)};
}

namespace {

template <typename Pixel, typename Lut>
void convertRows(std::span<const std::uint8_t> indices, int width, int firstRow, int lastRow, const Lut& lut,
                 int scale, std::uint8_t* origin, int pitchBytes) {
    if (width <= 0 || scale <= 0) return;
    const int rows = static_cast<int>(indices.size() / static_cast<std::size_t>(width));
    firstRow = std::max(firstRow, 0);
    lastRow = std::min(lastRow, rows - 1);
    const std::size_t rowBytes = static_cast<std::size_t>(width) * scale * sizeof(Pixel);

    // Two screen pixels at a time through a table of all 256 pairs: half the
    // look-ups and one store for both.
    Pixel pairs[256][2];
    for (int i = 0; i < 256; ++i) {
        pairs[i][0] = lut[i & 15];
        pairs[i][1] = lut[i >> 4];
    }

    for (int y = firstRow; y <= lastRow; ++y) {
        const std::uint8_t* src = indices.data() + static_cast<std::size_t>(y) * width;
        std::uint8_t* top = origin + static_cast<std::ptrdiff_t>(y) * scale * pitchBytes;
        Pixel* dst = reinterpret_cast<Pixel*>(top);
        if (scale == 1) {
            int x = 0;
            for (; x + 1 < width; x += 2) {
                const unsigned pair = (src[x] & 15u) | ((src[x + 1] & 15u) << 4);
                std::memcpy(dst + x, pairs[pair], sizeof pairs[pair]);
            }
            if (x < width) dst[x] = lut[src[x] & 15];
        } else if (scale == 2) {
            for (int x = 0; x < width; ++x) {
                const Pixel p = lut[src[x] & 15];
                dst[2 * x] = p;
                dst[2 * x + 1] = p;
            }
        } else {
            for (int x = 0; x < width; ++x) {
                const Pixel p = lut[src[x] & 15];
                std::fill_n(dst + static_cast<std::ptrdiff_t>(x) * scale, scale, p);
            }
        }
        for (int k = 1; k < scale; ++k) std::memcpy(top + static_cast<std::ptrdiff_t>(k) * pitchBytes, top, rowBytes);
    }
}

}  // namespace

void ConvertFrame(std::span<const std::uint8_t> indices, int width, int firstRow, int lastRow, const PixelLut32& lut,
                  int scale, std::uint8_t* origin, int pitchBytes) {
    convertRows<std::uint32_t>(indices, width, firstRow, lastRow, lut, scale, origin, pitchBytes);
}

void ConvertFrame(std::span<const std::uint8_t> indices, int width, int firstRow, int lastRow, const PixelLut16& lut,
                  int scale, std::uint8_t* origin, int pitchBytes) {
    convertRows<std::uint16_t>(indices, width, firstRow, lastRow, lut, scale, origin, pitchBytes);
}

RowRange ChangedRows(std::span<const std::uint8_t> before, std::span<const std::uint8_t> after, int width) {
    RowRange r;
    if (width <= 0 || before.size() != after.size()) {
        r.first = 0;
        r.last = width > 0 ? static_cast<int>(after.size() / static_cast<std::size_t>(width)) - 1 : -1;
        return r;
    }
    const int rows = static_cast<int>(after.size() / static_cast<std::size_t>(width));
    auto rowDiffers = [&](int y) {
        const std::size_t at = static_cast<std::size_t>(y) * width;
        return std::memcmp(before.data() + at, after.data() + at, width) != 0;
    };
    int first = 0;
    while (first < rows && !rowDiffers(first)) ++first;
    if (first == rows) return r;
    int last = rows - 1;
    while (last > first && !rowDiffers(last)) --last;
    return {first, last};
}

}  // namespace vh
