#include "surface/surface.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <cstdint>
#include <cstring>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "surface/glyphs.h"

namespace vh {
namespace {

// The colours of the pixels of row y from x1 to x2.
std::vector<int> RowColours(const Surface& s, int y, int x1, int x2) {
    // Both ends count, so x1 = 4 and x2 = 9 give six colours; x1 greater than x2 gives an empty
    // list.
    std::vector<int> out;
    for (int x = x1; x <= x2; ++x) {
        out.push_back(s.At(x, y));
    }
    return out;
}

// Every pixel of the screen whose colour differs between a and b.
int DifferentPixels(const Surface& a, const Surface& b) {
    int n = 0;
    // The loops follow the size of a, so both surfaces are expected to have the same dimensions.
    for (int y = 0; y < a.Height(); ++y) {
        for (int x = 0; x < a.Width(); ++x) {
            n += a.At(x, y) != b.At(x, y) ? 1 : 0;
        }
    }
    return n;
}

// A screen with some of everything, so that put modes have something to combine.
Surface Busy() {
    Surface s;
    s.EnterGraphicsScreen();
    for (int y = 0; y < s.Height(); ++y) {
        for (int x = 0; x < s.Width(); ++x) {
            // Neighbours differ by 7 across and 3 down, modulo 16, so sixteen pixels in a row show
            // all 16 colours. At (5, 5) the value is (35 + 15) % 16 = 2.
            s.SetPixel(x, y, (x * 7 + y * 3) % 16);
        }
    }
    return s;
}

// ------------------------------------------------------------------ lines

TEST(SurfaceLine, DottedStyleSkipsTheFirstPixelAndEverySecond) {
    Surface s;
    s.EnterGraphicsScreen();
    s.DrawLine(10, 5, 20, 5, 14, kDottedLine);
    // The list starts one pixel before the line: 9 is outside, 10 is the first pixel and stays
    // dark, then 11, 13, 15, 17 and 19 are lit.
    EXPECT_EQ(RowColours(s, 5, 9, 21), (std::vector<int>{0, 0, 14, 0, 14, 0, 14, 0, 14, 0, 14, 0, 0}));
    // Given the other way round, the mask still starts at the left end.
    Surface t;
    t.EnterGraphicsScreen();
    t.DrawLine(20, 5, 10, 5, 14, kDottedLine);
    EXPECT_EQ(DifferentPixels(s, t), 0);
}

TEST(SurfaceLine, StyleRestartsForEachLineAndRepeatsEvery16Pixels) {
    Surface s;
    s.EnterGraphicsScreen();
    // The top bit of the mask stands for the first pixel and the lowest bit for the sixteenth.
    // Over 40 pixels that lights 0, 15, 16, 31 and 32.
    s.DrawLine(0, 0, 39, 0, 9, 0x8001);  // first and 16th pixel of every 16
    for (int x = 0; x < 40; ++x) {
        SCOPED_TRACE(x);
        EXPECT_EQ(s.At(x, 0), (x % 16 == 0 || x % 16 == 15) ? 9 : 0);
    }
    // Two lines of four pixels laid end to end. Each lights its own first pixel, 5 and 9; if the
    // mask ran on from the first line, the second would begin at the fifth bit and 9 would stay
    // dark.
    s.DrawLine(5, 2, 8, 2, 9, 0x8000);
    s.DrawLine(9, 2, 12, 2, 9, 0x8000);
    EXPECT_EQ(RowColours(s, 2, 4, 13), (std::vector<int>{0, 9, 0, 0, 0, 9, 0, 0, 0, 0}));
}

TEST(SurfaceLine, VerticalLineStyleStartsAtTheSmallerY) {
    Surface s;
    s.EnterGraphicsScreen();
    // Drawn upwards from y = 20, yet the single set bit lights y = 10: the mask is counted from
    // the smaller y and not from the first point given.
    s.DrawLine(3, 20, 3, 10, 12, 0x8000);
    EXPECT_EQ(s.At(3, 10), 12);
    for (int y = 11; y <= 20; ++y) {
        EXPECT_EQ(s.At(3, y), 0) << y;
    }
}

// One line and the exact pixels it must cover. The ends may be given in either order, while the
// list runs from the smaller x.
struct LineCase {
    int x1, y1, x2, y2;
    std::vector<std::array<int, 2>> pixels;  // in order from the smaller x
};

// The minor coordinate steps as soon as the exact line has passed a pixel
// boundary (ceiling), measured from the end with the smaller x.
const LineCase kLines[] = {
    {0, 0, 4, 1, {{0, 0}, {1, 1}, {2, 1}, {3, 1}, {4, 1}}},
    {4, 1, 0, 0, {{0, 0}, {1, 1}, {2, 1}, {3, 1}, {4, 1}}},
    {0, 2, 4, 1, {{0, 2}, {1, 1}, {2, 1}, {3, 1}, {4, 1}}},
    {0, 0, 1, 3, {{0, 0}, {1, 1}, {1, 2}, {1, 3}}},
    {1, 0, 0, 3, {{0, 3}, {1, 2}, {1, 1}, {1, 0}}},
    {0, 0, 3, 3, {{0, 0}, {1, 1}, {2, 2}, {3, 3}}},
    {2, 2, 2, 2, {{2, 2}}},
    {0, 0, 21, 14, {{0, 0},  {1, 1},   {2, 2},   {3, 2},   {4, 3},   {5, 4},   {6, 4},   {7, 5},
                    {8, 6},  {9, 6},   {10, 7},  {11, 8},  {12, 8},  {13, 9},  {14, 10}, {15, 10},
                    {16, 11}, {17, 12}, {18, 12}, {19, 13}, {20, 14}, {21, 14}}},
};

// For the line to (21, 14) the exact height at x = 1 is 0.67, so the pixel is already at 1; at x =
// 3 it is exactly 2 and stays there; at x = 4 it is 2.67 and becomes 3. Falling lines step just as
// early: from (0, 2) to (4, 1) the pixel at x = 1 is already in row 1.
TEST(SurfaceLine, CeilingRasterFromTheLeftEnd) {
    for (const LineCase& c : kLines) {
        SCOPED_TRACE(testing::Message() << c.x1 << "," << c.y1 << " to " << c.x2 << "," << c.y2);
        Surface s(32, 32);
        s.DrawLine(c.x1, c.y1, c.x2, c.y2, 7);
        Surface expected(32, 32);
        for (const auto& p : c.pixels) {
            expected.SetPixel(p[0], p[1], 7);
        }
        // Comparing whole surfaces also catches pixels drawn beyond the listed ones.
        EXPECT_EQ(DifferentPixels(s, expected), 0);
    }
}

// A solid line with both ends in the clip window, and the same line clipped
// short of either end, have the same pixels where both are drawn: in every
// direction, steep and shallow.
TEST(SurfaceLine, WholeAndClippedLinesAgree) {
    // A fixed seed gives the same 500 lines on each run, so a failure can be repeated. The
    // unsigned arithmetic wraps by design, and the result is taken from the upper bits because the
    // low bits of such a generator repeat quickly.
    std::uint32_t seed = 7;
    const auto next = [&seed](int n) {
        seed = seed * 1103515245u + 12345u;
        return static_cast<int>((seed >> 16) % static_cast<std::uint32_t>(n));
    };
    for (int trial = 0; trial < 500; ++trial) {
        const int x1 = next(48), y1 = next(48), x2 = next(48), y2 = next(48);
        SCOPED_TRACE(testing::Message() << x1 << "," << y1 << " to " << x2 << "," << y2);
        Surface whole(48, 48);
        whole.DrawLine(x1, y1, x2, y2, 9);
        // A window that leaves out the first or last pixel of the longer axis.
        const bool cutLow = next(2) == 0;
        const int lowX = std::min(x1, x2), lowY = std::min(y1, y2);
        // The longer axis decides which side is cut, and a tie counts as x. For (10, 5) to (30,
        // 12) the window is either x 11..47 or x 0..29, so exactly one end pixel falls outside.
        const bool xMajor = std::abs(x2 - x1) >= std::abs(y2 - y1);
        const int cx1 = xMajor && cutLow ? lowX + 1 : 0, cy1 = !xMajor && cutLow ? lowY + 1 : 0;
        const int cx2 = xMajor && !cutLow ? std::max(x1, x2) - 1 : 47;
        const int cy2 = !xMajor && !cutLow ? std::max(y1, y2) - 1 : 47;
        Surface clipped(48, 48);
        clipped.SetClipWindow(cx1, cy1, cx2, cy2);
        clipped.DrawLine(x1, y1, x2, y2, 9);
        // Outside the window the two surfaces must differ, so only the window is counted.
        int wrong = 0;
        for (int y = cy1; y <= cy2; ++y) {
            for (int x = cx1; x <= cx2; ++x) wrong += whole.At(x, y) != clipped.At(x, y) ? 1 : 0;
        }
        ASSERT_EQ(wrong, 0);
    }
}

TEST(SurfaceLine, OnlyPixelsInsideTheClipWindowAreDrawn) {
    Surface s;
    s.EnterGraphicsScreen();
    s.SetClipWindow(10, 10, 19, 19);
    // Both ends lie far outside the screen, and the window leaves just x 10..19 of the line.
    s.DrawLine(-1000, 15, 1000, 15, 5);
    s.DrawLine(0, 0, 40, 40, 6, kSolidLine);
    for (int y = 0; y < 40; ++y) {
        for (int x = 0; x < 40; ++x) {
            const bool inside = x >= 10 && x <= 19 && y >= 10 && y <= 19;
            // The diagonal is drawn second, so it wins where the two lines cross at (15, 15); that
            // is why x == y is tested first.
            const int expected = !inside ? 0 : (x == y ? 6 : (y == 15 ? 5 : 0));
            ASSERT_EQ(s.At(x, y), expected) << x << "," << y;
        }
    }
    // The diagonal keeps its pixels where it enters the window: the clipped
    // line is the same line, not a new one from the window edge.
    Surface whole;
    whole.EnterGraphicsScreen();
    whole.DrawLine(-7, 3, 30, 17, 6);
    Surface clipped;
    clipped.EnterGraphicsScreen();
    clipped.SetClipWindow(12, 0, 639, 479);
    clipped.DrawLine(-7, 3, 30, 17, 6);
    for (int x = 12; x <= 30; ++x) {
        EXPECT_EQ(RowColours(clipped, 10, x, x), RowColours(whole, 10, x, x)) << x;
    }
}

// Follows the drawing colour through a chain of calls. A call that names a colour leaves that
// colour behind, and DrawBox or DrawLine without one uses the foreground colour, 11. TileFill and
// PutImage bring their own colours and leave the value alone, so it stays 3 across both.
TEST(SurfaceDrawingColour, OperationsLeaveItAtTheColourTheyDrewWith) {
    Surface s;
    s.EnterGraphicsScreen();
    s.SetForegroundColour(11);
    s.DrawLine(0, 0, 5, 0, 4);
    EXPECT_EQ(s.DrawingColour(), 4);
    s.DrawBox(0, 0, 5, 5);
    EXPECT_EQ(s.DrawingColour(), 11);
    s.FillBox(10, 10, 12, 12, 6);
    EXPECT_EQ(s.DrawingColour(), 6);
    s.FloodFill(100, 100, 3, 11);
    EXPECT_EQ(s.DrawingColour(), 3);
    const std::uint8_t pattern[] = {255, 0, 0, 0};
    s.TileFill(300, 300, pattern);
    EXPECT_EQ(s.DrawingColour(), 3);
    s.PutImage(0, 0, s.CaptureImage(0, 0, 7, 7), PutMode::Copy);
    EXPECT_EQ(s.DrawingColour(), 3);
    s.DrawLine(0, 0, 1, 1);
    EXPECT_EQ(s.DrawingColour(), 11);
}

TEST(SurfaceBox, OutlineAndFillWithCornersEitherWay) {
    Surface s(20, 20);
    // Both boxes are given from the lower right corner. They must come out as x 2..8, y 3..7 for
    // the outline and x 10..12, y 12..14 for the filled one.
    s.DrawBox(8, 7, 2, 3, 9);
    s.FillBox(12, 14, 10, 12, 5);
    for (int y = 0; y < 20; ++y) {
        for (int x = 0; x < 20; ++x) {
            const bool outline = (x >= 2 && x <= 8 && (y == 3 || y == 7)) || (y >= 3 && y <= 7 && (x == 2 || x == 8));
            const bool filled = x >= 10 && x <= 12 && y >= 12 && y <= 14;
            ASSERT_EQ(s.At(x, y), outline ? 9 : (filled ? 5 : 0)) << x << "," << y;
        }
    }
}

// ------------------------------------------------------------------ fills

TEST(SurfaceFloodFill, StartOnTheBorderColourChangesNothing) {
    Surface s = Busy();
    const Surface before = s;
    const auto generation = s.Generation();
    // The first call names the start pixel's own colour as the border. The second names no border,
    // so the fill colour takes that part, and it too is the colour already under the seed. Either
    // way the fill ends before painting, and the change counter must not move.
    s.FloodFill(5, 5, 2, s.At(5, 5));
    s.FloodFill(5, 5, s.At(5, 5));
    EXPECT_EQ(DifferentPixels(s, before), 0);
    EXPECT_EQ(s.Generation(), generation);
}

// The enclosed region is x 2..4, y 2..3. Its corner (4, 3) touches the open pixel (5, 4)
// diagonally only, so a fill that also stepped diagonally would run out there. The 1 and 2 in the
// picture are old colours inside the region and must be painted over like the blank pixels.
TEST(SurfaceFloodFill, FillsTheFourConnectedRegionAndNeverTheBorder) {
    // A ring with a gap only on the diagonal: 4-connected fill stays inside.
    const char* picture[] = {
        "..........",
        ".BBBBB....",
        ".B.1.B....",
        ".B..2B....",
        ".BBBB.B...",
        "......B...",
        "..........",
    };
    Surface s(10, 7);
    for (int y = 0; y < 7; ++y) {
        for (int x = 0; x < 10; ++x) {
            const char c = picture[y][x];
            s.SetPixel(x, y, c == 'B' ? 11 : (c == '.' ? 0 : c - '0'));
        }
    }
    s.FloodFill(2, 2, 14, 11);
    for (int y = 0; y < 7; ++y) {
        for (int x = 0; x < 10; ++x) {
            const char c = picture[y][x];
            const bool inside = y >= 2 && y <= 3 && x >= 2 && x <= 4;
            const int expected = c == 'B' ? 11 : (inside ? 14 : (c == '.' ? 0 : c - '0'));
            ASSERT_EQ(s.At(x, y), expected) << x << "," << y;
        }
    }
}

TEST(SurfaceFloodFill, WithoutBorderFillsUpToTheFillColour) {
    Surface s(30, 30);
    s.DrawBox(5, 5, 20, 20, 3);
    s.SetPixel(10, 10, 7);  // an island of another colour is filled over
    // With no border argument the box of colour 3 is itself the limit, so afterwards the box and
    // its inside are one square of 3.
    s.FloodFill(12, 12, 3);
    for (int y = 0; y < 30; ++y) {
        for (int x = 0; x < 30; ++x) {
            const bool box = x >= 5 && x <= 20 && y >= 5 && y <= 20;
            ASSERT_EQ(s.At(x, y), box ? 3 : 0) << x << "," << y;
        }
    }
}

TEST(SurfaceFloodFill, LimitedToTheClipWindowAndNothingFromOutsideIt) {
    Surface s;
    s.EnterGraphicsScreen();
    // The window's rows 16 and 476 are the last ones filled; the loop below also looks at 15 and
    // 477, the first ones that must stay dark.
    s.SetClipWindow(0, 16, 639, 476);
    const auto generation = s.Generation();
    s.FloodFill(5, 5, 9, 11);  // outside the window
    EXPECT_EQ(s.Generation(), generation);
    s.FloodFill(300, 300, 9, 11);
    for (int y : {0, 15, 16, 476, 477, 479}) {
        const bool inside = y >= 16 && y <= 476;
        EXPECT_EQ(s.At(0, y), inside ? 9 : 0) << y;
        EXPECT_EQ(s.At(639, y), inside ? 9 : 0) << y;
    }
}

TEST(SurfaceFloodFill, RegionPixelsAlreadyOfTheFillColourDoNotStopIt) {
    // A wall of the fill colour inside the region (not the border) is crossed.
    Surface s(40, 10);
    // The wall at x = 20 already has the fill colour 5. A fill that took this colour as a sign of
    // finished work would never reach x = 21..39.
    s.DrawLine(20, 0, 20, 9, 5);
    s.FloodFill(2, 2, 5, 11);
    for (int x = 0; x < 40; ++x) {
        EXPECT_EQ(s.At(x, 9), 5) << x;
    }
}

TEST(SurfaceTileFill, PatternIsAnchoredToTheScreen) {
    // 32 bytes: 8 tile rows; row r sets the blue plane bit (7 - r) and the
    // intensity plane everywhere except pixel 0.
    std::array<std::uint8_t, 32> pattern{};
    for (int r = 0; r < 8; ++r) {
        // A tile row is four bytes, one for each colour plane in the order 1, 2, 4, 8, with the
        // highest bit at the left. Row r therefore puts 1 at pixel r and 8 at pixels 1 to 7: (0,
        // 0) is 1, (1, 0) is 8, (1, 1) is 9 and (0, 1) is 0.
        pattern[r * 4 + 0] = static_cast<std::uint8_t>(0x80 >> r);
        pattern[r * 4 + 3] = 0x7F;
    }
    auto expected = [](int x, int y) {
        const int bit = x % 8;
        return (bit == y % 8 ? 1 : 0) + (bit != 0 ? 8 : 0);
    };
    // Three seeds with different positions inside the 8 x 8 tile must give one and the same
    // picture, since the tile counts from the screen corner and not from the seed.
    for (auto [sx, sy] : {std::array{5, 3}, std::array{300, 201}, std::array{633, 477}}) {
        SCOPED_TRACE(testing::Message() << "from " << sx << "," << sy);
        Surface s;
        s.EnterGraphicsScreen();
        s.SetForegroundColour(11);
        s.TileFill(sx, sy, pattern);
        // Steps of 7 and 3 share no factor with 8, so the samples still meet every row and column
        // of the tile.
        for (int y = 0; y < 480; y += 7) {
            for (int x = 0; x < 640; x += 3) {
                ASSERT_EQ(s.At(x, y), expected(x, y)) << x << "," << y;
            }
        }
    }
}

TEST(SurfaceTileFill, TwoRowPatternGivesTheDocumentedColours) {
    // In the first row the green plane is full and the last byte, 119 = 01110111, adds 8 except at
    // pixels 0 and 4, giving 2, 10, 10, 10 twice. In the second row 221 = 11011101 leaves out
    // pixels 2 and 6 instead.
    const std::uint8_t shore[] = {0, 255, 0, 119, 0, 255, 0, 221};
    Surface s(16, 4);
    s.SetForegroundColour(11);
    s.TileFill(3, 3, shore);
    EXPECT_EQ(RowColours(s, 0, 0, 7), (std::vector<int>{2, 10, 10, 10, 2, 10, 10, 10}));
    EXPECT_EQ(RowColours(s, 1, 0, 7), (std::vector<int>{10, 10, 2, 10, 10, 10, 2, 10}));
    // Row 2 looks like row 0 because the pattern has two rows, and columns 8..15 repeat columns
    // 0..7.
    EXPECT_EQ(RowColours(s, 2, 8, 15), RowColours(s, 0, 0, 7));
}

TEST(SurfaceTileFill, ShortLastRowIsPaddedWithZeros) {
    // Six bytes still count as two rows. The second has only its first two planes, and the absent
    // red and intensity bytes read as 0, so its colour is 2; screen row 2 starts the pattern again
    // with 1 + 8 = 9.
    const std::uint8_t pattern[] = {255, 0, 0, 255, 0, 255};  // rows: 9, then green only
    Surface s(8, 4);
    s.SetForegroundColour(11);
    s.TileFill(0, 0, pattern);
    EXPECT_EQ(RowColours(s, 0, 0, 7), std::vector<int>(8, 9));
    EXPECT_EQ(RowColours(s, 1, 0, 7), std::vector<int>(8, 2));
    EXPECT_EQ(RowColours(s, 2, 0, 7), std::vector<int>(8, 9));
}

TEST(SurfaceTileFill, StopsAtTheForegroundColourAndPaintsOverOldColours) {
    Surface s(40, 40);
    // TileFill takes no border argument; the foreground colour set here is what stops it.
    s.SetForegroundColour(11);
    s.DrawBox(5, 5, 30, 30, 11);
    s.FillBox(10, 10, 12, 12, 2);  // same colour as the tile inside the region
    s.SetPixel(20, 20, 11);        // a border pixel inside stays
    const std::uint8_t green[] = {0, 255, 0, 0};
    // The patch at 10..12 already looks finished, yet the fill has to pass over it, and the lone
    // border pixel at (20, 20) must be walked around.
    s.TileFill(15, 15, green);
    for (int y = 0; y < 40; ++y) {
        for (int x = 0; x < 40; ++x) {
            const bool outline = (x >= 5 && x <= 30 && (y == 5 || y == 30)) || (y >= 5 && y <= 30 && (x == 5 || x == 30));
            const bool inside = x > 5 && x < 30 && y > 5 && y < 30;
            const int expected = (outline || (x == 20 && y == 20)) ? 11 : (inside ? 2 : 0);
            ASSERT_EQ(s.At(x, y), expected) << x << "," << y;
        }
    }
}

TEST(SurfaceTileFill, PatternHoldingTheBorderColourStillFillsTheOriginalRegion) {
    // A checkerboard of the border colour must not cut the region apart.
    const std::uint8_t checks[] = {0xAA, 0xAA, 0x00, 0xAA, 0x55, 0x55, 0x00, 0x55};  // 11 / 0 checks
    Surface s(24, 24);
    s.SetForegroundColour(11);
    s.DrawBox(0, 0, 23, 23, 11);
    s.TileFill(5, 5, checks);
    for (int y = 1; y < 23; ++y) {
        for (int x = 1; x < 23; ++x) {
            const int expected = ((x + y) % 2 == 0) ? 11 : 0;
            ASSERT_EQ(s.At(x, y), expected) << x << "," << y;
        }
    }
}

// A plain breadth-first fill to compare the span fill with.
Surface ReferenceFill(const Surface& start, int sx, int sy, int border, int clipX1, int clipY1, int clipX2,
                      int clipY2, const std::function<int(int, int)>& colourAt) {
    // Membership of the region is always read from start while painting goes to out, so colours
    // painted on the way cannot change the region.
    Surface out = start;
    // The copy may bring a clip window along; it is opened fully so that the clip arguments alone
    // set the limits.
    out.SetClipWindow(0, 0, start.Width() - 1, start.Height() - 1);
    auto inside = [&](int x, int y) { return x >= clipX1 && x <= clipX2 && y >= clipY1 && y <= clipY2; };
    if (!inside(sx, sy) || start.At(sx, sy) == border) {
        return out;
    }
    std::vector<char> seen(static_cast<std::size_t>(start.Width()) * start.Height(), 0);
    std::vector<std::array<int, 2>> queue{{sx, sy}};
    // Pixels are marked when they are queued and not when they are painted, which keeps a pixel
    // from entering the queue twice.
    seen[static_cast<std::size_t>(sy) * start.Width() + sx] = 1;
    for (std::size_t i = 0; i < queue.size(); ++i) {
        // x and y are copies, not references: push_back below may move the queue's storage. The
        // loop runs by index for the same reason.
        const auto [x, y] = queue[i];
        out.SetPixel(x, y, colourAt(x, y));
        const int steps[4][2] = {{1, 0}, {-1, 0}, {0, 1}, {0, -1}};
        for (const auto& d : steps) {
            const int nx = x + d[0];
            const int ny = y + d[1];
            if (!inside(nx, ny) || start.At(nx, ny) == border) {
                continue;
            }
            char& mark = seen[static_cast<std::size_t>(ny) * start.Width() + nx];
            if (mark == 0) {
                mark = 1;
                queue.push_back({nx, ny});
            }
        }
    }
    return out;
}

TEST(SurfaceFill, AgreesWithABreadthFirstFillOnScatteredPictures) {
    std::uint32_t seed = 12345;
    auto next = [&seed](int n) {
        seed = seed * 1103515245u + 12345u;
        return static_cast<int>((seed >> 16) % static_cast<std::uint32_t>(n));
    };
    // The tile holds the border colour 11 on purpose: painted pixels must not
    // change which pixels belong to the region.
    const std::uint8_t tile[] = {0xF0, 0xF0, 0x0F, 0xF0, 0x3C, 0xC3, 0x00, 0x3C, 0x81};
    auto tileColour = [&tile](int x, int y) {
        // The nine bytes make three tile rows, the last with one plane only. In row 0, pixel 0 has
        // bits 1, 1, 0, 1 and so colour 11, while pixel 4 has the red bit alone and so colour 4.
        const int row = y % 3;
        int colour = 0;
        for (int p = 0; p < 4; ++p) {
            const std::size_t at = static_cast<std::size_t>(row) * 4 + p;
            const int byte = at < sizeof tile ? tile[at] : 0;
            colour |= ((byte >> (7 - x % 8)) & 1) << p;
        }
        return colour;
    };
    for (int round = 0; round < 60; ++round) {
        SCOPED_TRACE(round);
        const int w = 20 + next(60);
        const int h = 10 + next(40);
        Surface start(w, h);
        const int density = 20 + next(45);  // per cent of border pixels
        for (int y = 0; y < h; ++y) {
            for (int x = 0; x < w; ++x) {
                // A pixel that is not meant as border gets 0..10 and never 11, so density alone
                // sets the share of border pixels.
                start.SetPixel(x, y, next(100) < density ? 11 : next(16) == 11 ? 0 : next(16) % 11);
            }
        }
        // The left and top limits stay in the first third and the right and bottom ones in the
        // last, so the window is never turned inside out. With w = 20, cx1 is 0..5 and cx2 is
        // 14..19.
        const int cx1 = next(w / 3);
        const int cy1 = next(h / 3);
        const int cx2 = w - 1 - next(w / 3);
        const int cy2 = h - 1 - next(h / 3);
        // The seed may fall on a border pixel or outside the window; both fills must then leave
        // the picture as it was.
        const int sx = next(w);
        const int sy = next(h);
        // Even rounds fill with the solid colour 13, odd rounds with the tile.
        const bool tiled = round % 2 == 1;

        Surface filled = start;
        filled.SetForegroundColour(11);
        filled.SetClipWindow(cx1, cy1, cx2, cy2);
        if (tiled) {
            filled.TileFill(sx, sy, tile);
        } else {
            filled.FloodFill(sx, sy, 13, 11);
        }
        const Surface expected = ReferenceFill(start, sx, sy, 11, cx1, cy1, cx2, cy2, [&](int x, int y) {
            return tiled ? tileColour(x, y) : 13;
        });
        EXPECT_EQ(DifferentPixels(filled, expected), 0);
    }
}

// The hex outline drawn by the map's turtle string, flood-filled from inside,
// covers exactly the rows of the hex mask: offsets from the centre line.
struct MaskRow {
    int first, last;  // first > last: none
};
// The upper 27 of 54 rows; the lower half mirrors them, with row r read at 53 - r. Left and right
// differ by one on the slopes, as in row 1 with -1..0, because the line raster steps from the
// smaller x on both edges and so treats the two sides differently.
const MaskRow kHexMaskRows[27] = {
    {1, 0},    {-1, 0},   {-2, 1},   {-4, 3},   {-5, 4},   {-7, 6},   {-8, 7},   {-10, 9},  {-11, 10},
    {-13, 12}, {-14, 13}, {-16, 15}, {-17, 16}, {-19, 18}, {-20, 19}, {-20, 20}, {-20, 20}, {-20, 20},
    {-20, 20}, {-20, 20}, {-20, 20}, {-20, 20}, {-20, 20}, {-20, 20}, {-20, 20}, {-20, 20}, {-20, 20},
};

TEST(SurfaceHex, OutlineFloodFillMatchesTheHexMask) {
    Surface s;
    s.EnterGraphicsScreen();
    s.SetForegroundColour(11);
    s.RunTurtle("c11 bm100,100");
    // The six moves add up to nothing: 21 - 21 - 21 + 21 across and 14 + 25 + 14 - 14 - 25 - 14
    // down. The pen must be back at (100, 100), and the outline spans rows 100 to 153 with its
    // upright sides 21 pixels from the centre.
    s.RunTurtle("m+21,+14 d25 m-21,+14 m-21,-14 u25 m+21,-14");
    EXPECT_EQ(s.PenX(), 100);
    EXPECT_EQ(s.PenY(), 100);
    s.FloodFill(100, 114, 15, 11);
    for (int r = 0; r < 54; ++r) {
        // Row 40, for example, reads entry 13 and so covers -19..18.
        const MaskRow m = kHexMaskRows[r < 27 ? r : 53 - r];
        for (int dx = -22; dx <= 22; ++dx) {
            const bool covered = dx >= m.first && dx <= m.last;
            ASSERT_EQ(s.At(100 + dx, 100 + r) == 15, covered) << "row " << r << " offset " << dx;
        }
    }
    // Nothing leaked out of the outline.
    int white = 0;
    for (std::uint8_t p : s.Pixels()) {
        white += p == 15 ? 1 : 0;
    }
    int maskPixels = 0;
    for (int r = 0; r < 54; ++r) {
        const MaskRow m = kHexMaskRows[r < 27 ? r : 53 - r];
        maskPixels += m.first > m.last ? 0 : m.last - m.first + 1;
    }
    // The loop above looks at the hex and a narrow margin only. Equal totals over the full screen,
    // 1,572 pixels, show that no filled pixel lies anywhere else.
    EXPECT_EQ(white, maskPixels);
}

// The hex mask's rows as row spans from the top corner.
std::vector<RowSpan> HexRows() {
    std::vector<RowSpan> rows;
    for (int r = 0; r < 54; ++r) {
        const MaskRow m = kHexMaskRows[r < 27 ? r : 53 - r];
        // The empty first and last rows are kept, since a span's place in the list is its distance
        // from the top row.
        rows.push_back({m.first, m.last});
    }
    return rows;
}

// Filling the rows of a hex paints what the seed fill inside its outline
// paints, in a solid colour and in each tile, wherever the clip window cuts
// the hex, and leaves the drawing colour as the seed fill does.
TEST(SurfaceHex, RowFillsPaintWhatTheSeedFillPaints) {
    const std::vector<std::uint8_t> tiles[] = {
        {},                                                   // solid
        {0, 255, 0, 119, 0, 255, 0, 221},                    // two rows
        {85, 85, 85, 138, 138, 138, 138, 85, 5, 5, 5, 170},  // three rows, every plane
        {255, 0, 0, 255, 7, 7},                              // a short last row
    };
    struct Clip {
        int x1, y1, x2, y2;
    };
    // The windows take the full hex, its right half from the centre column on, rows 10 to 30 only,
    // and a box that cuts both the left and the right side.
    const Clip clips[] = {{0, 0, 639, 479}, {100, 0, 639, 479}, {0, 110, 639, 130}, {85, 90, 110, 160}};
    for (std::size_t t = 0; t < std::size(tiles); ++t) {
        for (const Clip& c : clips) {
            SCOPED_TRACE(testing::Message() << "tile " << t << " clip " << c.x1 << "," << c.y1 << "-" << c.x2 << ","
                                            << c.y2);
            Surface seeded;
            seeded.EnterGraphicsScreen();
            seeded.SetForegroundColour(11);
            seeded.RunTurtle("c11 bm100,100 m+21,+14 d25 m-21,+14 m-21,-14 u25 m+21,-14");
            // Copied after the outline is drawn, so both surfaces start with the same pixels,
            // colours and change count, and any difference later comes from the fills.
            Surface rowed = seeded;
            seeded.SetClipWindow(c.x1, c.y1, c.x2, c.y2);
            rowed.SetClipWindow(c.x1, c.y1, c.x2, c.y2);
            // The seed, row 14 of the hex, lies in every clip window here.
            if (tiles[t].empty()) {
                // An empty tile stands for the solid case here, filled with colour 9; the row
                // fills get no border argument, as their spans already end inside the outline.
                seeded.FloodFill(100, 114, 9, 11);
                rowed.FillRows(100, 100, HexRows(), 9);
            } else {
                seeded.TileFill(100, 114, tiles[t]);
                rowed.TileRows(100, 100, HexRows(), tiles[t]);
            }
            EXPECT_EQ(DifferentPixels(seeded, rowed), 0);
            EXPECT_EQ(rowed.DrawingColour(), seeded.DrawingColour());
            // However many rows are painted, the row fill must count as one change, like the seed
            // fill.
            EXPECT_EQ(rowed.Generation(), seeded.Generation());
        }
    }
}

// ------------------------------------------------------------------ turtle

struct TurtleCase {
    const char* commands;
    int penX, penY;
};

TEST(SurfaceTurtle, AbsoluteAndRelativeMovesWithBlanks) {
    // A sign on the first number makes the move relative: "BM+21,-14" ends at 121, 86. The letters
    // e, f, g and h go diagonally up-right, down-right, down-left and up-left, and a negative
    // count reverses a move, so "bu-4" goes down to y = 104.
    const TurtleCase cases[] = {
        {"bm21,32", 21, 32},
        {"bm 21, 32", 21, 32},
        {"BM+21,-14", 121, 86},
        {"bm-21,+14", 79, 114},
        {"bm+1,+ 1", 101, 101},
        {"bm+1,+ 0", 101, 100},
        {"bm+ 5,7", 105, 107},       // second number without a sign is still relative
        {"bm\t+3 ,\t- 4", 103, 96},  // tabs too
        {"bm 1 2 , 3", 12, 3},       // blanks between digits count for nothing
        {"bu", 100, 99},             // no number moves by one
        {"bU5 bD2 bL7 bR1", 94, 97},
        {"be3", 103, 97},
        {"bf3", 103, 103},
        {"bg3", 97, 103},
        {"bh3", 97, 97},
        {"bu-4", 100, 104},
        {"bm200,200 bm+0,0", 200, 200},
    };
    for (const TurtleCase& c : cases) {
        SCOPED_TRACE(c.commands);
        Surface s;
        s.EnterGraphicsScreen();
        s.RunTurtle("bm100,100");
        s.RunTurtle(c.commands);
        EXPECT_EQ(s.PenX(), c.penX);
        EXPECT_EQ(s.PenY(), c.penY);
        // The screen starts out all 0, so a single other pixel shows that a move with the B prefix
        // has drawn.
        int drawn = 0;
        for (std::uint8_t p : s.Pixels()) {
            drawn += p != 0 ? 1 : 0;
        }
        EXPECT_EQ(drawn, 0) << "a B move drew";
    }
}

TEST(SurfaceTurtle, LeadingBlankNumbersFromDecimalConversionAreAbsolute) {
    Surface s;
    s.EnterGraphicsScreen();
    // The pen starts at (5, 5) so that a wrong relative reading would show: it would end at 26, 37
    // instead of 21, 32. The blank before each number stands where a sign could be, and must not
    // count as one.
    s.RunTurtle("bm5,5");
    s.RunTurtle(std::string("c11 bm") + " 21" + "," + " 32");
    EXPECT_EQ(s.PenX(), 21);
    EXPECT_EQ(s.PenY(), 32);
    EXPECT_EQ(s.DrawingColour(), 11);
}

TEST(SurfaceTurtle, ColourCommand) {
    // Blanks between digits drop out, so "c 1 2" is 12, and numbers above 15 become 15.
    const std::pair<const char*, int> cases[] = {
        {"c 15", 15}, {"C3", 3}, {"c 1 2", 12}, {"c16", 15}, {"c200", 15}, {"c0", 0},
    };
    for (const auto& [commands, colour] : cases) {
        SCOPED_TRACE(commands);
        Surface s;
        s.EnterGraphicsScreen();
        s.RunTurtle(commands);
        EXPECT_EQ(s.DrawingColour(), colour);
        // A move of length zero still paints the pixel under the pen, which shows that the new
        // colour is really used for drawing.
        s.RunTurtle("bm10,10 r0");
        EXPECT_EQ(s.At(10, 10), colour);
    }
}

// SetDrawingColour and MovePen leave the surface as "C n" and "BM x,y" do.
TEST(SurfaceTurtle, ColourAndPenCallsActAsTheirCommands) {
    struct Case {
        int colour, x, y;
        const char* commands;
    };
    // The last case shows that a negative colour acts as 0, the one before that the pen may be set
    // far off the screen, and c200 that a large colour is cut to 15 by the call as well.
    const Case cases[] = {
        {15, 10, 10, "c15 bm10,10"}, {3, 0, 0, "c3 bm0,0"},  {200, 639, 479, "c200 bm639,479"},
        {0, 20000, 5, "c0 bm20000,5"}, {-4, 7, 8, "c0 bm7,8"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.commands);
        Surface byCalls, byText;
        for (Surface* s : {&byCalls, &byText}) s->EnterGraphicsScreen();
        byCalls.SetDrawingColour(c.colour);
        byCalls.MovePen(c.x, c.y);
        byText.RunTurtle(c.commands);
        EXPECT_EQ(byCalls.DrawingColour(), byText.DrawingColour());
        EXPECT_EQ(byCalls.PenX(), byText.PenX());
        EXPECT_EQ(byCalls.PenY(), byText.PenY());
        // The same segment on both surfaces, running from 30 to 35, checks through one of its
        // pixels that the colour stored by the call is also the one drawn with.
        for (Surface* s : {&byCalls, &byText}) s->RunTurtle("bm30,30 r5");
        EXPECT_EQ(byCalls.At(33, 30), byText.At(33, 30));
    }
}

TEST(SurfaceTurtle, DrawsSegmentsWithBothEndsInTheDrawingColour) {
    Surface s(40, 40);
    // The pen goes from (5, 5) to (8, 5) and down to (8, 7). The N move draws a spoke to (18, 4)
    // and puts the pen back at (8, 7), from where l1 ends at (7, 7).
    s.RunTurtle("c4 bm5,5 r3 d2 nm+10,-3 l1");
    EXPECT_EQ(RowColours(s, 5, 4, 9), (std::vector<int>{0, 4, 4, 4, 4, 0}));
    EXPECT_EQ(s.At(8, 6), 4);
    EXPECT_EQ(s.At(8, 7), 4);
    EXPECT_EQ(s.At(18, 4), 4);  // the N spoke's far end
    EXPECT_EQ(s.At(7, 7), 4);   // l1 starts from where N left the pen
    EXPECT_EQ(s.PenX(), 7);
    EXPECT_EQ(s.PenY(), 7);
}

TEST(SurfaceTurtle, NReturnsThePenAndBothPrefixesApplyOnce) {
    Surface s;
    s.EnterGraphicsScreen();
    s.RunTurtle("c14 bm50,50");
    s.RunTurtle("nm+10,-20");
    EXPECT_EQ(s.PenX(), 50);
    EXPECT_EQ(s.PenY(), 50);
    EXPECT_EQ(s.At(60, 30), 14);
    EXPECT_EQ(s.At(50, 50), 14);
    // B then a drawn move: the second move draws.
    s.RunTurtle("b r5 r5");
    EXPECT_EQ(s.At(54, 50), 0);
    EXPECT_EQ(s.At(57, 50), 14);
    EXPECT_EQ(s.PenX(), 60);
    // N with B: nothing drawn and the pen stays.
    s.RunTurtle("nbd9");
    EXPECT_EQ(s.PenY(), 50);
    EXPECT_EQ(s.At(60, 55), 0);
}

TEST(SurfaceTurtle, SegmentsAreClippedWhileThePenFollows) {
    Surface s;
    s.EnterGraphicsScreen();
    s.SetClipWindow(0, 16, 639, 476);
    // The pen climbs from y = 20 to -10, goes right to x = 15 and comes down to y = 20 again. If
    // it stopped at the window's edge, the last move would end too low.
    s.RunTurtle("c9 bm10,20 u30 r5 d30");
    EXPECT_EQ(s.PenX(), 15);
    EXPECT_EQ(s.PenY(), 20);
    EXPECT_EQ(s.At(10, 16), 9);
    EXPECT_EQ(s.At(10, 15), 0);
    EXPECT_EQ(s.At(12, 0), 0);  // the r5 at y = -10 is outside
    EXPECT_EQ(s.At(15, 16), 9);
    EXPECT_EQ(s.At(15, 20), 9);
    // Far off the screen and back again.
    s.RunTurtle("bm0,300 bm-5000,0 m+5100,0");
    EXPECT_EQ(s.PenX(), 100);
    EXPECT_EQ(RowColours(s, 300, 0, 100), std::vector<int>(101, 9));
    EXPECT_EQ(s.At(101, 300), 0);
}

// A path read once and run again and again draws, each time, what its text
// run from the same pen and colour draws: prefixes and colours left at its
// end do not carry over into the next run.
TEST(SurfaceTurtle, APathRunsAgainAsItsTextWould) {
    // The strings cover what could leak between runs or be read differently: prefixes with no move
    // after them, numbers left out, a letter that is not a move, a colour above 15, and strokes
    // that cross earlier ones.
    const char* const texts[] = {
        "m+21,+14 d25 m-21,+14 m-21,-14 u25 m+21,-14",
        "c1 R1 M-21,-14 L2 M+21,+14 c4 b",
        "nm+10,-20 bm+1,+2 nm+10,-20 n",
        "m 30 u5 x3 e-4 c20 g",
        // Pixels drawn again in other colours, again in the same one, and
        // colours that share no pixel.
        "r6 c3 l4 d2 c12 h2 u1 c0 r3",
        "r6 l6 nd3 r6 e2 g2",
        "r3 c2 bd1 d3 c9 bl1 l2",
    };
    for (const char* text : texts) {
        SCOPED_TRACE(text);
        const TurtlePath path(text);
        Surface fromPath;
        Surface fromText;
        fromPath.EnterGraphicsScreen();
        fromText.EnterGraphicsScreen();
        // The third start lies near the lower right corner, where +21 across already passes the
        // last column, 639, so cutting at the screen edge must agree too.
        for (const auto& [x, y] : {std::pair{50, 60}, std::pair{300, 200}, std::pair{630, 470}}) {
            for (Surface* s : {&fromPath, &fromText}) s->RunTurtle("c7 bm" + std::to_string(x) + "," + std::to_string(y));
            fromPath.RunTurtle(path);
            fromText.RunTurtle(text);
            EXPECT_EQ(fromPath.PenX(), fromText.PenX());
            EXPECT_EQ(fromPath.PenY(), fromText.PenY());
            EXPECT_EQ(fromPath.DrawingColour(), fromText.DrawingColour());
            // Equal counts after each start mean that a stored path counts its changes as its text
            // does, also where a later stroke repaints earlier pixels.
            EXPECT_EQ(fromPath.Generation(), fromText.Generation());
        }
        EXPECT_EQ(DifferentPixels(fromPath, fromText), 0);
    }
}

// ------------------------------------------------------------------ copies

// A copied area changes only its pixels inside the clip window, takes them
// from the same places, and counts as one change only when one differed.
TEST(SurfaceCopy, AnAreaIsCopiedInsideTheClipWindowOnly) {
    Surface from(40, 30);
    for (int y = 0; y < 30; ++y) {
        for (int x = 0; x < 40; ++x) from.SetPixel(x, y, (x * 3 + y) & 15);
    }
    Surface to(40, 30);
    to.FillBox(0, 0, 39, 29, 7);
    to.SetClipWindow(5, 4, 20, 25);
    // The corners stand for x 2..30, y 2..10. The window x 5..20, y 4..25 cuts that to x 5..20, y
    // 4..10.
    to.CopyArea(from, 30, 10, 2, 2);  // corners in any order
    for (int y = 0; y < 30; ++y) {
        for (int x = 0; x < 40; ++x) {
            const bool copied = x >= 5 && x <= 20 && y >= 4 && y <= 10;
            ASSERT_EQ(to.At(x, y), copied ? from.At(x, y) : 7) << x << "," << y;
        }
    }
    const auto generation = to.Generation();
    // The same area again, now with its corners in the usual order: the pixels are already equal,
    // so the counter stands still.
    to.CopyArea(from, 2, 2, 30, 10);
    EXPECT_EQ(to.Generation(), generation);
    to.SetClipWindow(0, 0, 39, 29);
    // One row of mixed colours replaces 7s; many pixels change, yet the counter rises by one.
    to.CopyArea(from, 0, 0, 39, 0);
    EXPECT_EQ(to.Generation(), generation + 1);
    // A surface of another size copies nothing.
    Surface other(41, 30);
    other.CopyArea(from, 0, 0, 39, 29);
    // The source has 3 at (1, 0), so a 0 here shows that nothing came across.
    EXPECT_EQ(other.At(1, 0), 0);
}

// ------------------------------------------------------------------ images

TEST(SurfaceImage, BlockLayoutIsPlanarByRow) {
    Surface s(16, 2);
    // Row 0: colours 1, 2, 4, 8 then 15 at x = 9; row 1: 0 except 5 at x = 0.
    s.SetPixel(0, 0, 1);
    s.SetPixel(1, 0, 2);
    s.SetPixel(2, 0, 4);
    s.SetPixel(3, 0, 8);
    s.SetPixel(9, 0, 15);
    s.SetPixel(0, 1, 5);
    const ImageBlock block = s.CaptureImage(0, 0, 9, 1);
    // The header holds width and height as two-byte words with the low byte first. Ten pixels need
    // two bytes per plane, so a row takes eight. Pixel 9 is the second bit of the second byte,
    // 0x40, and with colour 15 it appears in all four planes; the 5 in row 1 sets blue and red
    // only.
    const std::vector<std::uint8_t> expected = {
        10, 0, 2, 0,
        0x80, 0x40,  0x40, 0x40,  0x20, 0x40,  0x10, 0x40,  // row 0: blue, green, red, intensity
        0x80, 0x00,  0x00, 0x00,  0x80, 0x00,  0x00, 0x00,  // row 1
    };
    EXPECT_EQ(block.Bytes(), expected);
    EXPECT_EQ(block.Width(), 10);
    EXPECT_EQ(block.Height(), 2);
    EXPECT_EQ(block.At(3, 0), 8);
    EXPECT_EQ(block.At(9, 0), 15);
    EXPECT_EQ(block.At(0, 1), 5);
}

TEST(SurfaceImage, CaptureOffTheScreenReadsZeroAndPadsTheLastByte) {
    Surface s(16, 2);
    s.FillBox(0, 0, 15, 1, 15);
    // Columns 13..20: 3 white on the screen, 5 off it; width 8 fills one byte.
    const ImageBlock edge = s.CaptureImage(13, 0, 20, 0);
    // Three white pixels at the left of the byte give 11100000 = 0xE0, the same in all four
    // planes.
    EXPECT_EQ(edge.Bytes(), (std::vector<std::uint8_t>{8, 0, 1, 0, 0xE0, 0xE0, 0xE0, 0xE0}));
    // Width 11 from x = -2: two off-screen columns, then 9 white; the five
    // bits past the width stay 0.
    const ImageBlock left = s.CaptureImage(-2, 1, 8, 1);
    // Two zeros, nine ones and five bits of padding read 00111111 11100000, which is 3F E0.
    EXPECT_EQ(left.Bytes(), (std::vector<std::uint8_t>{11, 0, 1, 0, 0x3F, 0xE0, 0x3F, 0xE0, 0x3F, 0xE0, 0x3F, 0xE0}));
}

TEST(SurfaceImage, SetRewritesAllFourPlanesOfAPixel) {
    // With a width of 9, pixel 8 is the top bit of the second byte, so the 0x80 bytes in row 1
    // belong to it.
    ImageBlock block(9, 2);  // two bytes per strip
    block.Set(8, 1, 15);
    block.Set(8, 1, 5);  // green and intensity cleared again
    block.Set(0, 0, 10);
    EXPECT_EQ(block.At(8, 1), 5);
    EXPECT_EQ(block.At(0, 0), 10);
    EXPECT_EQ(block.At(1, 0), 0);
    EXPECT_EQ(block.Bytes(), (std::vector<std::uint8_t>{9, 0, 2, 0,
                                                        0x00, 0x00, 0x80, 0x00, 0x00, 0x00, 0x80, 0x00,  // row 0
                                                        0x00, 0x80, 0x00, 0x00, 0x00, 0x80, 0x00, 0x00}));  // row 1
    // A block cut short holds only its whole rows.
    std::vector<std::uint8_t> cut = block.Bytes();
    cut.pop_back();
    // The whole block is 4 + 2 x 8 = 20 bytes; with 19 the second row lacks a byte and no longer
    // counts. Rows goes by the bytes present and not by the height in the header.
    EXPECT_EQ(ImageBlock::FromBytes(cut).Rows(), 1);
    EXPECT_EQ(block.Rows(), 2);
}

TEST(SurfaceImage, WordsStoreTheLowByteFirst) {
    // The first two words are the header, 16 wide and 2 high, and the other two are plain data;
    // 0x3800 must come out as 00 38.
    const std::uint16_t words[] = {0x0010, 0x0002, 0x3800, 0x3838};
    EXPECT_EQ(ImageBlock::FromWords(words).Bytes(), (std::vector<std::uint8_t>{0x10, 0x00, 0x02, 0x00, 0x00, 0x38, 0x38, 0x38}));
}

TEST(SurfaceImage, CaptureThenPutRoundTripsAtAnUnalignedPosition) {
    Surface s = Busy();
    const ImageBlock block = s.CaptureImage(3, 7, 27, 19);  // 25 x 13
    // 25 pixels take 4 bytes per plane, so the block is 4 + 13 x 4 x 4 = 212 bytes.
    EXPECT_EQ(block.Bytes().size(), 4u + 13 * 4 * 4);
    Surface t;
    t.EnterGraphicsScreen();
    // Column 3 and column 101 sit at different places within a byte (3 and 5), so the pixels
    // cannot be moved as whole bytes.
    t.PutImage(101, 53, block, PutMode::Copy);
    for (int y = 0; y < 13; ++y) {
        for (int x = 0; x < 25; ++x) {
            ASSERT_EQ(t.At(101 + x, 53 + y), s.At(3 + x, 7 + y)) << x << "," << y;
        }
    }
    EXPECT_EQ(t.At(100, 53), 0);
    EXPECT_EQ(t.At(126, 53), 0);
    // Capturing again must give an equal block, padding bits included.
    EXPECT_EQ(t.CaptureImage(101, 53, 125, 65), block);
}

// Small blocks are put from rows of colours decoded once, large ones from
// their planes: both combine each pixel with the screen as the mode says,
// inside the clip window only, and a block changed in place is put as it is
// now.
TEST(SurfaceImage, SmallAndLargeBlocksCombineEachPixelInsideTheClip) {
    const auto pattern = [](int width, int height) {
        ImageBlock block(width, height);
        for (int y = 0; y < height; ++y) {
            for (int x = 0; x < width; ++x) block.Set(x, y, (x * 5 + y * 11 + 1) % 16);
        }
        return block;
    };
    struct Put {
        int x, y;
        int clipX1, clipY1, clipX2, clipY2;
    };
    // The first block lies wholly inside, the second loses its left and top edges to the window,
    // and the third passes the window's right and bottom edges when the block is large.
    const Put puts[] = {{100, 50, 0, 0, 639, 479}, {3, 2, 10, 5, 639, 479}, {600, 460, 0, 0, 620, 470}};
    ImageBlock small = pattern(13, 9);       // decoded
    const ImageBlock large = pattern(120, 40);  // over 2,048 bytes: from its planes
    // The small block takes 4 + 9 x 8 = 76 bytes and the large one 4 + 40 x 60 = 2,404. This check
    // keeps the two on different sides of the limit if someone changes the sizes.
    ASSERT_GT(large.Bytes().size(), 2048u);
    for (const ImageBlock* block : {static_cast<const ImageBlock*>(&small), &large}) {
        for (const PutMode mode : {PutMode::Copy, PutMode::Or, PutMode::Xor}) {
            for (const Put& p : puts) {
                SCOPED_TRACE(::testing::Message() << "width " << block->Width() << " mode "
                                                  << static_cast<int>(mode) << " at " << p.x << "," << p.y);
                const Surface before = Busy();
                Surface s = before;
                s.SetClipWindow(p.clipX1, p.clipY1, p.clipX2, p.clipY2);
                s.PutImage(p.x, p.y, *block, mode);
                int wrong = 0;
                for (int y = 0; y < 480; ++y) {
                    for (int x = 0; x < 640; ++x) {
                        // Starts from what was on the screen, so pixels outside the block or the
                        // window are required to stay unchanged.
                        int want = before.At(x, y);
                        const int bx = x - p.x;
                        const int by = y - p.y;
                        const bool inClip = x >= p.clipX1 && x <= p.clipX2 && y >= p.clipY1 && y <= p.clipY2;
                        if (inClip && bx >= 0 && bx < block->Width() && by >= 0 && by < block->Height()) {
                            const int c = block->At(bx, by);
                            want = mode == PutMode::Copy ? c : mode == PutMode::Or ? (want | c) : (want ^ c);
                        }
                        wrong += s.At(x, y) != want ? 1 : 0;
                    }
                }
                EXPECT_EQ(wrong, 0);
            }
        }
    }
    Surface s;
    s.PutImage(10, 10, small, PutMode::Copy);
    // The block has been put once, with colour 1 at this corner. Rows decoded for that first put
    // must not be used again after Set, or the old colour would come back.
    small.Set(0, 0, 9);
    s.PutImage(10, 10, small, PutMode::Copy);
    EXPECT_EQ(s.At(10, 10), 9);
}

TEST(SurfaceImage, XorTwiceRestoresAndOrThenXorOfWhiteClears) {
    Surface source(64, 64);
    source.FillBox(0, 0, 63, 63, 15);
    const ImageBlock white = source.CaptureImage(0, 0, 18, 10);
    source.FillBox(0, 0, 63, 63, 0);
    for (int i = 0; i < 19; ++i) {
        // Nineteen scattered pixels on a diagonal that wraps after 11 rows, with colours running
        // through all 16 values, so that XOR is tried with more than plain white.
        source.SetPixel(i, i % 11, i % 16);
    }
    const ImageBlock mixed = source.CaptureImage(0, 0, 18, 10);

    const Surface before = Busy();
    Surface s = before;
    for (const ImageBlock* block : {&white, &mixed}) {
        s.PutImage(205, 77, *block, PutMode::Xor);
        // Makes sure the first XOR changed something; otherwise the restored picture would prove
        // nothing.
        EXPECT_GT(DifferentPixels(s, before), 0);
        s.PutImage(205, 77, *block, PutMode::Xor);
        EXPECT_EQ(DifferentPixels(s, before), 0);
    }
    // OR with 15 makes each covered pixel 15 whatever it was, and XOR with 15 then makes it 0.
    s.PutImage(205, 77, white, PutMode::Or);
    s.PutImage(205, 77, white, PutMode::Xor);
    for (int y = 70; y < 95; ++y) {
        for (int x = 200; x < 230; ++x) {
            const bool covered = x >= 205 && x < 205 + 19 && y >= 77 && y < 77 + 11;
            ASSERT_EQ(s.At(x, y), covered ? 0 : before.At(x, y)) << x << "," << y;
        }
    }
}

TEST(SurfaceImage, XorWithWhiteInvertsEachColour) {
    Surface s(16, 1);
    for (int x = 0; x < 16; ++x) {
        s.SetPixel(x, 0, x);
    }
    Surface w(16, 1);
    w.FillBox(0, 0, 15, 0, 15);
    s.PutImage(0, 0, w.CaptureImage(0, 0, 15, 0), PutMode::Xor);
    for (int x = 0; x < 16; ++x) {
        // XOR with 15 flips four bits, which equals 15 - x: 5 (0101) becomes 10 (1010).
        EXPECT_EQ(s.At(x, 0), 15 - x);
    }
}

TEST(SurfaceImage, PutOnlyChangesPixelsInsideTheClipWindow) {
    Surface s(32, 32);
    s.FillBox(0, 0, 31, 31, 15);
    const ImageBlock white = s.CaptureImage(0, 0, 9, 9);
    s.FillBox(0, 0, 31, 31, 0);
    // The window leaves the first block only x and y 5..9, and the block at 28, 28 only the four
    // columns and rows up to 31.
    s.SetClipWindow(5, 5, 31, 31);
    s.PutImage(0, 0, white, PutMode::Copy);
    s.PutImage(28, 28, white, PutMode::Copy);  // runs off the screen
    for (int y = 0; y < 32; ++y) {
        for (int x = 0; x < 32; ++x) {
            const bool first = x >= 5 && x <= 9 && y >= 5 && y <= 9;
            const bool second = x >= 28 && y >= 28;
            ASSERT_EQ(s.At(x, y), (first || second) ? 15 : 0) << x << "," << y;
        }
    }
    // A block shorter than its header says draws the rows it has.
    std::vector<std::uint8_t> bytes = white.Bytes();
    // The header still says ten rows, but only three rows of 4 planes x 2 bytes remain, so row 2
    // is drawn and row 3 is left alone.
    bytes.resize(4 + 3 * 4 * 2);
    const ImageBlock truncated = ImageBlock::FromBytes(bytes);
    Surface t(32, 32);
    t.PutImage(0, 0, truncated, PutMode::Copy);
    EXPECT_EQ(t.At(0, 2), 15);
    EXPECT_EQ(t.At(0, 3), 0);
}

// ------------------------------------------------------------------ text

TEST(SurfaceText, CellsAreOpaqueInTheForegroundColour) {
    Surface s;
    s.EnterGraphicsScreen();
    s.FillBox(0, 0, 639, 479, 6);
    s.SetForegroundColour(11);
    // Row and column count from 1 and a cell is 8 x 16 pixels, so row 2, column 3 starts at pixel
    // (16, 16).
    s.SetTextPosition(2, 3);
    s.WriteText("0");
    const std::uint8_t* zero = BuiltInGlyphs() + '0' * kGlyphBytes;
    for (int r = 0; r < 16; ++r) {
        for (int c = 0; c < 8; ++c) {
            // Each glyph row is one byte with the highest bit at the left. Clear bits are painted
            // 0 over the 6 that was there, while the pixels next to the cell keep their 6.
            const int expected = (zero[r] & (0x80 >> c)) != 0 ? 11 : 0;
            ASSERT_EQ(s.At(16 + c, 16 + r), expected) << r << "," << c;
        }
    }
    EXPECT_EQ(s.At(15, 16), 6);
    EXPECT_EQ(s.At(24, 16), 6);
    EXPECT_EQ(s.At(16, 32), 6);
}

TEST(SurfaceText, PositionMovesAlongAndToTheNextLine) {
    Surface s;
    s.EnterGraphicsScreen();
    // 480 / 16 gives 30 rows and 640 / 8 gives 80 columns.
    EXPECT_EQ(s.TextRows(), 30);
    EXPECT_EQ(s.TextColumns(), 80);
    s.SetTextPosition(5, 10);
    s.WriteText("Hex");
    EXPECT_EQ(s.TextRow(), 5);
    EXPECT_EQ(s.TextColumn(), 13);
    // The mark goes into column 13, where the last text ended, and only then does the position
    // drop to the start of row 6.
    s.WriteTextLine("!");
    EXPECT_EQ(s.TextRow(), 6);
    EXPECT_EQ(s.TextColumn(), 1);
    s.WriteText("A");
    EXPECT_EQ(s.ReadTextCell(5, 10), 'H');
    EXPECT_EQ(s.ReadTextCell(5, 13), '!');
    EXPECT_EQ(s.ReadTextCell(6, 1), 'A');
}

TEST(SurfaceText, ReadTextCellRoundTripsEveryCodeOfBothSets) {
    GlyphSets sets;
    FindRomGlyphs(sets);
    MakeInvertedGlyphs(sets);
    for (const std::uint8_t* table : {sets.RomGlyphTable, sets.InvertedGlyphTable}) {
        Surface s;
        s.EnterGraphicsScreen();
        s.SetForegroundColour(11);
        SelectGlyphs(s, table);
        // The first table is tried with all 256 codes, the inverted one with 0..127.
        const int last = table == sets.RomGlyphTable ? 255 : 127;
        for (int code = 0; code <= last; ++code) {
            // The codes are laid out 80 to a row: code 200 goes to row 3, column 41.
            s.SetTextPosition(1 + code / 80, 1 + code % 80);
            s.WriteText(std::string(1, static_cast<char>(code)));
        }
        for (int code = 0; code <= last; ++code) {
            const int read = s.ReadTextCell(1 + code / 80, 1 + code % 80);
            // A code whose glyph equals an earlier one reads as that one.
            EXPECT_EQ(std::memcmp(table + read * kGlyphBytes, table + code * kGlyphBytes, kGlyphBytes), 0)
                << "code " << code << " read as " << read;
            // The printable codes have to come back as themselves; a different code with the same
            // glyph is not accepted here.
            if (code >= 33 && code <= 126) {
                EXPECT_EQ(read, code);
            }
        }
        // Code 0 was written into this first cell, and reading it back as a blank is accepted as
        // well.
        EXPECT_EQ(s.ReadTextCell(1, 1) == 0 || s.ReadTextCell(1, 1) == 32, true);
    }
}

TEST(SurfaceText, UnmatchedCellReadsAsBlank) {
    Surface s;
    s.EnterGraphicsScreen();
    s.FillBox(0, 0, 3, 3, 5);  // a square no glyph has
    EXPECT_EQ(s.ReadTextCell(1, 1), 32);
    s.SetTextPosition(1, 2);
    s.WriteText(" ");
    EXPECT_EQ(s.ReadTextCell(1, 2), 32);
}

TEST(SurfaceText, WrapsPastTheLastColumnAndScrollsBelowTheLastRow) {
    Surface s;
    s.EnterGraphicsScreen();
    s.SetTextPosition(1, 1);
    s.WriteText("T");
    s.SetTextPosition(30, 79);
    // The letters fill columns 79 and 80, and the line end moves the position to row 31, below the
    // screen. The scroll waits until a character has to be written there.
    s.WriteTextLine("ab");
    EXPECT_EQ(s.ReadTextCell(1, 1), 'T');  // no scroll yet: nothing followed
    EXPECT_EQ(s.TextRow(), 31);
    s.SetTextPosition(30, 80);
    // The c overwrites the b in row 30. The d wraps past column 80 and finds no row left, so the
    // screen moves up by one: a and c are now in row 29 and d starts row 30.
    s.WriteText("cd");
    EXPECT_EQ(s.ReadTextCell(29, 80), 'c');
    EXPECT_EQ(s.ReadTextCell(30, 1), 'd');
    EXPECT_EQ(s.ReadTextCell(29, 79), 'a');
    EXPECT_EQ(s.TextRow(), 30);
    EXPECT_EQ(s.TextColumn(), 2);
}

TEST(SurfaceText, TextInGivenGlyphsDrawsAsSelectedOnesAndLeavesTheSelectionAlone) {
    GlyphSets sets;
    FindRomGlyphs(sets);
    MakeInvertedGlyphs(sets);
    struct Case {
        int row, column;
        std::string_view text;
        int readRow, readColumn;  // a cell of the text, read in its glyphs
        char code;
    };
    // Inside a row, wrapping past the last column, scrolling below the last
    // row, and a position off the grid pulled to its nearest cell.
    constexpr Case kCases[] = {
        {5, 10, "Hex", 5, 10, 'H'},
        {3, 78, "wrap", 4, 1, 'p'},
        {30, 79, "scroll", 30, 1, 'r'},
        {0, 90, "off", 2, 1, 'f'},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.text);
        Surface positioned = Busy();
        Surface direct = Busy();
        Surface atCursor = Busy();
        for (Surface* s : {&positioned, &direct, &atCursor}) {
            s->SetForegroundColour(11);
            s->SetTextPosition(7, 7);
        }
        SelectGlyphs(positioned, sets.InvertedGlyphTable);
        positioned.SetTextPosition(c.row, c.column);
        positioned.WriteText(c.text);
        direct.WriteTextAt(c.row, c.column, c.text, sets.InvertedGlyphTable);
        EXPECT_TRUE(std::equal(direct.Pixels().begin(), direct.Pixels().end(), positioned.Pixels().begin()));
        EXPECT_EQ(direct.TextRow(), 7);
        EXPECT_EQ(direct.TextColumn(), 7);
        EXPECT_EQ(direct.GlyphTable(), BuiltInGlyphs());
        EXPECT_EQ(direct.ReadTextCell(c.readRow, c.readColumn, sets.InvertedGlyphTable), c.code);

        // At the text position in given glyphs: the position moves on, the
        // selected table stays.
        atCursor.SetTextPosition(c.row, c.column);
        atCursor.WriteText(c.text, sets.InvertedGlyphTable);
        EXPECT_TRUE(std::equal(atCursor.Pixels().begin(), atCursor.Pixels().end(), positioned.Pixels().begin()));
        EXPECT_EQ(atCursor.TextRow(), positioned.TextRow());
        EXPECT_EQ(atCursor.TextColumn(), positioned.TextColumn());
        EXPECT_EQ(atCursor.GlyphTable(), BuiltInGlyphs());
    }
}

TEST(SurfaceText, GuardsPutBackTheGlyphsAndTheClipWindowOnLeaving) {
    GlyphSets sets;
    FindRomGlyphs(sets);
    MakeInvertedGlyphs(sets);
    Surface s;
    s.EnterGraphicsScreen();
    s.SetClipWindow(0, 16, 639, 476);
    {
        GlyphTableScope glyphs(s, sets.InvertedGlyphTable);
        ClipWindowScope clip(s, {10, 20, 30, 40});
        EXPECT_EQ(s.GlyphTable(), sets.InvertedGlyphTable);
        EXPECT_TRUE(s.InClipWindow(10, 20));
        EXPECT_FALSE(s.InClipWindow(31, 20));
        {
            ClipWindowScope inner(s, {0, 0, 5, 5});
            EXPECT_FALSE(s.InClipWindow(10, 20));
        }
        EXPECT_TRUE(s.InClipWindow(30, 40));
    }
    EXPECT_EQ(s.GlyphTable(), BuiltInGlyphs());
    EXPECT_FALSE(s.InClipWindow(0, 15));
    EXPECT_TRUE(s.InClipWindow(0, 16));
    EXPECT_TRUE(s.InClipWindow(639, 476));
    EXPECT_FALSE(s.InClipWindow(639, 477));
}

// ------------------------------------------------------------------ screen

TEST(SurfaceScreen, EnterGraphicsScreenClearsAndResetsTheClipWindow) {
    Surface s = Busy();
    s.SetClipWindow(10, 10, 20, 20);
    s.EnterGraphicsScreen();
    for (std::uint8_t p : s.Pixels()) {
        ASSERT_EQ(p, 0);
    }
    // A window left over from before would keep this fill away from the corners.
    s.FillBox(0, 0, 639, 479, 3);
    EXPECT_EQ(s.At(0, 0), 3);
    EXPECT_EQ(s.At(639, 479), 3);
}

TEST(SurfaceScreen, ClearClipWindowClearsOnlyTheWindow) {
    Surface s;
    s.EnterGraphicsScreen();
    s.FillBox(0, 0, 639, 479, 7);
    s.SetClipWindow(0, 16, 639, 476);
    // Rows 0, 15, 477 and 479 keep their 7, since clearing stops at the window.
    s.ClearClipWindow();
    s.SetClipWindow(0, 0, 639, 479);
    for (int y : {0, 15, 16, 476, 477, 479}) {
        EXPECT_EQ(s.At(320, y), (y >= 16 && y <= 476) ? 0 : 7) << y;
    }
}

TEST(SurfaceScreen, GenerationGrowsOncePerOperationThatChangedAPixel) {
    Surface s;
    s.EnterGraphicsScreen();
    auto g = s.Generation();
    s.FillBox(0, 0, 639, 479, 4);
    EXPECT_EQ(s.Generation(), g + 1);
    g = s.Generation();
    // These calls must leave the counter alone: three repaint pixels that already have colour 4,
    // and the last line lies wholly outside its window. Setting the window does not count either.
    s.FillBox(0, 0, 639, 479, 4);  // nothing changes
    s.DrawLine(0, 0, 100, 0, 4);
    s.SetPixel(3, 3, 4);
    s.SetClipWindow(0, 0, 10, 10);
    s.DrawLine(20, 20, 30, 30, 9);
    s.SetClipWindow(0, 0, 639, 479);
    EXPECT_EQ(s.Generation(), g);
    // The operations run one after another on the same surface, so each must change something in
    // the picture the earlier ones left; keep that in mind when adding or moving one. Several
    // paint in many steps, such as two turtle segments or three letters, and still have to count
    // as one.
    const std::pair<const char*, std::function<void(Surface&)>> operations[] = {
        {"pixel", [](Surface& t) { t.SetPixel(1, 1, 9); }},
        {"line", [](Surface& t) { t.DrawLine(0, 5, 5, 5, 9); }},
        {"box", [](Surface& t) { t.DrawBox(0, 5, 5, 9, 9); }},
        {"flood", [](Surface& t) { t.FloodFill(300, 300, 2, 11); }},
        {"tile", [](Surface& t) { const std::uint8_t p[] = {255, 0, 0, 0}; t.TileFill(300, 300, p); }},
        {"turtle", [](Surface& t) { t.RunTurtle("c9 bm50,50 r9 d9"); }},
        {"text", [](Surface& t) { t.WriteText("Hex"); }},
        {"image", [](Surface& t) { t.PutImage(0, 0, t.CaptureImage(0, 0, 7, 7), PutMode::Xor); }},
        {"clear", [](Surface& t) { t.ClearClipWindow(); }},
    };
    for (const auto& [name, op] : operations) {
        SCOPED_TRACE(name);
        const auto before = s.Generation();
        op(s);
        EXPECT_EQ(s.Generation(), before + 1);
    }
}

TEST(SurfaceScreen, AnySizeWorksWithItsOwnTextGrid) {
    Surface s(1000, 700);
    // 700 / 16 is 43.75 and 1000 / 8 is 125; a part of a row at the bottom holds no text.
    EXPECT_EQ(s.TextRows(), 43);
    EXPECT_EQ(s.TextColumns(), 125);
    s.SetTextPosition(43, 125);
    s.WriteText("Z");
    EXPECT_EQ(s.ReadTextCell(43, 125), 'Z');
    s.FloodFill(500, 100, 5, 11);
    EXPECT_EQ(s.At(999, 699), 5);
    // The diagonal in colour 11 splits the screen for the tile fill below, which steps only across
    // and down and so cannot slip between its pixels.
    s.DrawLine(0, 699, 999, 0, 11);
    EXPECT_EQ(s.At(0, 699), 11);
    EXPECT_EQ(s.At(999, 0), 11);
    const std::uint8_t p[] = {255, 255, 0, 0};
    s.SetForegroundColour(11);
    s.TileFill(5, 5, p);
    // The two full planes give 1 + 2 = 3 on the seed's side, while the far corner keeps the 5 of
    // the flood fill.
    EXPECT_EQ(s.At(0, 0), 3);
    EXPECT_EQ(s.At(999, 699), 5);  // beyond the diagonal border
    Surface tiny(5, 3);
    tiny.WriteText("x");  // no cell fits: nothing drawn, nothing broken
    EXPECT_EQ(tiny.ReadTextCell(1, 1), 32);
}

}  // namespace
}  // namespace vh
