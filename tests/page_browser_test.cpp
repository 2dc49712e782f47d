// The page of vh-page in a real browser: a headless Chromium loads it from a
// file with the network off and is given real pointer and key input.
#include <gtest/gtest.h>

#include <cmath>
#include <iostream>
#include <string>
#include <vector>

#include "map_utility/hex_info.h"
#include "map_view/map_drawing.h"
#include "records/game_history.h"
#include "records/hex_grid.h"
#include "support/browser.h"
#include "support/game_dir.h"
#include "surface/palette.h"
#include "surface/png_writer.h"
#include "surface/scripted_host.h"
#include "vh_atlas/atlas.h"
#include "vh_compare/game_compare.h"
#include "vh_page/page.h"
#include "vh_page/reach.h"
#include "world/nation_names.h"

namespace vh {
namespace {

using nlohmann::json;
using testing::Browser;
using testing::GameDir;

// Big enough for the whole map at zoom 1 beside the side panel.
constexpr int kWideWidth = 2300;
constexpr int kWideHeight = 1700;

struct Place {
    int column, row;
    const char* name;
    int size, defenses;
};
// Names sharing the first letters "car" in every mix of case, one with a
// blank in front (never found) and two that begin otherwise.
constexpr Place kPlaces[] = {
    {44, 1, "Ca", 1, 0},        {5, 3, "Carrow", 3, 2},     {12, 3, "carrick", 1, 0},
    {4, 10, "CARN", 2, 0},      {20, 20, "Carrowmore", 4, 0}, {30, 30, "Cardle", 0, 3},
    {15, 15, " Carfax", 2, 0},  {44, 39, "Barrow", 5, 0},   {39, 39, "Car\xe9 Ford", 1, 0},
};

// The bundled map with a game of blank hexes but for the places above; the
// first of "Car" has every field of the record set.
GameDir FixtureGame() {
    GameDir dir;
    dir.CopyBundled("Map.Dat", "Map.Dat");
    std::vector<HexRecord> hexes(kHexCount);
    for (const Place& p : kPlaces) {
        HexRecord& h = hexes[static_cast<std::size_t>(RecordNumber(p.column, p.row) - 1)];
        h.Name = PaddedName(p.name);
        h.Size = static_cast<std::int16_t>(p.size);
        h.Defenses = static_cast<std::int16_t>(p.defenses);
    }
    HexRecord& carrow = hexes[static_cast<std::size_t>(RecordNumber(5, 3) - 1)];
    carrow.Nation = 3;
    carrow.Alliance = kFreePeople;
    carrow.Capital = 1;
    carrow.Docks = 1;
    carrow.FreeArmy = 1;
    carrow.Bridges = 3;
    std::vector<std::uint8_t> bytes;
    for (const HexRecord& h : hexes) {
        const auto b = EncodeHexRecord(h);
        bytes.insert(bytes.end(), b.begin(), b.end());
    }
    dir.Write("2950.000", bytes);
    return dir;
}

std::filesystem::path WriteFixturePage(const GameDir& dir, const ReachResult* reach = nullptr,
                                       std::vector<PageVersion> versions = {}) {
    std::string error;
    const auto world = ReadAtlasWorld(dir / "2950.000", error);
    EXPECT_TRUE(world) << error;
    PageSource source;
    source.gameFileName = "2950.000";
    source.world = &*world;
    source.reach = reach;
    source.versions = std::move(versions);
    const auto page = dir / "page.html";
    EXPECT_TRUE(WritePage(page, BuildPage(source), error)) << error;
    return page;
}

class PageInBrowser : public ::testing::Test {
protected:
    void SetUp() override {
        std::string why;
        browser = Browser::Start(why);
        if (!browser) GTEST_SKIP() << "no Chromium could be started, so the page is not tried in a browser: " << why;
    }

    struct View {
        double left, top, zoom, tx, ty;
    };
    View Where() {
        const json v = browser->Evaluate(
            "(() => { const r = document.getElementById('view').getBoundingClientRect();"
            " const s = vhPage.state(); return [r.left, r.top, s.zoom, s.tx, s.ty]; })()");
        return {v[0], v[1], v[2], v[3], v[4]};
    }
    // The screen point over the middle of a hex, from the atlas's own layout.
    std::pair<double, double> HexPoint(int column, int row) {
        const AtlasLayout layout;
        const View v = Where();
        return {v.left + v.tx + v.zoom * (layout.HexX(column, row) + 0.5),
                v.top + v.ty + v.zoom * (layout.HexY(row) + 27.5)};
    }
    std::string Text(const std::string& id) {
        return browser->Evaluate("document.getElementById('" + id + "').textContent");
    }
    void Hover(int column, int row) {
        const auto [x, y] = HexPoint(column, row);
        browser->MoveMouse(x, y);
    }
    // The page's own file and the pictures held in it (data: addresses,
    // read from the page itself) are all it loads.
    void ExpectNoRequests() {
        for (const std::string& url : browser->Requests()) {
            const bool own = url.rfind("file://", 0) == 0 && url.ends_with("/page.html");
            EXPECT_TRUE(own || url.rfind("data:", 0) == 0) << "request for " << url.substr(0, 200);
        }
    }

    std::unique_ptr<Browser> browser;
};

std::string Lines(const std::vector<std::string>& lines) {
    std::string text;
    for (const auto& l : lines) text += (text.empty() ? "" : "\n") + l;
    return text;
}

TEST_F(PageInBrowser, HoveringAHexShowsThePanelsWordsForItsRecords) {
    const GameDir dir = FixtureGame();
    browser->Open(WriteFixturePage(dir), kWideWidth, kWideHeight);
    std::string error;
    const auto world = ReadAtlasWorld(dir / "2950.000", error);
    ASSERT_TRUE(world);
    const auto terrain = [&](int c, int r) {
        const MapRecord m = world->MapRecordOf(Hex{c, r});
        return "Terrain: " + std::string(TerrainText(m.Terrain, m.Coast, m.MajorRivers));
    };

    Hover(5, 3);
    EXPECT_EQ(Text("panel"), Lines({"Hex: 0503", terrain(5, 3), "Name: Carrow" + std::string(14, ' '), "Size: Town",
                                    "Defenses: Fort", "Docks: Harbor", "Nation: " + std::string(NationNameOf(2, 3)),
                                    "Alliance: Free People", "Capital: Yes", "Hidden?: No"}));
    const std::string more = Text("more");
    EXPECT_NE(more.find("Free People army: Yes\nDark Servants army: No\nNeutral army: No\nBridges: NE, E"),
              std::string::npos)
        << more;
    EXPECT_NE(more.find("Roads: " + SidesText(world->MapRecordOf(Hex{5, 3}).Roads)), std::string::npos) << more;

    // A fortification alone takes the big panel with the size label bare; an
    // empty hex the small one. The corners of the map are hexes too.
    Hover(30, 30);
    EXPECT_NE(Text("panel").find("\nSize: \nDefenses: Castle\n"), std::string::npos) << Text("panel");
    for (const auto& [c, r] : {std::pair{1, 1}, {44, 1}, {1, 39}, {44, 39}, {2, 2}, {43, 38}, {17, 22}}) {
        if (c == 44 && (r == 1 || r == 39)) continue;  // places of the fixture
        Hover(c, r);
        EXPECT_EQ(Text("panel"), Lines({"Hex: " + HexNumberText(c, r), terrain(c, r)})) << c << "," << r;
    }

    // Every seventeenth hex, at its middle and near its left and right sides, is
    // found under the pointer.
    for (int k = 1; k <= kHexCount; k += 17) {
        const auto [cx, cy] = HexPoint(RecordColumn(k), RecordRow(k));
        for (const double dx : {0.0, -17.0, 17.0}) {
            browser->MoveMouse(cx + dx, cy);
            ASSERT_EQ(Text("panel").substr(0, 9), "Hex: " + HexNumberText(RecordColumn(k), RecordRow(k)))
                << "at " << dx << " from the middle";
        }
    }

    // A click pins the hex: moving on leaves it shown until a second click.
    const auto [x, y] = HexPoint(5, 3);
    browser->Click(x, y);
    Hover(6, 3);
    EXPECT_EQ(Text("panel").substr(0, 9), "Hex: 0503");
    const auto [x2, y2] = HexPoint(5, 3);
    browser->Click(x2, y2);
    Hover(6, 3);
    EXPECT_EQ(Text("panel").substr(0, 9), "Hex: 0603");
    ExpectNoRequests();
}

TEST_F(PageInBrowser, SearchListsEveryCentreWhoseNameBeginsSoAsLocateFindsThem) {
    const GameDir dir = FixtureGame();
    browser->Open(WriteFixturePage(dir), kWideWidth, kWideHeight);
    const auto found = [&](const std::string& text) {
        browser->Evaluate("(() => { const s = document.getElementById('search'); s.value = ''; s.focus(); })()");
        browser->InsertText(text);
        return browser->Evaluate("[...document.querySelectorAll('#found button')].map(b => b.textContent)")
            .get<std::vector<std::string>>();
    };
    const std::vector<std::string> car = {"Carrow \u2014 0503", "carrick \u2014 1203", "CARN \u2014 0410",
                                          "Carrowmore \u2014 2020", "Cardle \u2014 3030", "Car\u00e9 Ford \u2014 3939"};
    EXPECT_EQ(found("car"), car);
    EXPECT_EQ(found("CaR"), car);
    EXPECT_EQ(found("carr"), (std::vector<std::string>{"Carrow \u2014 0503", "carrick \u2014 1203",
                                                      "Carrowmore \u2014 2020"}));
    EXPECT_EQ(found("carrow "), std::vector<std::string>{"Carrow \u2014 0503"});
    EXPECT_EQ(found("ca").front(), "Ca \u2014 4401");
    // A name's byte above 126 is its Latin-1 letter, and matches only itself.
    EXPECT_EQ(found("car\u00e9"), std::vector<std::string>{"Car\u00e9 Ford \u2014 3939"});
    EXPECT_TRUE(found("car\u00c9").empty());
    EXPECT_TRUE(found(" car").empty());
    EXPECT_TRUE(found("carfax").empty());
    EXPECT_TRUE(found("carrowmore and more").empty());

    // Choosing one rings it and brings it to the middle of the map.
    found("carrowm");
    browser->Evaluate("document.querySelector('#found button').click()");
    const json state = browser->Evaluate("vhPage.state()");
    EXPECT_EQ(state["ringed"], RecordNumber(20, 20));
    EXPECT_EQ(browser->Evaluate("document.querySelectorAll('#marks .ring[data-k=\"" +
                                std::to_string(RecordNumber(20, 20)) + "\"]').length"),
              1);
    const json view = browser->Evaluate(
        "(() => { const r = document.getElementById('view').getBoundingClientRect(); return [r.width, r.height]; })()");
    const auto [x, y] = HexPoint(20, 20);
    const View v = Where();
    EXPECT_NEAR(x - v.left, view[0].get<double>() / 2, v.zoom);
    EXPECT_NEAR(y - v.top, view[1].get<double>() / 2, v.zoom);
    EXPECT_EQ(Text("panel").substr(0, 9), "Hex: 2020");
    ExpectNoRequests();
}

TEST_F(PageInBrowser, ShiftClicksOnTwoHexesGiveTheCalculatorsDistance) {
    const GameDir dir = FixtureGame();
    browser->Open(WriteFixturePage(dir), kWideWidth, kWideHeight);
    const std::pair<int, int> pairs[][2] = {
        {{1, 1}, {44, 39}}, {{44, 1}, {1, 39}}, {{1, 1}, {44, 1}}, {{1, 39}, {44, 39}}, {{1, 1}, {1, 39}},
        {{44, 39}, {1, 1}}, {{7, 8}, {8, 9}},   {{8, 9}, {7, 8}},   {{20, 11}, {20, 11}}, {{3, 30}, {40, 2}},
        {{12, 5}, {13, 6}}, {{12, 6}, {11, 5}},
    };
    for (const auto& pair : pairs) {
        const auto [a, b] = pair;
        const auto [x1, y1] = HexPoint(a.first, a.second);
        browser->Click(x1, y1, 8);
        const auto [x2, y2] = HexPoint(b.first, b.second);
        browser->Click(x2, y2, 8);
        const int d = HexDistance({a.first, a.second}, {b.first, b.second});
        EXPECT_EQ(Text("dist"), "Origin Hex: " + HexNumberText(a.first, a.second) + "\nTarget Hex: " +
                                    HexNumberText(b.first, b.second) + "\nDistance: " + std::to_string(d));
        EXPECT_EQ(browser->Evaluate("document.querySelectorAll('#distline').length"), 1);
    }
    // A shift-click is not a pin.
    EXPECT_EQ(browser->Evaluate("vhPage.state().pinned"), 0);
}

// The screenshot's pixels as palette indices; -1 for a colour outside it.
std::vector<int> ScreenIndices(const std::vector<std::uint8_t>& png, const GameDir& dir, int& width, int& height) {
    const auto path = dir / "shot.png";
    dir.Write("shot.png", png);
    const auto image = ReadPng(path);
    if (!image) return {};
    width = image->width;
    height = image->height;
    std::vector<int> out;
    for (int y = 0; y < image->height; ++y) {
        for (int x = 0; x < image->width; ++x) out.push_back(image->IndexAt(x, y));
    }
    return out;
}

int CountDifferences(const std::vector<int>& shot, const std::vector<std::uint8_t>& expected) {
    if (shot.size() != expected.size()) return -1;
    int differ = 0;
    for (std::size_t i = 0; i < shot.size(); ++i) differ += shot[i] != expected[i];
    return differ;
}

TEST_F(PageInBrowser, AtZoomOneTheMapIsTheAtlasPictureAndZoomStepsKeepEveryPixel) {
    const GameDir dir = FixtureGame();
    browser->Open(WriteFixturePage(dir), kWideWidth, kWideHeight);
    std::cout << "page ready " << browser->Evaluate("vhPage.readyMs").get<double>()
              << " ms after its loading began, its script took " << browser->Evaluate("vhPage.scriptMs").get<double>()
              << " ms\n";
    std::string error;
    const auto world = ReadAtlasWorld(dir / "2950.000", error);
    ASSERT_TRUE(world);
    Surface picture;
    const AtlasLayout layout;
    DrawAtlas(picture, layout, *world, AtlasIcons::Shown);
    const auto atlas = picture.Pixels();

    View v = Where();
    ASSERT_EQ(v.zoom, 1) << "the whole map fits at zoom 1";
    int w = 0, h = 0;
    const auto shot = ScreenIndices(
        browser->Screenshot(static_cast<int>(v.left + v.tx), static_cast<int>(v.top + v.ty), layout.Width(),
                            layout.Height()),
        dir, w, h);
    ASSERT_EQ(w, layout.Width());
    ASSERT_EQ(h, layout.Height());
    EXPECT_EQ(CountDifferences(shot, {atlas.begin(), atlas.end()}), 0);

    // "+" over a hex doubles every pixel around the pointer; the hex stays
    // under it. A part of the screen then shows the atlas scaled by 2.
    const auto [px, py] = HexPoint(10, 10);
    browser->MoveMouse(px, py);
    browser->Key("+");
    v = Where();
    ASSERT_EQ(v.zoom, 2);
    const auto [qx, qy] = HexPoint(10, 10);
    EXPECT_NEAR(qx, px, 2);
    EXPECT_NEAR(qy, py, 2);
    // Atlas pixels around the hex, on the screen still.
    const int ix = layout.HexX(10, 10) - 150, iy = layout.HexY(10) - 100, cw = 300, ch = 250;
    const auto zoomed = ScreenIndices(
        browser->Screenshot(static_cast<int>(v.left + v.tx + 2 * ix), static_cast<int>(v.top + v.ty + 2 * iy), 2 * cw,
                            2 * ch),
        dir, w, h);
    std::vector<std::uint8_t> expected;
    for (int y = 0; y < 2 * ch; ++y) {
        for (int x = 0; x < 2 * cw; ++x) {
            expected.push_back(atlas[static_cast<std::size_t>(iy + y / 2) * layout.Width() + ix + x / 2]);
        }
    }
    EXPECT_EQ(CountDifferences(zoomed, expected), 0);

    // The wheel steps the same way; "-" goes back; "0" fits again.
    browser->Wheel(px, py, -100);
    EXPECT_EQ(Where().zoom, 3);
    browser->Key("-");
    browser->Key("-");
    const View before = Where();
    EXPECT_EQ(before.zoom, 1);
    browser->Key("ArrowRight");
    EXPECT_LT(Where().tx, before.tx);
    browser->Key("ArrowDown");
    EXPECT_LT(Where().ty, before.ty);
    browser->Key("0");
    const View fitted = Where();
    EXPECT_EQ(fitted.zoom, 1);
    ExpectNoRequests();
}

TEST_F(PageInBrowser, TheWholeMapFitsASmallWindowAndTheNumbersStayReadable) {
    const GameDir dir = FixtureGame();
    browser->Open(WriteFixturePage(dir), 1000, 700);
    const View v = Where();
    EXPECT_LT(v.zoom, 1);
    const json box = browser->Evaluate(
        "(() => { const r = document.getElementById('map').getBoundingClientRect();"
        " const w = document.getElementById('view').getBoundingClientRect();"
        " return [r.left >= w.left - 0.5, r.top >= w.top - 0.5, r.right <= w.right + 0.5, r.bottom <= w.bottom + 0.5]; })()");
    EXPECT_EQ(box, json({true, true, true, true}));
    // Dragging moves the map with the pointer and pins nothing.
    const auto [x, y] = HexPoint(20, 20);
    browser->Drag(x, y, x + 100, y + 50);
    const View dragged = Where();
    EXPECT_EQ(dragged.tx, v.tx + 100);
    EXPECT_EQ(dragged.ty, v.ty + 50);
    EXPECT_EQ(browser->Evaluate("vhPage.state().pinned"), 0);
    // The numbers are text of their own size beside the map, whatever the zoom.
    for (int i = 0; i < 2; ++i) {
        const json labels = browser->Evaluate(
            "[...document.querySelectorAll('#cols .num, #rows .num')].filter(e => e.style.display !== 'none')"
            ".map(e => parseFloat(getComputedStyle(e).fontSize))");
        ASSERT_FALSE(labels.empty());
        for (const auto& size : labels) EXPECT_GE(size.get<double>(), 12);
        browser->Key("+");
        browser->Key("+");
    }
    // The legend holds the program's three key screens.
    EXPECT_EQ(browser->Evaluate("[...document.querySelectorAll('#legend img')].filter(i => i.naturalWidth > 0).length"),
              3);
}

TEST_F(PageInBrowser, AMovementRunShadesEveryReachedHexAndTellsThePointsLeft) {
    const GameDir dir = GameDir::WithBundledWorld();
    std::string error;
    const auto world = ReadAtlasWorld(dir / "2950.000", error);
    ASSERT_TRUE(world);
    ReachRequest request;
    ASSERT_TRUE(SetReachOption(request, "--reach", "1010", error)) << error;
    const auto reach = ComputeReach(*world, 1, request, error);
    ASSERT_TRUE(reach) << error;
    browser->Open(WriteFixturePage(dir, &*reach), kWideWidth, kWideHeight);

    const auto shaded =
        browser->Evaluate("[...document.querySelectorAll('#reachlayer path')].map(p => Number(p.dataset.k))")
            .get<std::vector<int>>();
    std::vector<int> expected;
    for (int k = 1; k <= kHexCount; ++k) {
        if (reach->pointsLeft[static_cast<std::size_t>(k - 1)] >= 0) expected.push_back(k);
    }
    EXPECT_EQ(shaded, expected);
    EXPECT_GT(expected.size(), 5u);
    for (int k : {expected.front(), expected.back(), RecordNumber(10, 10)}) {
        Hover(RecordColumn(k), RecordRow(k));
        EXPECT_EQ(Text("points"), "Points left: " + std::to_string(reach->pointsLeft[static_cast<std::size_t>(k - 1)]));
    }
    Hover(40, 35);
    EXPECT_EQ(Text("points"), "Not reached");
    ExpectNoRequests();
}

TEST_F(PageInBrowser, AKeptVersionRingsTheHexesThatDifferAndListsTheChangesAsVhCompareDoes) {
    const GameDir dir = FixtureGame();
    const GameHistory history(dir.Path(), "2950.000");
    ASSERT_EQ(history.KeepGameFile(1'766'000'000, "turn 3").outcome, GameHistory::KeepOutcome::Kept);
    // Then the game moves on: Carrow grows, a dark army appears in 0101.
    auto bytes = dir.Bytes("2950.000");
    const auto change = [&bytes](int column, int row, auto edit) {
        const std::size_t at = static_cast<std::size_t>(RecordNumber(column, row) - 1) * kHexRecordSize;
        HexRecord h = DecodeHexRecord(std::span<const std::uint8_t, kHexRecordSize>(bytes.data() + at, kHexRecordSize));
        edit(h);
        const auto b = EncodeHexRecord(h);
        std::copy(b.begin(), b.end(), bytes.begin() + static_cast<std::ptrdiff_t>(at));
    };
    change(5, 3, [](HexRecord& h) { h.Size = 4; });
    change(1, 1, [](HexRecord& h) { h.DarkArmy = 1; });
    dir.Write("2950.000", bytes);
    ASSERT_TRUE(history.KeepGameFile(1'766'100'000).outcome == GameHistory::KeepOutcome::Kept);
    change(1, 1, [](HexRecord& h) { h.DarkArmy = 0; });
    dir.Write("2950.000", bytes);

    const auto versions = ReadPageVersions(dir / "2950.000");
    ASSERT_EQ(versions.size(), 2u);
    browser->Open(WriteFixturePage(dir, nullptr, versions), kWideWidth, kWideHeight);
    const auto choose = [&](const std::string& value) {
        browser->Evaluate("(() => { const s = document.getElementById('version'); s.value = '" + value +
                          "'; s.dispatchEvent(new Event('change')); })()");
        return browser->Evaluate("[...document.querySelectorAll('#marks .changed')].map(p => Number(p.dataset.k))")
            .get<std::vector<int>>();
    };
    std::string carrow = "Carrow";
    carrow.resize(20, ' ');
    EXPECT_EQ(choose("0"), std::vector<int>{RecordNumber(5, 3)});
    EXPECT_EQ(Text("changes"), "0503  " + carrow + "  Size: Town \u2192 Major Town");
    EXPECT_EQ(Text("summary"), "1 change in 1 hex.");
    EXPECT_EQ(choose("1"), (std::vector<int>{RecordNumber(1, 1)}));
    std::string none = "-";
    none.resize(20, ' ');
    EXPECT_EQ(Text("changes"), "0101  " + none + "  Dark Servants army: Yes \u2192 No");
    EXPECT_TRUE(choose("").empty());
    EXPECT_EQ(Text("changes"), "");
    EXPECT_NE(browser->Evaluate("document.getElementById('version').options[1].textContent").get<std::string>().find(
                  "turn 3"),
              std::string::npos);
    ExpectNoRequests();
}

}  // namespace
}  // namespace vh
