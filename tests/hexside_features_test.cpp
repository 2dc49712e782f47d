#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <vector>

#include "map_test_fixture.h"
#include "map_view/hexside_features.h"
#include "map_view/map_drawing.h"
#include "records/hex_grid.h"

namespace vh {
namespace {

using testing::MapFixture;

struct Point {
    int x, y;
};

// The box, relative to (x, y), around the pixels of one colour, and how
// many there are.
struct Found {
    int x1 = 1000, x2 = -1000, y1 = 1000, y2 = -1000, count = 0;
};
Found PixelsOf(const Surface& screen, int colour, int x, int y) {
    Found f;
    for (int py = 0; py < screen.Height(); ++py) {
        for (int px = 0; px < screen.Width(); ++px) {
            if (screen.At(px, py) != colour) continue;
            ++f.count;
            f.x1 = std::min(f.x1, px - x);
            f.x2 = std::max(f.x2, px - x);
            f.y1 = std::min(f.y1, py - y);
            f.y2 = std::max(f.y2, py - y);
        }
    }
    return f;
}

// True when every pixel of the screen is one of the two colours.
bool OnlyColours(const Surface& screen, int a, int b) {
    for (int py = 0; py < screen.Height(); ++py)
        for (int px = 0; px < screen.Width(); ++px)
            if (screen.At(px, py) != a && screen.At(px, py) != b) return false;
    return true;
}

// A point exactly on side d, relative to the top corner.
constexpr std::array<Point, 6> kOnSide = {{{12, 8}, {21, 26}, {12, 45}, {-12, 45}, {-21, 26}, {-12, 8}}};
// The middle of side d, relative to the top corner, rounded.
constexpr std::array<Point, 6> kSideMiddle = {{{10, 7}, {21, 26}, {10, 46}, {-10, 46}, {-21, 26}, {-10, 7}}};

int CountNear(const MapState& s, Point top, int d, int colour) {
    const Point m = kSideMiddle[static_cast<std::size_t>(d)];
    int n = 0;
    for (int y = top.y + m.y - 6; y <= top.y + m.y + 6; ++y) {
        for (int x = top.x + m.x - 6; x <= top.x + m.x + 6; ++x) n += s.screen.At(x, y) == colour;
    }
    return n;
}

Point TopOf(const MapState& s, int column, int row) {
    const vh::Point p = s.Window.TopCorner({column, row});
    return {p.x, p.y};
}

TEST(TurtleNumber, LeadingBlankForZeroAndAbove) {
    EXPECT_EQ(TurtleNumber(0), " 0");
    EXPECT_EQ(TurtleNumber(609), " 609");
    EXPECT_EQ(TurtleNumber(-3), "-3");
}

TEST(DrawRoads, EastOnlyIsSixSpokesFromTheCentreLine) {
    MapFixture f;
    f.Map(5, 6).Roads = 2;
    f.WriteFiles();
    DrawWindowAt(f.s, 1, 1);
    const Point k = TopOf(f.s, 5, 6);
    for (int y = k.y - 5; y <= k.y + 60; ++y) {
        for (int x = k.x - 25; x <= k.x + 25; ++x) {
            const bool spoke = y >= k.y + 24 && y <= k.y + 29 && x >= k.x && x <= k.x + 21;
            ASSERT_EQ(f.s.screen.At(x, y) == 6, spoke) << x - k.x << "," << y - k.y;
        }
    }
}

TEST(DrawRoads, SlantedSidesLayABandOfSpokes) {
    MapFixture f;
    f.Map(5, 6).Roads = 1 | 4 | 8 | 32;
    f.WriteFiles();
    DrawWindowAt(f.s, 1, 1);
    const Point k = TopOf(f.s, 5, 6);
    for (int d : {0, 2, 3, 5}) {
        SCOPED_TRACE(d);
        EXPECT_GT(CountNear(f.s, k, d, 6), 20);
    }
    for (int d : {1, 4}) EXPECT_EQ(CountNear(f.s, k, d, 6), 0);
    // A band about six pixels wide across the NE spoke's middle row.
    int width = 0;
    for (int x = k.x; x <= k.x + 20; ++x) width += f.s.screen.At(x, k.y + 15) == 6;
    EXPECT_GE(width, 5);
    EXPECT_LE(width, 8);
}

// Each road's band of spokes in the box from its feet near the centre to the
// middle of its side.
TEST(DrawRoads, EachSidesBandInItsBox) {
    struct Box {
        int side, x1, x2, y1, y2;  // relative to the top corner, inclusive
    };
    constexpr Box kBoxes[] = {
        {0, -3, 12, 5, 28},  {1, 0, 21, 24, 29},   {2, -2, 13, 25, 47},
        {3, -13, 2, 25, 47}, {4, -21, 0, 24, 29},  {5, -12, 3, 5, 28},
    };
    constexpr int x = 300, y = 200;
    for (const Box& b : kBoxes) {
        SCOPED_TRACE(b.side);
        MapFixture f;
        MapRecord m{};
        m.Roads = static_cast<std::int16_t>(1 << b.side);
        DrawRoads(f.s.screen, m, x, y);
        ASSERT_TRUE(OnlyColours(f.s.screen, 0, 6));
        const Found road = PixelsOf(f.s.screen, 6, x, y);
        EXPECT_EQ(road.x1, b.x1);
        EXPECT_EQ(road.x2, b.x2);
        EXPECT_EQ(road.y1, b.y1);
        EXPECT_EQ(road.y2, b.y2);
    }
}

// A river stored on one hex of a side only: the western hex always draws its
// E side; the eastern hex draws its W side only in window column 1 or row 1
// or 11.
TEST(DrawRivers, OneSidedRiverByWhichHexHoldsIt) {
    struct OneSided {
        int left, top;      // window origin
        int column, row;    // the hex holding the bit
        int mask;           // MinorRivers
        Point side;         // where the band lies, on the side of the eastern hex
        bool drawn;
    };
    // The side between (6, 6) and (7, 6).
    const OneSided kCases[] = {
        {1, 1, 6, 6, 2, {7, 6}, true},     // western hex, bit E
        {1, 1, 7, 6, 16, {7, 6}, false},   // eastern hex, bit W, column 3 of the window
        {7, 1, 7, 6, 16, {7, 6}, true},    // eastern hex in window column 1
        {2, 6, 7, 6, 16, {7, 6}, true},    // eastern hex in window row 1
        {2, 1, 7, 11, 16, {7, 11}, true},  // window row 11
        {2, 1, 7, 10, 16, {7, 10}, false}, // window row 10
    };
    for (const OneSided& c : kCases) {
        SCOPED_TRACE(::testing::Message() << "origin " << c.left << "," << c.top << " hex " << c.column << "," << c.row);
        MapFixture f;
        f.Map(c.column, c.row).MinorRivers = static_cast<std::int16_t>(c.mask);
        f.WriteFiles();
        DrawWindowAt(f.s, c.left, c.top);
        const Point k = TopOf(f.s, c.side.x, c.side.y);
        EXPECT_EQ(f.s.screen.At(k.x - 21, k.y + 26) == 1, c.drawn);
        EXPECT_EQ(f.s.screen.At(k.x - 22, k.y + 26) == 1, c.drawn);
        EXPECT_EQ(f.s.screen.At(k.x - 20, k.y + 26) == 1, c.drawn);
    }
}

TEST(DrawRivers, BandWidthsAndMajorOverMinor) {
    struct Band {
        int minor, major;
        int halfWidthVertical, halfWidthSlanted;
    };
    constexpr Band kBands[] = {{63, 0, 1, 1}, {0, 63, 2, 3}, {63, 63, 2, 3}};
    std::vector<std::uint8_t> majorOnly;
    for (const Band& b : kBands) {
        SCOPED_TRACE(::testing::Message() << "minor " << b.minor << " major " << b.major);
        MapFixture f;
        f.Map(5, 6).MinorRivers = static_cast<std::int16_t>(b.minor);
        f.Map(5, 6).MajorRivers = static_cast<std::int16_t>(b.major);
        f.WriteFiles();
        DrawWindowAt(f.s, 1, 1);
        RedrawHexAt(f.s, 5, 6, 1, 1);
        const Point k = TopOf(f.s, 5, 6);
        for (int d = 0; d < 6; ++d) {
            SCOPED_TRACE(d);
            const bool vertical = d == 1 || d == 4;
            const int w = vertical ? b.halfWidthVertical : b.halfWidthSlanted;
            const Point p = {k.x + kOnSide[d].x, k.y + kOnSide[d].y};
            for (int dx = -w; dx <= w; ++dx) EXPECT_EQ(f.s.screen.At(p.x + dx, p.y), 1) << dx;
            if (vertical) {
                EXPECT_NE(f.s.screen.At(p.x - w - 1, p.y), 1);
                EXPECT_NE(f.s.screen.At(p.x + w + 1, p.y), 1);
            }
        }
        if (b.minor == 0) {
            majorOnly = f.Screen();
        } else if (b.major != 0) {
            EXPECT_EQ(f.Screen(), majorOnly);
        }
    }
}

TEST(DrawSideMarks, BridgeGoesOverTheCrossing) {
    for (int d = 0; d < 6; ++d) {
        SCOPED_TRACE(d);
        const auto draw = [d](int crossings, int bridges) {
            MapFixture f;
            f.Map(5, 6).Crossings = static_cast<std::int16_t>(crossings << d);
            f.Hex(5, 6).Bridges = static_cast<std::int16_t>(bridges << d);
            f.WriteFiles();
            DrawWindowAt(f.s, 1, 1);
            RedrawHexAt(f.s, 5, 6, 1, 1);
            return f.Screen();
        };
        const auto crossing = draw(1, 0);
        const auto bridge = draw(0, 1);
        const auto both = draw(1, 1);
        int white = 0, black = 0;
        for (std::size_t i = 0; i < both.size(); ++i) {
            if (bridge[i] == 0 && crossing[i] == 15) {
                ASSERT_EQ(both[i], 0) << "pixel " << i % 640 << "," << i / 640;
            } else if (crossing[i] == 15) {
                ASSERT_EQ(both[i], 15);
            }
            white += crossing[i] == 15;
            black += bridge[i] == 0 && crossing[i] != 0;
        }
        EXPECT_GT(white, 30);
        EXPECT_GT(black, 30);
    }
}

// The bridge across the E side, pixel for pixel: two rails of two rows with
// bent ends; the W side's is its mirror image.
TEST(DrawSideMarks, BridgeAcrossTheVerticalSides) {
    struct Row {
        int dy;
        std::vector<std::pair<int, int>> runs;  // x ranges, inclusive
    };
    const std::vector<Row> kEastBridge = {
        {21, {{12, 13}, {29, 30}}}, {22, {{13, 29}}}, {23, {{14, 28}}},
        {31, {{14, 28}}},           {32, {{13, 29}}}, {33, {{12, 13}, {29, 30}}},
    };
    for (const int d : {1, 4}) {
        SCOPED_TRACE(d);
        MapFixture f;
        f.Hex(5, 6).Bridges = static_cast<std::int16_t>(1 << d);
        f.WriteFiles();
        DrawWindowAt(f.s, 1, 1);
        RedrawHexAt(f.s, 5, 6, 1, 1);
        const Point k = TopOf(f.s, 5, 6);
        const int mirror = d == 1 ? 1 : -1;
        for (int dy = 10; dy <= 45; ++dy) {
            for (int dx = 0; dx <= 40; ++dx) {
                bool expected = false;
                for (const Row& r : kEastBridge) {
                    if (r.dy != dy) continue;
                    for (const auto& [from, to] : r.runs) expected = expected || (dx >= from && dx <= to);
                }
                ASSERT_EQ(f.s.screen.At(k.x + mirror * dx, k.y + dy) == 0, expected) << mirror * dx << "," << dy;
            }
        }
    }
}

// The crossing across the E side: seven dotted rows, every second pixel from x+15.
TEST(DrawSideMarks, CrossingAcrossTheEastSide) {
    MapFixture f;
    f.Map(5, 6).Crossings = 2;
    f.WriteFiles();
    DrawWindowAt(f.s, 1, 1);
    const Point k = TopOf(f.s, 5, 6);
    for (int dy = 20; dy <= 34; ++dy) {
        for (int dx = 10; dx <= 32; ++dx) {
            const bool expected = dy >= 24 && dy <= 30 && dx >= 14 && dx <= 28 && (dx - 14) % 2 == 1;
            ASSERT_EQ(f.s.screen.At(k.x + dx, k.y + dy) == 15, expected) << dx << "," << dy;
        }
    }
}

// The hatching of each side lies in its own box: on the slanted sides two
// passes of six dotted lines 8 across and 12 down, each line's far end
// unset; the SW band sits further left than a mirror of the SE band would.
TEST(DrawSideMarks, CrossingBandOfEachSideInItsBox) {
    struct Box {
        int side, x1, x2, y1, y2;  // relative to the top corner, inclusive
    };
    constexpr Box kBoxes[] = {
        {0, 5, 17, 0, 13},    {1, 15, 27, 24, 30},   {2, 5, 17, 39, 52},
        {3, -18, -6, 39, 52}, {4, -27, -15, 24, 30}, {5, -16, -4, 0, 13},
    };
    constexpr int x = 300, y = 200;
    for (const Box& b : kBoxes) {
        SCOPED_TRACE(b.side);
        MapFixture f;
        MapRecord m{};
        m.Crossings = static_cast<std::int16_t>(1 << b.side);
        HexRecord h{};
        DrawSideMarks(f.s.screen, m, h, x, y, SideRule::AllSides);
        ASSERT_TRUE(OnlyColours(f.s.screen, 0, 15));
        const Found hatch = PixelsOf(f.s.screen, 15, x, y);
        EXPECT_EQ(hatch.x1, b.x1);
        EXPECT_EQ(hatch.x2, b.x2);
        EXPECT_EQ(hatch.y1, b.y1);
        EXPECT_EQ(hatch.y2, b.y2);
        // Six dots on each of the lines: 7 x 7 on the vertical sides; the
        // twelve slanted lines overlap where both passes drew the same line.
        EXPECT_GE(hatch.count, b.side == 1 || b.side == 4 ? 49 : 40);
    }
}

// The bridges of the slanted sides: two rails with bent ends across the side,
// in the box their turtle walks span.
TEST(DrawSideMarks, SlantedBridgesInTheirBoxes) {
    struct Box {
        int side, x1, x2, y1, y2;  // relative to the top corner, inclusive
    };
    constexpr Box kBoxes[] = {
        {0, 1, 20, -3, 17}, {2, 1, 20, 36, 56}, {3, -20, -1, 36, 56}, {5, -20, -1, -3, 17},
    };
    constexpr int x = 300, y = 200;
    for (const Box& b : kBoxes) {
        SCOPED_TRACE(b.side);
        MapFixture f;
        f.s.screen.FillBox(0, 0, 639, 479, 5);
        MapRecord m{};
        HexRecord h{};
        h.Bridges = static_cast<std::int16_t>(1 << b.side);
        DrawSideMarks(f.s.screen, m, h, x, y, SideRule::AllSides);
        const Found bridge = PixelsOf(f.s.screen, 0, x, y);
        EXPECT_EQ(bridge.x1, b.x1);
        EXPECT_EQ(bridge.x2, b.x2);
        EXPECT_EQ(bridge.y1, b.y1);
        EXPECT_EQ(bridge.y2, b.y2);
        EXPECT_GT(bridge.count, 50);
    }
}

// In the window pass a hex in the window's middle draws the rivers and marks
// of its NE, E and SE sides only, and its roads on all six; redrawn alone it
// draws all six of everything.
TEST(HexsideFeatures, ThreeSidesInTheWindowAllSixAlone) {
    struct Feature {
        const char* name;
        int colour;
        void (*set)(MapFixture&);
        bool allSixInWindow;
    };
    const Feature kFeatures[] = {
        {"minor rivers", 1, [](MapFixture& f) { f.Map(5, 6).MinorRivers = 63; }, false},
        {"major rivers", 1, [](MapFixture& f) { f.Map(5, 6).MajorRivers = 63; }, false},
        {"crossings", 15, [](MapFixture& f) { f.Map(5, 6).Crossings = 63; }, false},
        {"bridges", 0, [](MapFixture& f) { f.Hex(5, 6).Bridges = 63; }, false},
        {"roads", 6, [](MapFixture& f) { f.Map(5, 6).Roads = 63; }, true},
    };
    for (const Feature& feature : kFeatures) {
        SCOPED_TRACE(feature.name);
        MapFixture f;
        feature.set(f);
        f.WriteFiles();
        DrawWindowAt(f.s, 1, 1);
        const Point k = TopOf(f.s, 5, 6);
        for (int d = 0; d < 6; ++d) {
            SCOPED_TRACE(::testing::Message() << "window pass, side " << d);
            const bool drawn = d <= 2 || feature.allSixInWindow;
            EXPECT_EQ(CountNear(f.s, k, d, feature.colour) > 0, drawn);
        }
        RedrawHexAt(f.s, 5, 6, 1, 1);
        for (int d = 0; d < 6; ++d) {
            SCOPED_TRACE(::testing::Message() << "alone, side " << d);
            EXPECT_GT(CountNear(f.s, k, d, feature.colour), 0);
        }
    }
}

}  // namespace
}  // namespace vh
