#include "surface/window_frame.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#if defined(__x86_64__)
#include <immintrin.h>
#endif

namespace vh {

// Integer division drops the part that does not fit, and the tighter direction wins: 1920 x 1080
// for 640 x 480 gives min(3, 2) = 2. The width and height must not be zero.
int LargestScale(int areaWidth, int areaHeight, int width, int height) {
    return std::max(1, std::min(areaWidth / width, areaHeight / height));
}

Viewport FitScreen(int windowWidth, int windowHeight, int width, int height) {
    Viewport v;
    v.scale = LargestScale(windowWidth, windowHeight, width, height);
    v.width = width * v.scale;
    v.height = height * v.scale;
    if (windowWidth < width || windowHeight < height) {
        // The side that runs short sets the size; the other keeps the shape.
        const long long w = std::max(windowWidth, 1), h = std::max(windowHeight, 1);
        if (w * height <= h * width) {
            v.width = static_cast<int>(w);
            v.height = static_cast<int>(std::max(1LL, w * height / width));
        } else {
            v.height = static_cast<int>(h);
            v.width = static_cast<int>(std::max(1LL, h * width / height));
        }
    }
    v.x = std::max(0, (windowWidth - v.width) / 2);
    v.y = std::max(0, (windowHeight - v.height) / 2);
    return v;
}

ScreenPoint WindowToScreen(const Viewport& v, int windowX, int windowY, int width, int height) {
    auto toScreen = [&](int w, int origin, int shown, int limit) {
        const long long d = w - origin;
        // The screen pixel under the window pixel's centre; floor division,
        // so that a pixel left of the screen is not rounded onto it.
        const long long p = d >= 0 && shown > 0 ? (2 * d + 1) * limit / (2LL * shown) : -1;
        return static_cast<int>(std::clamp<long long>(p, 0, limit - 1));
    };
    return {toScreen(windowX, v.x, v.width, width), toScreen(windowY, v.y, v.height, height)};
}

namespace {

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#define VH_FRAME_SSSE3 1
// Sixteen pixels at a time: the sixteen colours fit one byte-shuffle table
// per byte of a window pixel, so a shuffle looks up sixteen indices at once.
// Every x86-64 processor of the last fifteen years has the instruction; the
// others take the table path below.
bool haveSsse3() {
    // A function-local static is initialised once, so later rows reuse the answer.
    static const bool have = __builtin_cpu_supports("ssse3");
    return have;
}

// Converts x from 0 to the last multiple of 16 below width; returns where it stopped.
__attribute__((target("ssse3"))) int convertRowSsse3(const std::uint8_t* src, int width, const PixelLut32& lut,
                                                     int scale, std::uint32_t* dst) {
    // planes[b][i] holds byte b of colour i, lowest byte first: 0x00AABBCC is split into CC, BB,
    // AA, 00. The aligned loads below require the 16-byte alignment.
    alignas(16) std::uint8_t planes[4][16];
    for (int i = 0; i < 16; ++i) {
        for (int b = 0; b < 4; ++b) planes[b][i] = static_cast<std::uint8_t>(lut[i] >> (8 * b));
    }
    const __m128i t0 = _mm_load_si128(reinterpret_cast<const __m128i*>(planes[0]));
    const __m128i t1 = _mm_load_si128(reinterpret_cast<const __m128i*>(planes[1]));
    const __m128i t2 = _mm_load_si128(reinterpret_cast<const __m128i*>(planes[2]));
    const __m128i t3 = _mm_load_si128(reinterpret_cast<const __m128i*>(planes[3]));
    const __m128i low4 = _mm_set1_epi8(15);
    int x = 0;
    for (; x + 16 <= width; x += 16) {
        // The shuffle writes zero for an index byte whose top bit is set, so the mask is what
        // makes 0x85 look up colour 5.
        const __m128i idx = _mm_and_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(src + x)), low4);
        const __m128i b0 = _mm_shuffle_epi8(t0, idx);
        const __m128i b1 = _mm_shuffle_epi8(t1, idx);
        const __m128i b2 = _mm_shuffle_epi8(t2, idx);
        const __m128i b3 = _mm_shuffle_epi8(t3, idx);
        // Two rounds of interleaving rebuild whole pixels: first bytes 0 with 1 and 2 with 3, then
        // those pairs with each other. q[0] ends up with pixels 0 to 3 and q[3] with 12 to 15, in
        // source order.
        const __m128i lo01 = _mm_unpacklo_epi8(b0, b1), hi01 = _mm_unpackhi_epi8(b0, b1);
        const __m128i lo23 = _mm_unpacklo_epi8(b2, b3), hi23 = _mm_unpackhi_epi8(b2, b3);
        const __m128i q[4] = {_mm_unpacklo_epi16(lo01, lo23), _mm_unpackhi_epi16(lo01, lo23),
                              _mm_unpacklo_epi16(hi01, hi23), _mm_unpackhi_epi16(hi01, hi23)};
        if (scale == 1) {
            for (int k = 0; k < 4; ++k) _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + x + 4 * k), q[k]);
        } else {
            // Interleaving a register with itself doubles its pixels: p0 p1 p2 p3 becomes p0 p0 p1
            // p1 and p2 p2 p3 p3. Every scale other than 1 lands here, so the caller must pass no
            // scale above 2.
            std::uint32_t* d = dst + 2 * x;
            for (int k = 0; k < 4; ++k) {
                _mm_storeu_si128(reinterpret_cast<__m128i*>(d + 8 * k), _mm_unpacklo_epi32(q[k], q[k]));
                _mm_storeu_si128(reinterpret_cast<__m128i*>(d + 8 * k + 4), _mm_unpackhi_epi32(q[k], q[k]));
            }
        }
    }
    return x;
}

// The same method for two-byte pixels: two byte tables and a single interleave, which leaves eight
// pixels in each register.
__attribute__((target("ssse3"))) int convertRowSsse3(const std::uint8_t* src, int width, const PixelLut16& lut,
                                                     int scale, std::uint16_t* dst) {
    alignas(16) std::uint8_t planes[2][16];
    for (int i = 0; i < 16; ++i) {
        planes[0][i] = static_cast<std::uint8_t>(lut[i]);
        planes[1][i] = static_cast<std::uint8_t>(lut[i] >> 8);
    }
    const __m128i t0 = _mm_load_si128(reinterpret_cast<const __m128i*>(planes[0]));
    const __m128i t1 = _mm_load_si128(reinterpret_cast<const __m128i*>(planes[1]));
    const __m128i low4 = _mm_set1_epi8(15);
    int x = 0;
    for (; x + 16 <= width; x += 16) {
        const __m128i idx = _mm_and_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(src + x)), low4);
        const __m128i b0 = _mm_shuffle_epi8(t0, idx);
        const __m128i b1 = _mm_shuffle_epi8(t1, idx);
        const __m128i h[2] = {_mm_unpacklo_epi8(b0, b1), _mm_unpackhi_epi8(b0, b1)};
        if (scale == 1) {
            for (int k = 0; k < 2; ++k) _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + x + 8 * k), h[k]);
        } else {
            std::uint16_t* d = dst + 2 * x;
            for (int k = 0; k < 2; ++k) {
                _mm_storeu_si128(reinterpret_cast<__m128i*>(d + 16 * k), _mm_unpacklo_epi16(h[k], h[k]));
                _mm_storeu_si128(reinterpret_cast<__m128i*>(d + 16 * k + 8), _mm_unpackhi_epi16(h[k], h[k]));
            }
        }
    }
    // A width of 650 returns 640, and the caller converts the last ten pixels.
    return x;
}
#endif

template <typename Pixel, typename Lut>
void convertRows(std::span<const std::uint8_t> indices, int width, int firstRow, int lastRow, const Lut& lut,
                 int scale, std::uint8_t* origin, int pitchBytes) {
    // Also keeps the division below from dividing by zero.
    if (width <= 0 || scale <= 0) return;
    // An incomplete row at the end of the indices is not counted, and clamping the range to whole
    // rows keeps reads inside the span.
    const int rows = static_cast<int>(indices.size() / static_cast<std::size_t>(width));
    firstRow = std::max(firstRow, 0);
    lastRow = std::min(lastRow, rows - 1);
    // The length of the drawn part of a window row, not its pitch, so the copies below leave the
    // window to the right of the screen alone.
    const std::size_t rowBytes = static_cast<std::size_t>(width) * scale * sizeof(Pixel);

    // Two screen pixels at a time through a table of all 256 pairs: half the
    // look-ups and one store for both.
    Pixel pairs[256][2];
    for (int i = 0; i < 256; ++i) {
        // The low four bits are the left pixel and the high four the right: entry 0x31 holds
        // colour 1, then colour 3.
        pairs[i][0] = lut[i & 15];
        pairs[i][1] = lut[i >> 4];
    }

    for (int y = firstRow; y <= lastRow; ++y) {
        const std::uint8_t* src = indices.data() + static_cast<std::size_t>(y) * width;
        // The origin belongs to screen row 0 even when firstRow is later. The pitch counts bytes,
        // hence the byte pointer.
        std::uint8_t* top = origin + static_cast<std::ptrdiff_t>(y) * scale * pitchBytes;
        Pixel* dst = reinterpret_cast<Pixel*>(top);
        int done = 0;
#ifdef VH_FRAME_SSSE3
        // The overload follows from the table and pixel types. If it is skipped, done stays 0 and
        // the loops below convert the whole row.
        if (scale <= 2 && haveSsse3()) done = convertRowSsse3(src, width, lut, scale, dst);
#endif
        if (scale == 1) {
            int x = done;
            for (; x + 1 < width; x += 2) {
                const unsigned pair = (src[x] & 15u) | ((src[x + 1] & 15u) << 4);
                std::memcpy(dst + x, pairs[pair], sizeof pairs[pair]);
            }
            // An odd width leaves one pixel without a partner.
            if (x < width) dst[x] = lut[src[x] & 15];
        } else if (scale == 2) {
            for (int x = done; x < width; ++x) {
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
        // The row is converted once and repeated for the remaining scale - 1 window rows; at scale
        // 1 the loop does nothing.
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
        // Frames of different sizes cannot be compared row by row, so every whole row of the new
        // one counts as changed. A width of zero or less gives an empty range.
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
    // The default range, 0 to -1, is the empty one.
    if (first == rows) return r;
    // Row first is known to differ, so the upward search can stop there. If rows 3 and 7 differ
    // the result is 3 to 7, including any equal rows between them.
    int last = rows - 1;
    while (last > first && !rowDiffers(last)) --last;
    return {first, last};
}

int WheelAxis::Add(double notches) {
    // Tenths added up fall a hair short of a whole notch.
    constexpr double kSlack = 1e-6;
    if (notches == 0 || !std::isfinite(notches)) return 0;
    if ((notches > 0) != (pending_ > 0)) pending_ = 0;
    pending_ += notches;
    const double whole = std::trunc(pending_ + (pending_ > 0 ? kSlack : -kSlack));
    pending_ -= whole;
    if (std::abs(pending_) < kSlack) pending_ = 0;
    return static_cast<int>(whole);
}

}  // namespace vh
