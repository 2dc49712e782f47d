#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <unistd.h>
#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "map_test_fixture.h"
#include "map_view/map_drawing.h"
#include "map_view/map_icons.h"
#include "map_view/note_signs.h"
#include "records/game_facts.h"
#include "records/game_history.h"
#include "records/hex_grid.h"
#include "surface/png_writer.h"
#include "vh_atlas/atlas.h"

namespace vh {
namespace {

using testing::InsideHex;
using testing::MapFixture;

// A world with every terrain, river, road, crossing, bridge and icon spread
// over the map from a fixed pseudo-random sequence, the sides not kept
// consistent between neighbours: a hex that draws a side it should leave to
// its neighbour (or the other way round) shows up as a difference.
void FillFixtureWorld(MapFixture& f) {
    std::uint32_t seed = 12345;
    const auto next = [&seed](int n) {
        seed = seed * 1103515245u + 12345u;
        return static_cast<int>((seed >> 16) % static_cast<std::uint32_t>(n));
    };
    for (int row = 1; row <= kMapRows; ++row) {
        for (int column = 1; column <= kMapColumns; ++column) {
            MapRecord& m = f.Map(column, row);
            m.Terrain = static_cast<std::int16_t>(next(8));
            m.Coast = static_cast<std::int16_t>(next(4) == 0 ? 1 : 0);
            m.MajorRivers = static_cast<std::int16_t>(next(3) == 0 ? next(64) : 0);
            m.MinorRivers = static_cast<std::int16_t>(next(3) == 0 ? next(64) : 0);
            m.Roads = static_cast<std::int16_t>(next(3) == 0 ? next(64) : 0);
            m.Crossings = static_cast<std::int16_t>(next(4) == 0 ? next(64) : 0);
            HexRecord& h = f.Hex(column, row);
            h.Bridges = static_cast<std::int16_t>(next(4) == 0 ? next(64) : 0);
            if (next(3) == 0) {
                h.Size = static_cast<std::int16_t>(next(6));
                h.Defenses = static_cast<std::int16_t>(next(6));
                h.Docks = static_cast<std::int16_t>(next(3));
                h.Alliance = static_cast<std::int16_t>(next(4));
                h.Capital = static_cast<std::int16_t>(next(2));
                h.Hidden = static_cast<std::int16_t>(next(2));
            }
            h.FreeArmy = static_cast<std::int16_t>(next(6) == 0);
            h.DarkArmy = static_cast<std::int16_t>(next(6) == 0);
            h.NeutralArmy = static_cast<std::int16_t>(next(6) == 0);
        }
    }
    f.WriteFiles();
}

World WorldOf(const MapFixture& f) { return World::FromRecords(f.map, f.hexes); }

// The window as the main loop draws it, icons shown.
void DrawWindow(MapFixture& f, int left, int top) {
    f.s.screen = Surface();
    f.s.screen.EnterGraphicsScreen();
    f.s.screen.SetForegroundColour(11);
    DrawWindowAt(f.s, left, top);
    DrawMapLabels(f.s.screen, f.s.Window);
    DrawIconsAt(f.s, left, top);
}

// Counts the pixels inside the hexes of window cells [wc1..wc2] x [wr1..wr2]
// that differ between the window on `window` and the same hexes of `atlas`.
int DifferingHexPixels(const Surface& window, int left, int top, const Surface& atlas, const AtlasLayout& layout,
                       int wc1, int wc2, int wr1, int wr2, std::string& where) {
    int differing = 0;
    for (int wr = wr1; wr <= wr2; ++wr) {
        for (int wc = wc1; wc <= wc2; ++wc) {
            const int column = left + wc - 1;
            const int row = top + wr - 1;
            const auto [wx, wy] = MapWindow(left, top).TopCorner({column, row});
            const int ax = layout.HexX(column, row);
            const int ay = layout.HexY(row);
            for (int dy = 0; dy < 54; ++dy) {
                for (int dx = -21; dx <= 21; ++dx) {
                    if (!InsideHex(dx, dy)) continue;
                    if (window.At(wx + dx, wy + dy) != atlas.At(ax + dx, ay + dy)) {
                        if (differing++ == 0) {
                            where = "hex " + HexNumberText(column, row) + " at " + std::to_string(dx) + "," +
                                    std::to_string(dy);
                        }
                    }
                }
            }
        }
    }
    return differing;
}

// An atlas of exactly the window's 14 x 11 hexes follows the same side rules
// as the window, so every one of its hexes is the window's, pixel for pixel.
TEST(Atlas, RegionOfTheWindowMatchesTheWindowInEveryHex) {
    MapFixture f;
    FillFixtureWorld(f);
    const World world = WorldOf(f);
    struct Origin {
        int left, top;
    };
    for (const Origin o : {Origin{1, 1}, Origin{31, 29}, Origin{14, 12}, Origin{2, 3}, Origin{7, 20}}) {
        SCOPED_TRACE(::testing::Message() << "origin " << o.left << "," << o.top);
        DrawWindow(f, o.left, o.top);
        const Surface window = f.s.screen;
        const AtlasLayout layout(AtlasRegion{o.left, o.top, o.left + 13, o.top + 10});
        DrawAtlas(f.s.screen, layout, world, AtlasIcons::Shown);
        std::string where;
        EXPECT_EQ(DifferingHexPixels(window, o.left, o.top, f.s.screen, layout, 1, 14, 1, 11, where), 0) << where;
    }
}

// In the whole map, the hexes well inside a window are the window's. The
// window's first column and first and last rows draw the sides that their
// missing neighbours would, and the fixture's sides disagree between
// neighbours, so the hexes on those edges and the ones touching them, even at
// a corner, are left out.
// The terrain patterns are anchored to the surface, so the windows compared
// start on the atlas's first row and 4 columns apart (42 x 4 = 21 x 8).
TEST(Atlas, WholeMapMatchesTheWindowInsideEachWindow) {
    MapFixture f;
    FillFixtureWorld(f);
    const World world = WorldOf(f);
    struct Case {
        AtlasRegion region;
        int left, top;
    };
    const Case cases[] = {
        {AtlasRegion{}, 1, 1},
        {AtlasRegion{}, 17, 1},
        {AtlasRegion{}, 29, 1},
        {AtlasRegion{1, 12, 44, 39}, 13, 12},
        {AtlasRegion{1, 29, 44, 39}, 29, 29},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "window " << c.left << "," << c.top);
        DrawWindow(f, c.left, c.top);
        const Surface window = f.s.screen;
        const AtlasLayout layout(c.region);
        DrawAtlas(f.s.screen, layout, world, AtlasIcons::Shown);
        std::string where;
        EXPECT_EQ(DifferingHexPixels(window, c.left, c.top, f.s.screen, layout, 3, 13, 3, 9, where), 0) << where;
    }
}

// A region of one hex draws all six sides of it, as the window does when it
// redraws a single hex after an edit. The window origin is chosen so that the
// hex falls on the same terrain pattern phase (window row 1, column 5).
TEST(Atlas, OneHexRegionIsTheWindowsRedrawOfThatHex) {
    MapFixture f;
    FillFixtureWorld(f);
    const World world = WorldOf(f);
    for (int row = 1; row <= 29; row += 2) {
        for (int column = 5; column <= 35; column += 3) {
            SCOPED_TRACE(::testing::Message() << "hex " << HexNumberText(column, row));
            f.s.screen = Surface();
            f.s.screen.EnterGraphicsScreen();
            f.s.screen.SetForegroundColour(11);
            RedrawHexAt(f.s, column, row, column - 4, row);
            const Surface window = f.s.screen;
            const AtlasLayout layout(AtlasRegion{column, row, column, row});
            DrawAtlas(f.s.screen, layout, world, AtlasIcons::Shown);
            std::string where;
            ASSERT_EQ(DifferingHexPixels(window, column - 4, row, f.s.screen, layout, 5, 5, 1, 1, where), 0) << where;
        }
    }
}

// Without icons the hexes are the window's before DrawMapIcons, and at least
// one hex of the fixture does carry an icon.
TEST(Atlas, NoIconsIsTheWindowWithoutItsIcons) {
    MapFixture f;
    FillFixtureWorld(f);
    f.s.screen.EnterGraphicsScreen();
    DrawWindowAt(f.s, 5, 9);
    const Surface window = f.s.screen;
    const AtlasLayout layout(AtlasRegion{5, 9, 18, 19});
    DrawAtlas(f.s.screen, layout, WorldOf(f), AtlasIcons::Hidden);
    std::string where;
    EXPECT_EQ(DifferingHexPixels(window, 5, 9, f.s.screen, layout, 1, 14, 1, 11, where), 0) << where;
    DrawAtlas(f.s.screen, layout, WorldOf(f), AtlasIcons::Shown);
    EXPECT_GT(DifferingHexPixels(window, 5, 9, f.s.screen, layout, 1, 14, 1, 11, where), 0);
}

// Both numbers of every column and row are the window's digit glyphs, on all
// four sides, and every hex lies inside the picture.
TEST(Atlas, NumbersOnAllFourSides) {
    MapFixture f;
    const World world = WorldOf(f);  // all open sea
    const AtlasLayout layout(AtlasRegion{9, 4, 30, 22});
    DrawAtlas(f.s.screen, layout, world, AtlasIcons::Shown);
    const Surface& g = f.s.screen;
    const auto showsNumber = [&g](int n, int x, int y) {
        const int digits[2] = {n / 10, n % 10};
        for (int i = 0; i < 2; ++i) {
            const ImageBlock& glyph = DigitGlyph(digits[i]);
            for (int gy = 0; gy < 16; ++gy) {
                for (int gx = 0; gx < 8; ++gx) {
                    if (g.At(x + 8 * i + gx, y + gy) != testing::BlockPixel(glyph, gx, gy)) return false;
                }
            }
        }
        return true;
    };
    for (int column = 9; column <= 30; ++column) {
        SCOPED_TRACE(::testing::Message() << "column " << column);
        const int x = layout.FrameLeft() + 27 + 42 * (column - 9);
        EXPECT_TRUE(showsNumber(column, x, layout.FrameTop() - 16));
        EXPECT_TRUE(showsNumber(column, x, layout.FrameBottom() + 1));
    }
    for (int row = 4; row <= 22; ++row) {
        SCOPED_TRACE(::testing::Message() << "row " << row);
        const int y = layout.HexY(row) + 19;
        EXPECT_TRUE(showsNumber(row, layout.FrameLeft() - 23, y));
        EXPECT_TRUE(showsNumber(row, layout.FrameRight() + 7, y));
    }
    // A number off by one is told apart.
    EXPECT_FALSE(showsNumber(10, layout.FrameLeft() + 27, layout.FrameTop() - 16));
    // Every hex is open sea, filled inside its outline.
    for (int row = 4; row <= 22; ++row) {
        for (int column = 9; column <= 30; ++column) {
            EXPECT_EQ(g.At(layout.HexX(column, row), layout.HexY(row) + 27), 9);
        }
    }
}

TEST(Atlas, WholeMapSizeHoldsEveryHexAndNumber) {
    const AtlasLayout layout;
    EXPECT_EQ(layout.Columns(), 44);
    EXPECT_EQ(layout.Rows(), 39);
    // The right corner of an even row's last hex is the frame; the numbers
    // beside it and below the bottom corners fit on the picture.
    EXPECT_EQ(layout.HexX(44, 2) + 21, layout.FrameRight());
    EXPECT_EQ(layout.HexX(1, 1) - 21, layout.FrameLeft());
    EXPECT_EQ(layout.HexY(39) + 54, layout.FrameBottom());
    EXPECT_LE(layout.FrameRight() + 7 + 16, layout.Width());
    EXPECT_LE(layout.FrameBottom() + 1 + 16, layout.Height());
    EXPECT_GE(layout.FrameLeft() - 23, 0);
}

struct RegionCase {
    const char* text;
    bool valid;
    AtlasRegion region;
};
const RegionCase kRegions[] = {
    {"0101-4439", true, {1, 1, 44, 39}},
    {"4439-0101", true, {1, 1, 44, 39}},
    {"1020-0512", true, {5, 12, 10, 20}},
    {"0539-1001", true, {5, 1, 10, 39}},
    {"2020-2020", true, {20, 20, 20, 20}},
    {"0101", false, {}},
    {"0101-", false, {}},
    {"0001-1010", false, {}},
    {"4501-0101", false, {}},
    {"0140-0101", false, {}},
    {"0100-0101", false, {}},
    {"01a1-0202", false, {}},
    {"0101-02022", false, {}},
    {"101-0202", false, {}},
    {"0101 0202", false, {}},
    {"", false, {}},
};

TEST(Atlas, ParseRegionTakesTwoCornersInEitherOrder) {
    for (const RegionCase& c : kRegions) {
        SCOPED_TRACE(c.text);
        std::string error;
        const auto region = ParseRegion(c.text, error);
        ASSERT_EQ(region.has_value(), c.valid);
        if (c.valid) {
            EXPECT_EQ(*region, c.region);
        } else {
            EXPECT_FALSE(error.empty());
        }
    }
}

TEST(Atlas, ParseScaleFromOneToEight) {
    struct ScaleCase {
        const char* text;
        int expected;  // 0: refused
    };
    for (const ScaleCase c : {ScaleCase{"1", 1}, ScaleCase{"8", 8}, ScaleCase{"3", 3}, ScaleCase{"0", 0},
                              ScaleCase{"9", 0}, ScaleCase{"-2", 0}, ScaleCase{"2x", 0}, ScaleCase{"", 0},
                              ScaleCase{" 2", 0}, ScaleCase{"99999999999", 0}}) {
        SCOPED_TRACE(c.text);
        std::string error;
        const auto scale = ParseScale(c.text, error);
        EXPECT_EQ(scale.value_or(0), c.expected);
        EXPECT_EQ(error.empty(), c.expected != 0);
    }
}

// The ring covers the outline and the pixels just inside it, and nothing of
// the other hexes; hexes off the region are passed over.
TEST(Atlas, OutlinedHexesGetARingAndNothingElseChanges) {
    MapFixture f;
    FillFixtureWorld(f);
    const AtlasLayout layout(AtlasRegion{3, 3, 12, 10});
    DrawAtlas(f.s.screen, layout, WorldOf(f), AtlasIcons::Shown);
    const Surface before = f.s.screen;
    const int hexes[] = {HexNumber(5, 6), HexNumber(3, 3), HexNumber(40, 30), 0};
    OutlineAtlasHexes(f.s.screen, layout, hexes, kMarkColour);
    const Surface& after = f.s.screen;
    for (const int hex : {HexNumber(5, 6), HexNumber(3, 3)}) {
        const int x = layout.HexX(HexNumberColumn(hex), HexNumberRow(hex));
        const int y = layout.HexY(HexNumberRow(hex));
        EXPECT_EQ(after.At(x, y), Index(kMarkColour));           // top corner of the outline
        EXPECT_EQ(after.At(x - 21, y + 26), Index(kMarkColour));  // west side
        EXPECT_EQ(after.At(x - 18, y + 26), Index(kMarkColour));  // three pixels in
        EXPECT_EQ(after.At(x, y + 50), Index(kMarkColour));       // above the bottom corner
        EXPECT_EQ(after.At(x, y + 27), before.At(x, y + 27));  // the middle is left
    }
    // Pixels away from the two marked hexes are as they were.
    const int mx = layout.HexX(9, 8);
    const int my = layout.HexY(8);
    for (int dy = -5; dy < 60; ++dy) {
        for (int dx = -25; dx <= 25; ++dx) ASSERT_EQ(after.At(mx + dx, my + dy), before.At(mx + dx, my + dy));
    }
}

TEST(Atlas, ScaledPixelsRepeatEachPixel) {
    Surface g(3, 2);
    g.EnterGraphicsScreen();
    g.SetPixel(0, 0, 1);
    g.SetPixel(2, 0, 2);
    g.SetPixel(1, 1, 15);
    const std::vector<std::uint8_t> expected = {
        1, 1, 0, 0, 2, 2,  //
        1, 1, 0, 0, 2, 2,  //
        0, 0, 15, 15, 0, 0,  //
        0, 0, 15, 15, 0, 0,
    };
    EXPECT_EQ(ScaledPixels(g, 2), expected);
    const std::vector<std::uint8_t> same = {1, 0, 2, 0, 15, 0};
    EXPECT_EQ(ScaledPixels(g, 1), same);
}

TEST(Atlas, PictureIsWrittenWholeAndAlone) {
    testing::GameDir dir;
    Surface g(20, 10);
    g.EnterGraphicsScreen();
    g.FillBox(2, 3, 5, 7, 13);
    dir.Write("old.png", {1, 2, 3});
    std::string error;
    ASSERT_TRUE(WriteAtlasPicture(dir / "old.png", g, 3, error)) << error;
    EXPECT_EQ(dir.Listing(), std::vector<std::string>{"old.png"});
    const auto png = ReadPng(dir / "old.png");
    ASSERT_TRUE(png);
    ASSERT_EQ(png->width, 60);
    ASSERT_EQ(png->height, 30);
    for (int y = 0; y < 30; ++y) {
        for (int x = 0; x < 60; ++x) ASSERT_EQ(png->IndexAt(x, y), g.At(x / 3, y / 3)) << x << "," << y;
    }
    // A directory of that name, or no such directory: refused, nothing left.
    std::filesystem::create_directory(dir / "pic.png");
    EXPECT_FALSE(WriteAtlasPicture(dir / "pic.png", g, 1, error));
    EXPECT_FALSE(WriteAtlasPicture(dir / "missing" / "a.png", g, 1, error));
    EXPECT_FALSE(error.empty());
    EXPECT_EQ(dir.Listing(), (std::vector<std::string>{"old.png", "pic.png"}));
}

TEST(Atlas, ReadAtlasWorldRefusesMissingAndShortFiles) {
    MapFixture f;
    FillFixtureWorld(f);
    std::string error;
    const auto world = ReadAtlasWorld(f.dir / "2950.000", error);
    ASSERT_TRUE(world) << error;
    EXPECT_EQ(world->MapRecords(), f.map);
    EXPECT_EQ(world->HexRecords(), f.hexes);

    EXPECT_FALSE(ReadAtlasWorld(f.dir / "2950.004", error));
    EXPECT_NE(error.find("2950.004"), std::string::npos) << error;

    auto bytes = f.dir.Bytes("2950.000");
    bytes.pop_back();
    f.dir.Write("2950.001", bytes);
    EXPECT_FALSE(ReadAtlasWorld(f.dir / "2950.001", error));
    EXPECT_NE(error.find("damaged"), std::string::npos) << error;

    // The folder of kept versions is no game.
    const GameHistory history(f.dir.Path(), "2950.000");
    ASSERT_EQ(history.KeepGameFile(0).outcome, GameHistory::KeepOutcome::Kept);
    for (const char* folder : {"history", "history/2950.000"}) {
        error.clear();
        EXPECT_FALSE(ReadAtlasWorld(f.dir / folder, error)) << folder;
        EXPECT_NE(error.find("history"), std::string::npos) << error;
    }

    auto map = f.dir.Bytes("Map.Dat");
    map.resize(map.size() - 14);
    f.dir.Write("Map.Dat", map);
    EXPECT_FALSE(ReadAtlasWorld(f.dir / "2950.000", error));
    EXPECT_NE(error.find("Map.Dat"), std::string::npos) << error;
}

// Only the 1,716 records are read: a longer file is drawn as the shorter one,
// one beyond any sensible length (a sparse 64 GB file) is refused with a
// message; and the message names the file that is missing.
TEST(Atlas, ReadAtlasWorldReadsOnlyTheRecordsAndNamesWhatIsMissing) {
    MapFixture f;
    FillFixtureWorld(f);
    std::string error;
    auto longer = f.dir.Bytes("2950.000");
    longer.resize(longer.size() + 1000, 0xAB);
    f.dir.Write("2950.002", longer);
    const auto world = ReadAtlasWorld(f.dir / "2950.002", error);
    ASSERT_TRUE(world) << error;
    EXPECT_EQ(world->HexRecords(), f.hexes);

    const auto sparse = f.dir / "2950.003";
    f.dir.Write("2950.003", f.dir.Bytes("2950.000"));
    ASSERT_EQ(::truncate(sparse.c_str(), std::int64_t{64} << 30), 0);
    EXPECT_FALSE(ReadAtlasWorld(sparse, error));
    EXPECT_NE(error.find("2950.003: 68719476736 bytes"), std::string::npos) << error;

    EXPECT_FALSE(ReadAtlasWorld("/nonexist/2950.000", error));
    EXPECT_EQ(error, "/nonexist/2950.000: no such file");
}

// Runs of the built program: its status, and what it leaves in the directory.
std::filesystem::path AtlasProgram() { return testing::BuiltProgram("vh-atlas"); }

int RunAtlas(const testing::GameDir& dir, const std::string& arguments) {
    return testing::RunBuiltProgram(dir, "vh-atlas", arguments).status;
}

TEST(AtlasProgram, WritesThePictureOrRefusesWithoutWritingAnything) {
    if (!std::filesystem::exists(AtlasProgram())) GTEST_SKIP() << "vh-atlas is not built";
    MapFixture f;
    FillFixtureWorld(f);
    const std::vector<std::string> files = f.dir.Listing();

    struct Refusal {
        const char* arguments;
        int status;
    };
    for (const Refusal& r : {
             Refusal{"", 2},
             Refusal{"2950.000", 2},
             Refusal{"2950.000 a.png b.png", 2},
             Refusal{"--bogus 2950.000 a.png", 2},
             Refusal{"--region 0101-4540 2950.000 a.png", 2},
             Refusal{"--region 2950.000 a.png", 2},
             Refusal{"--scale 0 2950.000 a.png", 2},
             Refusal{"--scale", 2},
             Refusal{"2950.000 1650.000", 2},
             Refusal{"2950.000 a.PNG.txt", 2},
             Refusal{"2950.009 a.png", 1},
             Refusal{"2950.000 nowhere/a.png", 1},
         }) {
        SCOPED_TRACE(r.arguments);
        EXPECT_EQ(RunAtlas(f.dir, r.arguments), r.status);
        EXPECT_EQ(f.dir.Listing(), files);
    }

    EXPECT_EQ(RunAtlas(f.dir, "--help"), 0);
    ASSERT_EQ(RunAtlas(f.dir, "--region 0312-0501 --scale=2 --no-icons 2950.000 part.png"), 0);
    auto withPicture = files;
    withPicture.push_back("part.png");
    std::sort(withPicture.begin(), withPicture.end());
    EXPECT_EQ(f.dir.Listing(), withPicture);

    // The picture is the library's drawing of that region, doubled.
    const auto png = ReadPng(f.dir / "part.png");
    ASSERT_TRUE(png);
    const AtlasLayout layout(AtlasRegion{3, 1, 5, 12});
    DrawAtlas(f.s.screen, layout, WorldOf(f), AtlasIcons::Hidden);
    ASSERT_EQ(png->width, 2 * layout.Width());
    ASSERT_EQ(png->height, 2 * layout.Height());
    for (int y = 0; y < png->height; ++y) {
        for (int x = 0; x < png->width; ++x) ASSERT_EQ(png->IndexAt(x, y), f.s.screen.At(x / 2, y / 2));
    }

    // A sparse 64 GB game file: status 1, nothing written.
    f.dir.Write("2950.005", f.dir.Bytes("2950.000"));
    ASSERT_EQ(::truncate((f.dir / "2950.005").c_str(), std::int64_t{64} << 30), 0);
    EXPECT_EQ(RunAtlas(f.dir, "2950.005 huge.png"), 1);
    std::filesystem::remove(f.dir / "2950.005");
    EXPECT_EQ(f.dir.Listing(), withPicture);

    // A short game file is damaged: refused, nothing written.
    auto bytes = f.dir.Bytes("2950.000");
    bytes.resize(bytes.size() / 2);
    f.dir.Write("2950.000", bytes);
    EXPECT_EQ(RunAtlas(f.dir, "2950.000 whole.png"), 1);
    EXPECT_EQ(f.dir.Listing(), withPicture);
}

// --age patterns each hex of a row by its band, from the stamps kept in the
// directory's database: nothing over a hex of this turn, and over the others
// patterns of one colour each, denser as the facts grow older.
TEST(AtlasProgram, AgePatternsEachHexByItsOldestStampedGroup) {
    if (!std::filesystem::exists(AtlasProgram())) GTEST_SKIP() << "vh-atlas is not built";
    MapFixture f;
    FillFixtureWorld(f);
    const GameFacts facts(f.dir.Path(), "2950.000");
    ASSERT_TRUE(facts.SetTurn(10).Written());
    // 0101 this turn; 0201 a group of turn 9 beside one of 10; 0301 turn 7;
    // 0401 an army of turn 4 beside bridges of this turn; 0501 nothing.
    const std::vector<FactStamp> stamps{{RecordNumber(1, 1), FactGroup::Centre, 10, ""},
                                        {RecordNumber(2, 1), FactGroup::Centre, 10, ""},
                                        {RecordNumber(2, 1), FactGroup::DarkArmy, 9, "Ostmark"},
                                        {RecordNumber(3, 1), FactGroup::Bridges, 7, ""},
                                        {RecordNumber(4, 1), FactGroup::FreeArmy, 4, ""},
                                        {RecordNumber(4, 1), FactGroup::Bridges, 10, ""}};
    ASSERT_TRUE(facts
                    .Replace({{RecordNumber(1, 1), RecordNumber(2, 1), RecordNumber(3, 1), RecordNumber(4, 1)},
                              stamps, std::nullopt})
                    .Written());
    ASSERT_EQ(RunAtlas(f.dir, "--region 0101-0501 2950.000 plain.png"), 0);
    ASSERT_EQ(RunAtlas(f.dir, "--age --region 0101-0501 2950.000 age.png"), 0);
    const auto plain = ReadPng(f.dir / "plain.png");
    const auto aged = ReadPng(f.dir / "age.png");
    ASSERT_TRUE(plain && aged);
    ASSERT_EQ(plain->width, aged->width);
    ASSERT_EQ(plain->height, aged->height);

    const AtlasLayout layout(AtlasRegion{1, 1, 5, 1});
    struct Expected {
        int column;
        std::optional<Colour> colour;  // the only colour of the changed pixels; none changed when nothing
    };
    const Expected expected[] = {{1, std::nullopt}, {2, Colour::Yellow}, {3, Colour::LightRed}, {4, Colour::Red},
                                 {5, Colour::White}};
    // The column of the hex whose inside each pixel is, 0 outside them all.
    std::vector<int> owner(static_cast<std::size_t>(plain->width) * plain->height, 0);
    for (const Expected& e : expected) {
        const int left = layout.HexX(e.column, 1) - 21, top = layout.HexY(1);
        for (int y = 0; y < HexMask().Rows(); ++y) {
            for (int x = 0; x < HexMask().Width(); ++x) {
                if (HexMask().At(x, y) != 0) owner[static_cast<std::size_t>(top + y) * plain->width + left + x] = e.column;
            }
        }
    }
    std::vector<int> changedIn(6, 0);  // by column
    int changedOutside = 0;
    for (int y = 0; y < plain->height; ++y) {
        for (int x = 0; x < plain->width; ++x) {
            if (plain->IndexAt(x, y) == aged->IndexAt(x, y)) continue;
            const int column = owner[static_cast<std::size_t>(y) * plain->width + x];
            if (column == 0) {
                ++changedOutside;
                continue;
            }
            ++changedIn[static_cast<std::size_t>(column)];
            const auto& colour = expected[column - 1].colour;
            ASSERT_TRUE(colour) << "a pixel of the hex of this turn changed at " << x << "," << y;
            ASSERT_EQ(aged->IndexAt(x, y), Index(*colour)) << "column " << column << " at " << x << "," << y;
        }
    }
    EXPECT_EQ(changedOutside, 0) << "only the insides of the hexes are patterned";
    EXPECT_EQ(changedIn[1], 0);
    EXPECT_GT(changedIn[5], 20) << "never stamped is patterned too";
    EXPECT_GT(changedIn[2], changedIn[5]);
    EXPECT_GT(changedIn[3], changedIn[2]);
    EXPECT_GT(changedIn[4], changedIn[3]);

    // A database that cannot be read stops the picture rather than drawing
    // every hex as never stamped.
    f.dir.Write("varnholt.db", std::vector<std::uint8_t>(4096, 'x'));
    EXPECT_EQ(RunAtlas(f.dir, "--age 2950.000 broken.png"), 1);
    EXPECT_FALSE(f.dir.Has("broken.png"));
}

}  // namespace
}  // namespace vh

namespace vh {
namespace {

// The signs of the notes go into the four corners of their hexes, the marks
// in order and then the text's sign, and change no other pixel; --shared-notes
// leaves out the private ones.
TEST(AtlasNotes, SignsInTheCornersOfNotedHexesAndNowhereElse) {
    MapFixture f;
    FillFixtureWorld(f);
    const AtlasLayout layout(AtlasRegion{3, 3, 12, 10});
    DrawAtlas(f.s.screen, layout, WorldOf(f), AtlasIcons::Shown);
    const Surface before = f.s.screen;
    const int privateHex = RecordNumber(5, 6), sharedHex = RecordNumber(8, 8), offRegion = RecordNumber(30, 30);
    const std::vector<HexNote> notes = {
        {privateHex, "walls down", "flag,banner", 3, false, ""},
        {sharedHex, "", "skull,eye,star,ring", 3, true, ""},
        {offRegion, "far away", "", 3, true, ""},
    };
    // Corner offsets from a hex's top corner, in the order they are filled.
    constexpr int kCorners[4][2] = {{-11, 8}, {5, 8}, {-11, 39}, {5, 39}};
    const auto signAt = [&](const Surface& g, int recordNumber, int corner, const ImageBlock& sign) {
        const Hex hex = Hex::FromRecordNumber(recordNumber);
        const int x = layout.HexX(hex.column, hex.row) + kCorners[corner][0];
        const int y = layout.HexY(hex.row) + kCorners[corner][1];
        for (int dy = 0; dy < kNoteSignSize; ++dy) {
            for (int dx = 0; dx < kNoteSignSize; ++dx) {
                if (g.At(x + dx, y + dy) != sign.At(dx, dy)) return false;
            }
        }
        return true;
    };
    struct Case {
        AtlasNotes which;
        bool privateShown;
    };
    for (const Case c : {Case{AtlasNotes::All, true}, Case{AtlasNotes::Shared, false}}) {
        SCOPED_TRACE(c.privateShown ? "all" : "shared");
        Surface g = before;
        DrawAtlasNoteSigns(g, layout, notes, c.which);
        EXPECT_EQ(signAt(g, privateHex, 0, MarkSign("flag")), c.privateShown);
        EXPECT_EQ(signAt(g, privateHex, 1, MarkSign("banner")), c.privateShown);
        EXPECT_EQ(signAt(g, privateHex, 2, NoteTextSign()), c.privateShown);
        EXPECT_TRUE(signAt(g, sharedHex, 0, MarkSign("skull")));
        EXPECT_TRUE(signAt(g, sharedHex, 3, MarkSign("ring")));
        // Every pixel that changed lies in a corner block of a shown note.
        int changed = 0;
        for (int y = 0; y < g.Height(); ++y) {
            for (int x = 0; x < g.Width(); ++x) {
                if (g.At(x, y) == before.At(x, y)) continue;
                ++changed;
                bool inCorner = false;
                for (const int hex : {privateHex, sharedHex}) {
                    const Hex h = Hex::FromRecordNumber(hex);
                    for (const auto& corner : kCorners) {
                        const int cx = layout.HexX(h.column, h.row) + corner[0], cy = layout.HexY(h.row) + corner[1];
                        inCorner = inCorner || (x >= cx && x < cx + kNoteSignSize && y >= cy && y < cy + kNoteSignSize);
                    }
                }
                ASSERT_TRUE(inCorner) << x << "," << y;
            }
        }
        EXPECT_GT(changed, 0);
    }
    Surface none = before;
    DrawAtlasNoteSigns(none, layout, notes, AtlasNotes::None);
    EXPECT_TRUE(std::ranges::equal(none.Pixels(), before.Pixels()));
}

TEST(AtlasNotes, EveryMarkHasASignOfItsOwn) {
    std::vector<const ImageBlock*> signs = {&NoteTextSign(), &MarkSign("no such mark")};
    for (const HexMark m : kHexMarks) signs.push_back(&MarkSign(HexMarkName(m)));
    for (std::size_t i = 0; i < signs.size(); ++i) {
        EXPECT_EQ(signs[i]->Width(), kNoteSignSize);
        for (std::size_t j = i + 1; j < signs.size(); ++j) EXPECT_FALSE(*signs[i] == *signs[j]) << i << " and " << j;
    }
}

// Without --notes the picture is what it always was, notes or none.
TEST(AtlasProgram, NotesOnlyWhenAskedFor) {
    if (!std::filesystem::exists(AtlasProgram())) GTEST_SKIP() << "vh-atlas is not built";
    MapFixture f;
    FillFixtureWorld(f);
    ASSERT_EQ(RunAtlas(f.dir, "--region 0303-0808 2950.000 plain.png"), 0);
    const GameFacts facts(f.dir.Path(), "2950.000");
    const int hex = RecordNumber(5, 6);
    ASSERT_TRUE(facts.Replace({{hex}, std::nullopt, std::vector<HexNote>{{hex, "x", "flag", 1, false, ""}}}).Written());
    ASSERT_EQ(RunAtlas(f.dir, "--region 0303-0808 2950.000 still.png"), 0);
    ASSERT_EQ(RunAtlas(f.dir, "--region 0303-0808 --shared-notes 2950.000 shared.png"), 0);
    ASSERT_EQ(RunAtlas(f.dir, "--region 0303-0808 --notes 2950.000 notes.png"), 0);
    EXPECT_EQ(f.dir.Bytes("still.png"), f.dir.Bytes("plain.png"));
    EXPECT_EQ(f.dir.Bytes("shared.png"), f.dir.Bytes("plain.png"));  // the note is private
    EXPECT_NE(f.dir.Bytes("notes.png"), f.dir.Bytes("plain.png"));
    EXPECT_EQ(RunAtlas(f.dir, "--notes --shared-notes 2950.000 both.png"), 2);
    f.dir.Write("varnholt.db", std::vector<std::uint8_t>(4096, 0x5A));
    EXPECT_EQ(RunAtlas(f.dir, "--notes 2950.000 blind.png"), 1);
    EXPECT_FALSE(f.dir.Has("both.png") || f.dir.Has("blind.png"));
}

}  // namespace
}  // namespace vh
