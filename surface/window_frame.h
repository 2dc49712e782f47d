// How the 640 x 480 screen is laid into a desktop window: the integer scale
// and letterbox, the pointer's way back to screen pixels, and the conversion
// of colour indices into the window's 32- or 16-bit pixels. Pure arithmetic,
// so that the window host stays a thin layer over the display library.
#pragma once

#include <array>
#include <cstdint>
#include <span>

namespace vh {

// Where the screen sits in a window: its top-left corner in window pixels,
// the size of one screen pixel, and the size it is shown at. In a window
// smaller than the screen the screen is shrunk: drawn at scale 1, then shown
// at a smaller width and height.
struct Viewport {
    int x = 0;
    int y = 0;
    int scale = 1;
    int width = 640;
    int height = 480;
    bool Shrunk(int screenWidth = 640, int screenHeight = 480) const {
        return width < screenWidth * scale || height < screenHeight * scale;
    }
    bool operator==(const Viewport&) const = default;
};

// The largest integer scale (at least 1) at which a width x height screen
// fits into an area, e.g. the desktop for the first window size.
int LargestScale(int areaWidth, int areaHeight, int width = 640, int height = 480);

// The screen at the largest scale that fits the window, centred; in a
// window smaller than the screen, shrunk to fit it with its shape kept.
Viewport FitScreen(int windowWidth, int windowHeight, int width = 640, int height = 480);

// A window position as a screen pixel, clamped to the screen, so that the
// letterbox reads as the nearest edge.
struct ScreenPoint {
    int x = 0;
    int y = 0;
    bool operator==(const ScreenPoint&) const = default;
};
ScreenPoint WindowToScreen(const Viewport& v, int windowX, int windowY, int width = 640, int height = 480);

// The window's colour for each of the 16 indices, in its own pixel format.
using PixelLut32 = std::array<std::uint32_t, 16>;
using PixelLut16 = std::array<std::uint16_t, 16>;

// Converts the screen rows firstRow..lastRow (inclusive) of a frame of colour
// indices, `width` pixels a row, into window pixels: each screen pixel
// becomes a scale x scale square. `origin` is the window pixel of the
// screen's top-left corner; `pitchBytes` the length of a window row.
// Indices above 15 are taken modulo 16.
void ConvertFrame(std::span<const std::uint8_t> indices, int width, int firstRow, int lastRow,
                  const PixelLut32& lut, int scale, std::uint8_t* origin, int pitchBytes);
void ConvertFrame(std::span<const std::uint8_t> indices, int width, int firstRow, int lastRow,
                  const PixelLut16& lut, int scale, std::uint8_t* origin, int pitchBytes);

// The first and last row in which two frames of the same size differ;
// nothing when they are equal.
struct RowRange {
    int first = 0;
    int last = -1;
    bool Empty() const { return last < first; }
};
RowRange ChangedRows(std::span<const std::uint8_t> before, std::span<const std::uint8_t> after, int width);

// One axis of the wheel: its movements, in notches and fractions of one
// (a touchpad's small ones), added up into whole steps. A movement the other
// way starts afresh, so that turning back answers at once.
class WheelAxis {
public:
    // The whole steps the movement completes, signed as it is.
    int Add(double notches);

private:
    double pending_ = 0;
};

}  // namespace vh
