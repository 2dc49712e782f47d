#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <string>
#include <vector>

#include "map_test_fixture.h"
#include "map_view/hexside_features.h"
#include "map_view/icon_images.h"
#include "map_view/map_icons.h"
#include "map_view/map_drawing.h"
#include "records/hex_grid.h"

namespace vh {
namespace {

using testing::BlockHeight;
using testing::BlockPixel;
using testing::BlockWidth;
using testing::InsideHex;
using testing::MapFixture;
using testing::MaskSpan;
using testing::TileColour;

// Top corner of window cell (wc, wr) for the origin last drawn.
struct Corner {
    int x, y;
};
Corner CornerOf(const MapState& s, int wc, int wr) {
    const MapWindow window = s.Window;
    const Point p = window.TopCorner({window.LeftColumn() + wc - 1, window.TopRow() + wr - 1});
    return {p.x, p.y};
}

TEST(MapWindow, TopCornersAlternateWithTheRowsParity) {
    struct Case { MapWindow window; Hex hex; Point corner; };
    const Case kCases[] = {
        {MapWindow(1, 1), {1, 1}, {21, 32}},          {MapWindow(1, 1), {1, 2}, {42, 71}},
        {MapWindow(1, 2), {1, 2}, {42, 32}},          {MapWindow(1, 2), {1, 3}, {21, 71}},
        {MapWindow(1, 1), {14, 1}, {42 * 13 + 21, 32}}, {MapWindow(5, 1), {5, 11}, {21, 422}},
    };
    for (const auto& t : kCases) {
        SCOPED_TRACE(::testing::Message() << t.hex.column << "," << t.hex.row);
        EXPECT_EQ(t.window.TopCorner(t.hex), t.corner);
    }
}

TEST(HexMask, IsTheTableOfCoveredOffsets) {
    const ImageBlock& mask = HexMask();
    ASSERT_EQ(BlockWidth(mask), 43);
    ASSERT_EQ(BlockHeight(mask), 54);
    for (int r = 0; r < 54; ++r) {
        for (int dx = -21; dx <= 21; ++dx) {
            SCOPED_TRACE(::testing::Message() << "row " << r << " offset " << dx);
            EXPECT_EQ(BlockPixel(mask, dx + 21, r), InsideHex(dx, r) ? 15 : 0);
        }
    }
    // A few rows spelled out, the left-right asymmetry included.
    EXPECT_EQ(MaskSpan(1), (std::pair<int, int>{-1, 0}));
    EXPECT_EQ(MaskSpan(50), (std::pair<int, int>{-4, 3}));
    EXPECT_EQ(MaskSpan(26), (std::pair<int, int>{-20, 20}));
}

// The outline the turtle draws, filled from inside, covers exactly the mask.
TEST(HexMask, AgreesWithTheFilledOutline) {
    MapFixture f;
    for (const Corner c : {Corner{100, 100}, Corner{333, 57}}) {
        f.s.screen.EnterGraphicsScreen();
        DrawHexOutline(f.s.screen, c.x, c.y);
        EXPECT_EQ(f.s.screen.At(c.x, c.y), 11);
        EXPECT_EQ(f.s.screen.At(c.x, c.y + 53), 11);
        f.s.screen.FloodFill(c.x, c.y + 14, 15, 11);
        for (int r = -1; r <= 54; ++r) {
            for (int dx = -23; dx <= 23; ++dx) {
                SCOPED_TRACE(::testing::Message() << "row " << r << " offset " << dx);
                EXPECT_EQ(f.s.screen.At(c.x + dx, c.y + r) == 15, InsideHex(dx, r));
            }
        }
    }
}

TEST(DigitGlyphs, ZeroIsTheDesignsBytesInColourEleven) {
    constexpr std::array<int, 16> kZero = {0, 0, 0x38, 0x6C, 0xC6, 0xC6, 0xD6, 0xD6,
                                           0xC6, 0xC6, 0x6C, 0x38, 0, 0, 0, 0};
    const ImageBlock& zero = DigitGlyph(0);
    ASSERT_EQ(zero.Bytes().size(), 4u + 16u * 4u);
    EXPECT_EQ(BlockWidth(zero), 8);
    EXPECT_EQ(BlockHeight(zero), 16);
    for (int r = 0; r < 16; ++r) {
        SCOPED_TRACE(r);
        const std::size_t at = 4 + static_cast<std::size_t>(r) * 4;
        EXPECT_EQ(zero.Bytes()[at + 0], kZero[r]);  // blue
        EXPECT_EQ(zero.Bytes()[at + 1], kZero[r]);  // green
        EXPECT_EQ(zero.Bytes()[at + 2], 0);         // red
        EXPECT_EQ(zero.Bytes()[at + 3], kZero[r]);  // intensity
    }
    for (int d = 0; d <= 9; ++d) {
        SCOPED_TRACE(d);
        const ImageBlock& g = DigitGlyph(d);
        bool any = false;
        for (int r = 0; r < 16; ++r) {
            for (int x = 0; x < 8; ++x) {
                const int c = BlockPixel(g, x, r);
                EXPECT_TRUE(c == 0 || c == 11);
                if (r < 2 || r > 11) {
                    EXPECT_EQ(c, 0);
                }
                any = any || c != 0;
            }
        }
        EXPECT_TRUE(any);
    }
}

TEST(TerrainTiles, PatternsHaveTheirRowsAndNeverTheBorderColour) {
    MapFixture f;
    struct TileCase {
        int index, rows;
        std::vector<int> colours;
    };
    const TileCase kTiles[] = {
        {1, 8, {9, 15}},     {2, 12, {2, 6, 10}}, {3, 10, {6, 8, 14}}, {4, 15, {0, 7, 8}},
        {5, 16, {2, 10}},    {6, 6, {4, 12, 14}}, {7, 11, {2, 10}},    {8, 2, {2, 10}},
    };
    for (const TileCase& t : kTiles) {
        SCOPED_TRACE(t.index);
        const auto& p = f.s.TerrainTiles[static_cast<std::size_t>(t.index)];
        EXPECT_EQ(p.size(), static_cast<std::size_t>(t.rows) * 4);
        std::vector<int> seen;
        for (int y = 0; y < t.rows; ++y) {
            for (int x = 0; x < 8; ++x) {
                const int c = TileColour(p, x, y);
                if (std::find(seen.begin(), seen.end(), c) == seen.end()) seen.push_back(c);
            }
        }
        std::sort(seen.begin(), seen.end());
        EXPECT_EQ(seen, t.colours);
    }
    EXPECT_EQ(f.s.TerrainTiles[2][2], 32);  // an inner blank byte is kept
}

// Every pixel inside the hex with top corner (x, y) has the colour `expected` gives it.
template <typename Expected>
void ExpectInside(const MapState& s, int x, int y, Expected expected) {
    int wrong = 0;
    for (int r = 0; r < 54; ++r) {
        for (int dx = -21; dx <= 21; ++dx) {
            if (!InsideHex(dx, r)) continue;
            if (s.screen.At(x + dx, y + r) != expected(x + dx, y + r)) ++wrong;
        }
    }
    EXPECT_EQ(wrong, 0);
}

TEST(FillHexTerrain, TileByTerrainCoastAndMajorRivers) {
    struct FillCase {
        int terrain, coast, majorRivers;
        int tile;  // 0 the sea colour, -1 left black
    };
    constexpr FillCase kCases[] = {
        {0, 0, 0, 0},  {0, 3, 2, 0},  {1, 0, 0, 1},  {1, 5, 0, 1},  {1, 0, 2, 1},  {2, 0, 0, 2},
        {2, 1, 0, 8},  {2, 0, 32, 8}, {3, 1, 1, 3},  {4, 0, 0, 4},  {5, 0, 0, 5},  {6, 0, 0, 6},
        {7, 2, 0, 7},  {8, 0, 0, -1}, {-1, 0, 0, -1}, {1000, 0, 0, -1},
    };
    MapFixture f;
    for (const FillCase& c : kCases) {
        SCOPED_TRACE(::testing::Message() << "terrain " << c.terrain << " coast " << c.coast << " major " << c.majorRivers);
        f.s.screen.EnterGraphicsScreen();
        constexpr int x = 205, y = 123;
        DrawHexOutline(f.s.screen, x, y);
        FillHexTerrain(f.s.screen, c.terrain, c.coast, c.majorRivers, x, y);
        ExpectInside(f.s, x, y, [&](int px, int py) {
            if (c.tile < 0) return 0;
            if (c.tile == 0) return 9;
            return TileColour(f.s.TerrainTiles[static_cast<std::size_t>(c.tile)], px, py);
        });
        EXPECT_EQ(f.s.screen.At(x - 21, y + 26), 11);  // the outline stays
        EXPECT_EQ(f.s.screen.At(x - 23, y + 26), 0);   // nothing outside
    }
}

TEST(DrawMapWindow, OriginBeyondTheMapClampsTo31And29) {
    MapFixture f;
    for (auto& m : f.map) m.Terrain = kForest;
    f.Map(31, 29).Terrain = kOpenSea;  // the top-left hex of the clamped window
    f.Map(44, 39).Terrain = kOpenSea;  // its bottom-right hex
    f.WriteFiles();
    DrawWindowAt(f.s, 35, 33);
    EXPECT_EQ(f.s.Window.LeftColumn(), 31);
    EXPECT_EQ(f.s.Window.TopRow(), 29);
    const Corner first = CornerOf(f.s, 1, 1);
    EXPECT_EQ(first.x, 21);  // row 29 is odd
    ExpectInside(f.s, first.x, first.y, [](int, int) { return 9; });
    const Corner last = CornerOf(f.s, 14, 11);
    ExpectInside(f.s, last.x, last.y, [](int, int) { return 9; });
    const Corner other = CornerOf(f.s, 2, 1);
    EXPECT_NE(f.s.screen.At(other.x, other.y + 26), 9);

    DrawWindowAt(f.s, 12, 7);
    EXPECT_EQ(f.s.Window.LeftColumn(), 12);
    EXPECT_EQ(f.s.Window.TopRow(), 7);
}

TEST(DrawMapWindow, RowStartsAlternateWithTheTopRowsParity) {
    struct StartCase {
        int topRow;
        int row1LeftEdge, row2LeftEdge;  // x of the left corners of the first hexes
    };
    constexpr StartCase kCases[] = {{1, 0, 21}, {2, 21, 0}, {29, 0, 21}, {28, 21, 0}};
    MapFixture f;
    f.WriteFiles();
    for (const StartCase& c : kCases) {
        SCOPED_TRACE(c.topRow);
        DrawWindowAt(f.s, 1, c.topRow);
        // Window row 1: y 32, its left edge at mid-height y 58; row 2: y 71, 97.
        EXPECT_EQ(f.s.screen.At(c.row1LeftEdge, 58), 11);
        EXPECT_EQ(f.s.screen.At(c.row1LeftEdge + 21, 32), 11);
        EXPECT_EQ(f.s.screen.At(c.row2LeftEdge, 97), 11);
        EXPECT_EQ(f.s.screen.At(c.row2LeftEdge + 21, 71), 11);
        EXPECT_EQ(f.s.screen.At(10, 97), c.row2LeftEdge == 0 ? 9 : 0);
        for (int wr = 1; wr <= 11; ++wr) {
            for (int wc = 1; wc <= 14; ++wc) {
                const Corner k = CornerOf(f.s, wc, wr);
                EXPECT_EQ(f.s.screen.At(k.x, k.y), 11);
                EXPECT_EQ(f.s.screen.At(k.x, k.y + 26), 9);  // a zero record is open sea
            }
        }
        // The frame, and nothing above the column labels' row.
        EXPECT_EQ(f.s.screen.At(0, 476), 11);
        EXPECT_EQ(f.s.screen.At(609, 300), 11);
        EXPECT_EQ(f.s.screen.At(300, 32), 11);
    }
}

TEST(DrawMapWindow, ClearLeavesTheMenuBarAndBottomRowsAlone) {
    MapFixture f;
    f.WriteFiles();
    f.s.screen.FillBox(0, 0, 639, 479, 5);
    DrawWindowAt(f.s, 1, 1);
    EXPECT_EQ(f.s.screen.At(100, 0), 5);
    EXPECT_EQ(f.s.screen.At(639, 15), 5);
    EXPECT_EQ(f.s.screen.At(639, 16), 0);
    EXPECT_EQ(f.s.screen.At(620, 476), 0);
    EXPECT_EQ(f.s.screen.At(300, 477), 5);
}

TEST(DrawMapWindow, MissingFilesDrawOpenSea) {
    MapFixture f;  // no files at all
    DrawWindowAt(f.s, 1, 1);
    const Corner k = CornerOf(f.s, 7, 6);
    ExpectInside(f.s, k.x, k.y, [](int, int) { return 9; });
    DrawIconsAt(f.s, 1, 1);
    RedrawHexAt(f.s, 7, 6, 1, 1);
    ExpectInside(f.s, k.x, k.y, [](int, int) { return 9; });
}

TEST(DrawMapWindow, ShortMapFileReadsItsMissingRecordsAsZero) {
    MapFixture f;
    for (auto& m : f.map) m.Terrain = kDesert;
    f.WriteFiles();
    auto bytes = f.dir.Bytes("Map.Dat");
    bytes.resize(14 * (RecordNumber(1, 3) - 1) + 5);  // ends inside row 3's first record
    f.dir.Write("Map.Dat", bytes);
    DrawWindowAt(f.s, 1, 1);
    const Corner desert = CornerOf(f.s, 3, 2);
    ExpectInside(f.s, desert.x, desert.y,
                 [&](int x, int y) { return TileColour(f.s.TerrainTiles[6], x, y); });
    const Corner sea = CornerOf(f.s, 3, 3);
    ExpectInside(f.s, sea.x, sea.y, [](int, int) { return 9; });
}

// The pixels of the digits of `text` xor-ed onto black at (x, y).
void ExpectDigitsAt(const MapState& s, const std::string& text, int x, int y) {
    SCOPED_TRACE(text);
    for (std::size_t i = 0; i < text.size(); ++i) {
        const ImageBlock& g = DigitGlyph(text[i] - '0');
        for (int r = 0; r < 16; ++r) {
            for (int c = 0; c < 8; ++c) {
                ASSERT_EQ(s.screen.At(x + 8 * static_cast<int>(i) + c, y + r), BlockPixel(g, c, r));
            }
        }
    }
}

TEST(DrawMapLabels, ColumnsAndRowsWithLeadingZero) {
    MapFixture f;
    f.WriteFiles();
    DrawWindowAt(f.s, 1, 29);
    DrawMapLabels(f.s.screen, f.s.Window);
    for (int c = 1; c <= 14; ++c) {
        ExpectDigitsAt(f.s, (c < 10 ? "0" : "") + std::to_string(c), 27 + 42 * (c - 1), 16);
    }
    for (int r = 29; r <= 39; ++r) ExpectDigitsAt(f.s, std::to_string(r), 616, 51 + 39 * (r - 29));
    EXPECT_EQ(f.s.screen.TextRow(), 2);
    EXPECT_EQ(f.s.screen.TextColumn(), 1);

    // The labels are xor-ed: drawing them again takes them away.
    DrawLabelsAt(f.s, 1, 29);
    for (int y = 16; y < 32; ++y) {
        for (int x = 0; x < 640; ++x) ASSERT_EQ(f.s.screen.At(x, y), 0);
    }
}

TEST(DrawDigits, StopsAtTheRightEdge) {
    MapFixture f;
    DrawDigits(f.s.screen, "123", 624, 100);  // "3" would start at 640
    ExpectDigitsAt(f.s, "12", 624, 100);
    const auto before = f.Screen();
    DrawDigits(f.s.screen, "45", 633, 100);
    DrawDigits(f.s.screen, "45", 100, 472);
    EXPECT_EQ(f.Screen(), before);
}

TEST(ToggleHexHighlights, InvertsListedHexesOnceEach) {
    MapFixture f;
    for (auto& m : f.map) m.Terrain = kPlains;
    f.WriteFiles();
    DrawWindowAt(f.s, 3, 2);
    const auto plain = f.Screen();
    // Entry 0 is no hex; 0705 is listed twice; 0103 lies left of the window;
    // 1204 comes after lastIndex.
    const std::vector<int> list = {0, 705, 408, 705, 103, 1204};
    ToggleHexHighlights(f.s.screen, f.s.Window, list, 4);
    const auto lit = f.Screen();
    const Corner k = CornerOf(f.s, 408 / 100 - 2, 8 - 1);
    for (int y = 0; y < 480; ++y) {
        for (int x = 0; x < 640; ++x) {
            const std::size_t i = static_cast<std::size_t>(y) * 640 + x;
            const bool inside = InsideHex(x - k.x, y - k.y);
            ASSERT_EQ(lit[i], inside ? 15 - plain[i] : plain[i]) << x << "," << y;
        }
    }
    ToggleHexHighlights(f.s.screen, f.s.Window, list, 4);
    EXPECT_EQ(f.Screen(), plain);

    const std::vector<int> nothing = {0};
    ToggleHexHighlights(f.s.screen, f.s.Window, nothing, 0);
    EXPECT_EQ(f.Screen(), plain);
}

TEST(RedrawHex, RestoresTheHexAsTheFullRedrawDrewItAndShowsItsIcons) {
    MapFixture f;
    for (auto& m : f.map) m.Terrain = kHills;
    f.Map(5, 6).Terrain = kPlains;
    f.Map(5, 6).Roads = 2 | 16;
    f.Hex(5, 6).Size = 3;
    f.Hex(5, 6).Alliance = kFreePeople;
    f.Hex(5, 6).Defenses = 2;
    f.Hex(5, 6).FreeArmy = 1;
    f.WriteFiles();
    f.s.ShowIcons = false;
    DrawWindowAt(f.s, 1, 1);
    DrawLabelsAt(f.s, 1, 1);
    DrawIconsAt(f.s, 1, 1);
    const auto expected = f.Screen();
    const Corner k = CornerOf(f.s, 5, 6);
    // Scribble over the hex, as an edit leaves it to be redrawn.
    f.s.screen.FillBox(k.x - 15, k.y + 15, k.x + 15, k.y + 38, 13);
    RedrawHexAt(f.s, 5, 6, 1, 1);
    const auto got = f.Screen();
    for (std::size_t i = 0; i < got.size(); ++i) {
        ASSERT_EQ(got[i], expected[i]) << "at " << static_cast<int>(i % 640) - k.x << "," << static_cast<int>(i / 640) - k.y;
    }

    // Without the icon pass, only the redrawn hex has its icons.
    DrawWindowAt(f.s, 1, 1);
    RedrawHexAt(f.s, 5, 6, 1, 1);
    const ImageBlock& town = IconImage(9);
    for (int r = 0; r < BlockHeight(town); ++r) {
        for (int c = 0; c < BlockWidth(town); ++c) {
            ASSERT_EQ(f.s.screen.At(k.x - 10 + c, k.y + 23 + r), BlockPixel(town, c, r));
        }
    }
}

// On one side: the river first, the road over it, the crossing's dots over
// both; the same whether the whole window or the hex alone is drawn.
TEST(DrawMapWindow, RiversThenRoadsThenMarks) {
    struct Pixel {
        int dx, dy, colour;
    };
    // Along row y+25 across the E side: the road reaches x+21, the major
    // river covers x+19..x+23, the crossing dots sit at odd offsets from x+14.
    constexpr Pixel kPixels[] = {
        {16, 25, 6}, {17, 25, 15}, {18, 25, 6}, {19, 25, 15}, {20, 25, 6},
        {21, 25, 15}, {22, 25, 1}, {23, 25, 15}, {24, 25, 9},
    };
    MapFixture f;
    f.Map(5, 6).Terrain = kOpenSea;
    f.Map(5, 6).MajorRivers = 2;
    f.Map(5, 6).Roads = 2;
    f.Map(5, 6).Crossings = 2;
    f.WriteFiles();
    DrawWindowAt(f.s, 1, 1);
    const Corner k = CornerOf(f.s, 5, 6);
    for (const bool alone : {false, true}) {
        SCOPED_TRACE(alone ? "hex redrawn alone" : "whole window");
        if (alone) RedrawHexAt(f.s, 5, 6, 1, 1);
        for (const Pixel& p : kPixels) {
            EXPECT_EQ(f.s.screen.At(k.x + p.dx, k.y + p.dy), p.colour) << p.dx << "," << p.dy;
        }
    }
}

// A river band covers the outline between two hexes; every fill is done
// before any river, so neither hex's tile runs into the other through it.
TEST(DrawMapWindow, FillsAreDoneWhileTheOutlinesAreWhole) {
    MapFixture f;
    for (auto& m : f.map) m.Terrain = kHills;
    f.Map(5, 6).Terrain = kForest;
    f.Map(6, 6).Terrain = kDesert;
    f.Map(5, 6).MajorRivers = 2;   // E
    f.Map(6, 6).MajorRivers = 16;  // W
    f.Map(6, 5).MinorRivers = 8;   // SW, the side above the two
    f.Map(5, 6).MinorRivers = 1;   // NE
    f.WriteFiles();
    DrawWindowAt(f.s, 1, 1);
    for (const auto& [c, tile] : std::vector<std::pair<int, int>>{{5, kForest}, {6, kDesert}}) {
        SCOPED_TRACE(c);
        const Corner k = CornerOf(f.s, c, 6);
        for (int dy = 16; dy <= 37; ++dy) {
            for (int dx = -15; dx <= 15; ++dx) {
                ASSERT_EQ(f.s.screen.At(k.x + dx, k.y + dy),
                          TileColour(f.s.TerrainTiles[static_cast<std::size_t>(tile)], k.x + dx, k.y + dy))
                    << dx << "," << dy;
            }
        }
    }
}

TEST(RedrawHex, OutsideTheWindowDrawsNothing) {
    MapFixture f;
    f.WriteFiles();
    DrawWindowAt(f.s, 5, 5);
    const auto before = f.Screen();
    for (const auto& [c, r] : std::vector<std::pair<int, int>>{{4, 6}, {19, 6}, {6, 4}, {6, 16}, {0, 0}, {45, 5}}) {
        RedrawHexAt(f.s, c, r, 5, 5);
    }
    EXPECT_EQ(f.Screen(), before);
}

// The drawing of one hex depends only on its top corner, so a whole-map
// picture can be drawn on a surface larger than the screen.
TEST(HexDrawing, WorksOnALargerSurface) {
    const auto drawAt = [](MapState& s, int x, int y) {
        DrawHexOutline(s.screen, x, y);
        FillHexTerrain(s.screen, kOpenSea, 0, 0, x, y);
        MapRecord m{};
        m.MajorRivers = 1 | 8;
        m.MinorRivers = 4;
        m.Roads = 2 | 32;
        m.Crossings = 16;
        HexRecord h{};
        h.Bridges = 2;
        h.Size = 4;
        h.Alliance = kNeutrals;
        h.Docks = 1;
        h.DarkArmy = 1;
        DrawRivers(s.screen, m, x, y, SideRule::AllSides);
        DrawRoads(s.screen, m, x, y);
        DrawSideMarks(s.screen, m, h, x, y, SideRule::AllSides);
        PlaceHexRecordIcons(s.screen, h, x, y);
    };
    MapFixture small;
    drawAt(small.s, 300, 200);
    MapFixture large;
    large.s.screen = Surface(1800, 1400);
    large.s.screen.EnterGraphicsScreen();
    large.s.screen.SetForegroundColour(11);
    drawAt(large.s, 1500, 1200);
    int marked = 0;
    for (int dy = -10; dy <= 64; ++dy) {
        for (int dx = -32; dx <= 32; ++dx) {
            ASSERT_EQ(large.s.screen.At(1500 + dx, 1200 + dy), small.s.screen.At(300 + dx, 200 + dy)) << dx << "," << dy;
            marked += small.s.screen.At(300 + dx, 200 + dy) != 0;
        }
    }
    EXPECT_GT(marked, 1600);
}

// Every window origin of the bundled world draws (the sanitizers watch).
TEST(DrawMapWindow, EveryOriginOfTheBundledWorld) {
    if (!std::filesystem::exists(testing::BundledDataDir() / "Map.Dat")) GTEST_SKIP() << "no bundled world";
    testing::GameDir dir = testing::GameDir::WithBundledWorld();
    ScriptedHost host;
    MapState s(host, dir.Path(), std::cout);
    s.Game = *GameId::FromFileName("1650.000");
    LoadTerrainTiles(s);
    FindRomGlyphs(s.glyphs);
    MakeInvertedGlyphs(s.glyphs);
    s.screen.EnterGraphicsScreen();
    s.screen.SetForegroundColour(11);
    for (int top = 1; top <= 29; ++top) {
        for (int left = 1; left <= 31; ++left) {
            DrawWindowAt(s, left, top);
            DrawMapLabels(s.screen, s.Window);
            DrawIconsAt(s, left, top);
            // The menu bar is never touched.
            for (int x = 0; x < 640; x += 7) ASSERT_EQ(s.screen.At(x, 8), 0);
        }
    }
    s.Game = *GameId::FromFileName("2950.000");
    DrawWindowAt(s, 31, 29);
    for (int c = 31; c <= 44; ++c) RedrawHexAt(s, c, 35, 31, 29);
}

}  // namespace
}  // namespace vh

namespace vh {
namespace {

// A bridge mark reaches into the neighbour across its side: after the bridge
// is removed from both hexes, redrawing the edited hex must not leave the
// neighbour's half of the mark behind.
TEST(RedrawEditedHex, LeavesNoHalfOfARemovedBridge) {
    auto world = [](testing::MapFixture& f, bool bridge) {
        for (auto& m : f.map) m.Terrain = kPlains;
        f.Map(5, 6).MinorRivers = SideBit(Direction::E);
        f.Map(6, 6).MinorRivers = SideBit(Direction::W);
        f.Hex(5, 6).Bridges = bridge ? SideBit(Direction::E) : 0;
        f.Hex(6, 6).Bridges = bridge ? SideBit(Direction::W) : 0;
        f.WriteFiles();
    };
    testing::MapFixture without;
    world(without, false);
    DrawWindowAt(without.s, 1, 1);
    RedrawHexAt(without.s, 5, 6, 1, 1);
    RedrawHexAt(without.s, 6, 6, 1, 1);

    testing::MapFixture edited;
    world(edited, true);
    DrawWindowAt(edited.s, 1, 1);
    const auto withBridge = edited.Screen();
    world(edited, false);  // the editor has cleared the side in both hexes
    RedrawEditedHex(edited.s.screen, ReadWorld(edited.s), MapWindow(1, 1), {6, 6}, SideBit(Direction::W));
    EXPECT_NE(withBridge, edited.Screen());
    EXPECT_EQ(edited.Screen(), without.Screen());
}

}  // namespace
}  // namespace vh
