// The map drawing as a library: a World built in memory, a Surface and a
// MapWindow, with neither a host nor files.
#include <gtest/gtest.h>

#include <vector>

#include "map_view/map_drawing.h"
#include "map_view/map_icons.h"
#include "map_view/map_window.h"
#include "records/world.h"
#include "surface/surface.h"

namespace vh {
namespace {

// The constructor does the clamping, each axis to its own range, so the rest of the class can rely
// on an origin that keeps the whole window on the map.
TEST(MapWindow, StoredOriginsAreClampedOnce) {
    struct Case {
        int stored, left, top;
    };
    // A window is 14 columns by 11 rows on a map of 44 by 39, so the last origins are 31 (31 + 13
    // = 44) and 29 (29 + 10 = 39). A stored 31 therefore stays as a column but becomes 29 as a
    // row. Zero and negative values become 1, and the extremes of a 16-bit value must not wrap.
    constexpr Case kCases[] = {{0, 1, 1}, {1, 1, 1}, {29, 29, 29}, {31, 31, 29}, {32, 31, 29}, {40, 31, 29},
                               {32767, 31, 29}, {-1, 1, 1}, {-32768, 1, 1}};
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.stored);
        const MapWindow w(c.stored, c.stored);
        EXPECT_EQ(w.LeftColumn(), c.left);
        EXPECT_EQ(w.TopRow(), c.top);
        // Every hex of a clamped window is on the map.
        EXPECT_TRUE((w.Contains(Hex{c.left, c.top}) && Hex{c.left + 13, c.top + 10}.IsOnMap()));
    }
}

TEST(MapWindow, ContainsExactlyItsFourteenByElevenHexes) {
    for (const MapWindow w : {MapWindow(1, 1), MapWindow(12, 7), MapWindow(31, 29)}) {
        const int l = w.LeftColumn(), t = w.TopRow();
        SCOPED_TRACE(::testing::Message() << l << "," << t);
        for (const Hex in : {Hex{l, t}, Hex{l + 13, t}, Hex{l, t + 10}, Hex{l + 13, t + 10}}) {
            EXPECT_TRUE(w.Contains(in)) << in.column << "," << in.row;
        }
        // One step beyond each edge, then the diagonal step past the bottom-right corner. For the
        // window at (1, 1) this asks about column 0 and row 0, which are not on the map at all.
        for (const Hex out : {Hex{l - 1, t}, Hex{l, t - 1}, Hex{l + 14, t}, Hex{l, t + 11}, Hex{l + 14, t + 11}}) {
            EXPECT_FALSE(w.Contains(out)) << out.column << "," << out.row;
        }
    }
}

TEST(MapWindow, CentreOnStopsAtTheMapsEdges) {
    struct Case {
        Hex hex;
        int left, top;
    };
    // Centring puts the hex 7 columns and 5 rows in from the origin and then clamps. (9, 7) gives
    // (2, 2) and (37, 33) gives (30, 28), both unclamped; (44, 1) would give (37, -4) and ends at
    // (31, 1).
    constexpr Case kCases[] = {
        {{1, 1}, 1, 1},    {{44, 1}, 31, 1},  {{1, 39}, 1, 29},  {{44, 39}, 31, 29},
        {{8, 6}, 1, 1},    {{9, 7}, 2, 2},    {{38, 34}, 31, 29}, {{37, 33}, 30, 28},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(::testing::Message() << c.hex.column << "," << c.hex.row);
        const MapWindow w = MapWindow::CentreOn(c.hex);
        EXPECT_EQ(w, MapWindow(c.left, c.top));
        EXPECT_TRUE(w.Contains(c.hex));
    }
}

TEST(MapWindow, ScrollStepsStopAtTheMapsEdges) {
    using D = ScrollDirection;
    struct Case {
        MapWindow from;
        D direction;
        MapWindow to;
    };
    // A step is 10 rows or 13 columns, one less than the window's size, so one row or column stays
    // in view. A step past the edge is shortened: 21 + 10 = 31 becomes 29, and 27 + 13 = 40
    // becomes 31. The origin (40, 35) is clamped to (31, 29) before it scrolls, hence row 19.
    constexpr Case kCases[] = {
        {MapWindow(1, 1), D::Down, MapWindow(1, 11)},   {MapWindow(1, 11), D::Down, MapWindow(1, 21)},
        {MapWindow(1, 21), D::Down, MapWindow(1, 29)},  {MapWindow(1, 29), D::Down, MapWindow(1, 29)},
        {MapWindow(1, 29), D::Up, MapWindow(1, 19)},    {MapWindow(1, 9), D::Up, MapWindow(1, 1)},
        {MapWindow(1, 1), D::Up, MapWindow(1, 1)},      {MapWindow(1, 1), D::Right, MapWindow(14, 1)},
        {MapWindow(14, 1), D::Right, MapWindow(27, 1)}, {MapWindow(27, 1), D::Right, MapWindow(31, 1)},
        {MapWindow(31, 1), D::Right, MapWindow(31, 1)}, {MapWindow(31, 1), D::Left, MapWindow(18, 1)},
        {MapWindow(5, 1), D::Left, MapWindow(1, 1)},    {MapWindow(1, 7), D::Left, MapWindow(1, 7)},
        {MapWindow(40, 35), D::Up, MapWindow(31, 19)},  {MapWindow(12, 7), D::Right, MapWindow(25, 7)},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(::testing::Message() << c.from.LeftColumn() << "," << c.from.TopRow() << " "
                                          << static_cast<int>(c.direction));
        EXPECT_EQ(c.from.Scroll(c.direction), c.to);
    }
}

TEST(MapWindow, ClickConversionAtTheEdgesAndJustOutside) {
    struct Case {
        const char* what;
        MapWindow window;
        Point at;
        Hex hex;
    };
    const Case kCases[] = {
        {"first hex, odd first row", MapWindow(1, 1), {21, 58}, {1, 1}},
        {"last hex of the first row", MapWindow(1, 1), {567, 58}, {14, 1}},
        {"first hex of an even first row", MapWindow(1, 2), {42, 58}, {1, 2}},
        {"left of an even row's first hex: the column left of the window", MapWindow(3, 2), {5, 58}, {2, 2}},
        {"right of an odd row's last hex: the column right of it", MapWindow(1, 1), {600, 58}, {15, 1}},
        {"above the first row's edges: the row above", MapWindow(5, 5), {42, 33}, {5, 4}},
        {"on the first row's top edge, 3 pixels right of the corner: that row", MapWindow(5, 5), {24, 34}, {5, 5}},
        {"one pixel above that edge: the row above", MapWindow(5, 5), {24, 33}, {5, 4}},
        {"last hex of the map", MapWindow(31, 29), {567, 470}, {44, 39}},
        {"below the last row's bottom corner: the row below", MapWindow(31, 29), {567, 475}, {44, 40}},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(c.window.HexAt(c.at), c.hex);
    }
    // The middle of every hex of a window of each parity leads back to it.
    for (const MapWindow w : {MapWindow(1, 1), MapWindow(1, 2), MapWindow(31, 29), MapWindow(17, 8)}) {
        for (int row = w.TopRow(); row < w.TopRow() + 11; ++row) {
            for (int column = w.LeftColumn(); column < w.LeftColumn() + 14; ++column) {
                const Point corner = w.TopCorner({column, row});
                EXPECT_EQ(w.HexAt({corner.x, corner.y + 26}), (Hex{column, row})) << column << "," << row;
            }
        }
    }
}

// A small world with every kind of feature around hex (5, 6).
World FeatureWorld() {
    std::vector<MapRecord> map(kHexCount);
    std::vector<HexRecord> hexes(kHexCount);
    for (auto& m : map) m.Terrain = kHills;
    // Record numbers start at 1 and the vectors at 0.
    const auto at = [](int column, int row) { return static_cast<std::size_t>(RecordNumber(column, row) - 1); };
    map[at(5, 6)] = {kPlains, 0, 1 | 8, 4, 0, 16, 2 | 32};
    map[at(6, 6)].Terrain = kOpenSea;
    map[at(4, 5)].Terrain = kForest;
    // Bit 2 is the east side, the one shared with (6, 6); the bridge test clears this bit.
    hexes[at(5, 6)].Bridges = 2;
    hexes[at(5, 6)].Size = 3;
    hexes[at(5, 6)].Alliance = kDarkServants;
    hexes[at(6, 6)].Docks = 1;
    hexes[at(4, 5)].FreeArmy = 1;
    return World::FromRecords(map, hexes);
}

Surface Screen() {
    Surface g;
    g.EnterGraphicsScreen();
    g.SetForegroundColour(11);
    return g;
}

TEST(MapView, RedrawHexRestoresWhatTheWindowDrew) {
    // Roads and icons stay inside their hex; rivers and marks reach across.
    std::vector<MapRecord> map(kHexCount);
    // This world has no rivers, bridges or crossings. With them, redrawing one hex after its
    // neighbours could layer the shared sides differently from the full drawing, and an exact
    // comparison would not hold.
    std::vector<HexRecord> hexes(kHexCount);
    for (auto& m : map) m.Terrain = kHills;
    const auto k56 = static_cast<std::size_t>(RecordNumber(5, 6) - 1);
    map[k56].Terrain = kPlains;
    map[k56].Roads = 2 | 16;
    hexes[k56].Size = 3;
    hexes[k56].Defenses = 2;
    hexes[k56].FreeArmy = 1;
    const World world = World::FromRecords(map, hexes);
    const MapWindow window(2, 3);
    Surface g = Screen();
    DrawMapWindow(g, world, window);
    DrawMapLabels(g, window);
    DrawMapIcons(g, world, window);
    const std::vector<std::uint8_t> expected(g.Pixels().begin(), g.Pixels().end());
    const Point k = window.TopCorner({5, 6});
    // The box stays within the rows where the hex has its full width, -20 to 20, so it spoils the
    // fill, road and icons but not the outline or a neighbour.
    g.FillBox(k.x - 15, k.y + 15, k.x + 15, k.y + 38, 13);
    RedrawHex(g, world, window, {5, 6});
    EXPECT_TRUE(std::equal(expected.begin(), expected.end(), g.Pixels().begin()));
    // A hex outside the window has no place on the screen.
    RedrawHex(g, world, window, {1, 1});
    // The window at (2, 3) ends at column 15, so this is the first column to its right.
    RedrawHex(g, world, window, {16, 6});
    EXPECT_TRUE(std::equal(expected.begin(), expected.end(), g.Pixels().begin()));
}

TEST(MapView, AnEditedBridgeIsRedrawnOnBothSides) {
    World world = FeatureWorld();
    const MapWindow window(1, 1);
    Surface g = Screen();
    DrawMapWindow(g, world, window);
    // The bridge on the east side of (5, 6) goes; both hexes are redrawn.
    HexRecord h = world.HexRecordOf({5, 6});
    h.Bridges = 0;
    // The record has to be changed before the redraw, which takes what it draws from the world.
    world.SetHexRecord({5, 6}, h);
    RedrawEditedHex(g, world, window, {5, 6}, 2);
    Surface fresh = Screen();
    DrawMapWindow(fresh, world, window);
    // The reference repeats the two single-hex redraws, with the edited hex last, because features
    // that cross a side depend on which hex was drawn later.
    RedrawHex(fresh, world, window, {6, 6});
    RedrawHex(fresh, world, window, {5, 6});
    EXPECT_TRUE(std::equal(fresh.Pixels().begin(), fresh.Pixels().end(), g.Pixels().begin()));
}

// The screen's window is drawn from grids kept per top-row parity and
// colour; a surface of another size walks the outlines each time. Both agree
// pixel for pixel, in pen and drawing colour, whatever lay on the screen.
TEST(MapView, TheScreensKeptGridIsTheWalkedOne) {
    const World world = FeatureWorld();
    for (const int colour : {11, 4}) {
        // Odd, even, then odd again, so the third drawing meets a grid that an earlier one has
        // already used.
        for (const MapWindow window : {MapWindow(1, 1), MapWindow(3, 2), MapWindow(1, 1)}) {
            SCOPED_TRACE(::testing::Message() << "colour " << colour << " top row " << window.TopRow());
            Surface kept = Screen();
            // One pixel more each way is enough to make this a surface of another size.
            Surface walked(641, 481);
            for (Surface* g : {&kept, &walked}) {
                g->FillBox(0, 0, 640, 480, 13);
                g->SetForegroundColour(colour);
                DrawMapWindow(*g, world, window);
            }
            // Differences are counted and checked once, so a broken grid gives one failure and not
            // one for each of up to 307200 pixels.
            int different = 0;
            for (int y = 0; y < 480; ++y) {
                for (int x = 0; x < 640; ++x) different += kept.At(x, y) != walked.At(x, y) ? 1 : 0;
            }
            EXPECT_EQ(different, 0);
            EXPECT_EQ(kept.PenX(), walked.PenX());
            EXPECT_EQ(kept.PenY(), walked.PenY());
            EXPECT_EQ(kept.DrawingColour(), walked.DrawingColour());
        }
    }
}

TEST(MapView, HighlightsToggleOnlyTheWindowsHexes) {
    const World world = FeatureWorld();
    const MapWindow window(3, 2);
    Surface g = Screen();
    DrawMapWindow(g, world, window);
    const std::vector<std::uint8_t> before(g.Pixels().begin(), g.Pixels().end());
    // A hex number is column * 100 + row, so the first entry is 506, and 0 stands for no hex. The
    // window at (3, 2) shows columns 3 to 16 and rows 2 to 12, which puts (17, 12) just one column
    // outside. The 4 passed below is the index of the last entry, not the count.
    const std::vector<int> list = {HexNumber(5, 6), 0, HexNumber(1, 1), HexNumber(30, 30), HexNumber(17, 12)};
    ToggleHexHighlights(g, window, list, 4);
    const Point k = window.TopCorner({5, 6});
    EXPECT_NE(g.At(k.x, k.y + 26), before[static_cast<std::size_t>((k.y + 26) * 640 + k.x)]);
    // Only the one hex inside the window changed: outside its box, nothing.
    for (int y = 0; y < 480; ++y) {
        for (int x = 0; x < 640; ++x) {
            // This skips the hex's bounding box, not its exact shape, so pixels of neighbours in
            // the box's corners are not compared here.
            if (x >= k.x - 21 && x <= k.x + 21 && y >= k.y && y < k.y + 54) continue;
            ASSERT_EQ(g.At(x, y), before[static_cast<std::size_t>(y * 640 + x)]) << x << "," << y;
        }
    }
    // Highlighting turns colour c into 15 - c, so a second pass with the same list undoes the
    // first: 9 becomes 6 and then 9 again.
    ToggleHexHighlights(g, window, list, 4);
    EXPECT_TRUE(std::equal(before.begin(), before.end(), g.Pixels().begin()));
}

TEST(World, RecordsKeepTheirBytesAndMissingOnesAreZero) {
    // The two lists are short and of different lengths, so each has to be filled up on its own.
    std::vector<MapRecord> map(3);
    map[2].Roads = 5;
    std::vector<HexRecord> hexes(2);
    hexes[1].Name = PaddedName("Ostmark");
    World w = World::FromRecords(map, hexes);
    EXPECT_EQ(w.MapRecordOf(Hex::FromRecordNumber(3)).Roads, 5);
    EXPECT_EQ(NameText(w.HexRecordOf(Hex::FromRecordNumber(2)).Name), "Ostmark");
    // Beyond the records given: all zeros, the name too, as read past a file's end.
    const HexRecordBytes zeros{};
    EXPECT_EQ(w.HexRecordOf({44, 39}), DecodeHexRecord(zeros));
    HexRecord h;
    h.DarkArmy = 1;
    // The last hex of the map had no record supplied, yet it can be written like the others, since
    // the world holds a full set from the start.
    w.SetHexRecord({44, 39}, h);
    EXPECT_EQ(w.HexRecordOf({44, 39}), h);
    EXPECT_EQ(w.HexRecords().size(), static_cast<std::size_t>(kHexCount));
}

}  // namespace
}  // namespace vh
