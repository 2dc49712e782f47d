// The page of vh-page in a real browser: a headless Chromium loads it from a
// file with the network off and is given real pointer and key input.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <functional>
#include <sstream>
#include <iostream>
#include <string>
#include <vector>

#include "map_utility/hex_info.h"
#include "map_view/map_drawing.h"
#include "records/game_facts.h"
#include "records/game_history.h"
#include "records/hex_grid.h"
#include "records/record_layouts.h"
#include "movement/movement_model.h"
#include "vh_history/history_command.h"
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
using testing::ProgramRun;
using testing::RunBuiltProgram;

// Big enough for the whole map at zoom 1 beside the side panel.
constexpr int kWideWidth = 2300;
constexpr int kWideHeight = 1700;

// A centre of the fixture, given in the codes the game record stores. Names are Latin-1 bytes.
// Size 0 with defenses above 0 is a fortification with no settlement.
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
    // One record for each hex of the map, blank until a place is put in it. Record numbers start
    // at 1, so a hex's record sits at its number less one.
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
    // The value 3 sets the two lowest bits, which the page words as "NE, E".
    carrow.Bridges = 3;
    std::vector<std::uint8_t> bytes;
    // The game file is just the records end to end in record order, so a hex is found by its
    // position alone and blank hexes must be written too.
    for (const HexRecord& h : hexes) {
        const auto b = EncodeHexRecord(h);
        bytes.insert(bytes.end(), b.begin(), b.end());
    }
    dir.Write("2950.000", bytes);
    return dir;
}

std::filesystem::path WriteFixturePage(const GameDir& dir, const ReachResult* reach = nullptr,
                                       std::vector<PageVersion> versions = {},
                                       const std::function<void(PageSource&)>& more = {}) {
    std::string error;
    const auto world = ReadAtlasWorld(dir / "2950.000", error);
    EXPECT_TRUE(world) << error;
    PageSource source;
    source.gameFileName = "2950.000";
    source.world = &*world;
    source.reach = reach;
    source.versions = std::move(versions);
    if (more) more(source);
    const auto page = dir / "page.html";
    EXPECT_TRUE(WritePage(page, BuildPage(source), error)) << error;
    return page;
}

// The stamps and notes of the fixture in turn 10: Carrow's centre of this
// turn beside its army of turn 8 (1-2 turns), carrick of turn 6 (3-5), the
// bridges of CARN of turn 1 (6 and more), 2020 of this turn; the rest never
// stamped. Three notes, one of them marks alone from an ally.
const std::vector<FactStamp> kPageStamps{{RecordNumber(5, 3), FactGroup::Centre, 10, ""},
                                         {RecordNumber(5, 3), FactGroup::FreeArmy, 8, "Ostmark"},
                                         {RecordNumber(12, 3), FactGroup::Centre, 6, ""},
                                         {RecordNumber(4, 10), FactGroup::Bridges, 1, ""},
                                         {RecordNumber(20, 20), FactGroup::DarkArmy, 10, ""}};
const std::vector<HexNote> kPageNotes{{RecordNumber(1, 1), "Ford guarded by the Thane's men", "", 7, false, ""},
                                      {RecordNumber(5, 3), "dark army seen moving north", "flag,skull", 9, true, ""},
                                      {RecordNumber(30, 30), "", "tower", 0, false, "Ostmark"}};

void WithFacts(PageSource& s) {
    s.turn = 10;
    s.stamps = kPageStamps;
    s.notes = kPageNotes;
}

// The bundled world and the reach from one hex with the movement dialogs'
// starting options and the icons on, as vh-atlas --reach HEX works it out.
struct BundledReach {
    explicit BundledReach(const char* from) {
        std::string error;
        world = ReadAtlasWorld(dir / "2950.000", error);
        EXPECT_TRUE(world) << error;
        ReachRequest request;
        EXPECT_TRUE(SetReachOption(request, "--reach", from, error)) << error;
        if (world) reach = ComputeReach(*world, 1, request, error);
        EXPECT_TRUE(reach) << error;
    }
    // The whole map as vh-atlas draws it, with the reached hexes shaded or not.
    enum class Shading { None, Reach };
    std::vector<std::uint8_t> Atlas(Shading shading) const {
        Surface picture;
        DrawAtlas(picture, layout, *world, AtlasIcons::Shown);
        if (shading == Shading::Reach) ShadeReach(picture, layout, *reach);
        return {picture.Pixels().begin(), picture.Pixels().end()};
    }

    const GameDir dir = GameDir::WithBundledWorld();
    const AtlasLayout layout;
    std::optional<World> world;
    std::optional<ReachResult> reach;
};

// For the timings the movement tests report: the dialogs' starting options
// `o`, and `mean(f)`, f's time in ms over 50 runs (the page's clock is coarse).
constexpr const char* kMeanOf50Runs =
    " const o = { unit: 0, depleted: 0, forceMarch: 0, evasive: 0, forts: 0, armies: 0 };"
    " const mean = (f) => { const s = performance.now(); for (let i = 0; i < 50; i++) f();"
    "   return (performance.now() - s) / 50; };";

// Starts a browser for each test and turns hexes into screen points. A test must open a page
// before it calls the helpers, since they ask the page's own script where the map stands.
class PageInBrowser : public ::testing::Test {
protected:
    void SetUp() override {
        std::string why;
        browser = Browser::Start(why);
        // A machine without Chromium skips these tests instead of failing them. Skipping in SetUp
        // also keeps the test body from running, so the bodies can use the browser without
        // checking it.
        if (!browser) GTEST_SKIP() << "no Chromium could be started, so the page is not tried in a browser: " << why;
    }

    // Where the map stands in the window: the view element's corner, the zoom, and the map's
    // offset inside the view. Atlas pixel p lies at left + tx + zoom * p across the screen, and
    // likewise down it.
    struct View {
        double left, top, zoom, tx, ty;
    };
    // Asked of the page anew on each call, because keys, the wheel, a drag or a chosen search
    // result may have moved the map since the last one.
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
        // The half pixel aims at the middle of an atlas pixel instead of its edge. At zoom 2 the
        // point lies 2 * 27.5 = 55 screen pixels below the top of the hex's row.
        return {v.left + v.tx + v.zoom * (layout.HexX(column, row) + 0.5),
                v.top + v.ty + v.zoom * (layout.HexY(row) + 27.5)};
    }
    // textContent keeps line breaks and runs of blanks as they are, so padded names can be
    // compared exactly.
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
        // Tests call this last, so that requests set off by their own input are looked at too.
        for (const std::string& url : browser->Requests()) {
            const bool own = url.rfind("file://", 0) == 0 && url.ends_with("/page.html");
            // A data address can hold a whole picture, so the message shows no more than its first
            // 200 characters.
            EXPECT_TRUE(own || url.rfind("data:", 0) == 0) << "request for " << url.substr(0, 200);
        }
    }

    std::unique_ptr<Browser> browser;
};

// Joins the lines with line breaks between them and none at the end, as the page's text has them.
// The break depends on there being text already, so the first line must not be empty.
std::string Lines(const std::vector<std::string>& lines) {
    std::string text;
    for (const auto& l : lines) text += (text.empty() ? "" : "\n") + l;
    return text;
}

TEST_F(PageInBrowser, HoveringAHexShowsThePanelsWordsForItsRecords) {
    const GameDir dir = FixtureGame();
    browser->Open(WriteFixturePage(dir), kWideWidth, kWideHeight);
    std::string error;
    // The test reads the same game file itself, so the expected terrain comes from the records and
    // not from the page.
    const auto world = ReadAtlasWorld(dir / "2950.000", error);
    ASSERT_TRUE(world);
    const auto terrain = [&](int c, int r) {
        const MapRecord m = world->MapRecordOf(Hex{c, r});
        return "Terrain: " + std::string(TerrainText(m.Terrain, m.Coast, m.MajorRivers));
    };

    Hover(5, 3);
    // The name is shown at its full stored width: "Carrow" has 6 letters and 14 blanks fill it up
    // to 20.
    EXPECT_EQ(Text("panel"), Lines({"Hex: 0503", terrain(5, 3), "Name: Carrow" + std::string(14, ' '), "Size: Town",
                                    "Defenses: Fort", "Docks: Harbor", "Nation: " + std::string(NationNameOf(2, 3)),
                                    "Alliance: Free People", "Capital: Yes", "Hidden?: No"}));
    const std::string more = Text("more");
    EXPECT_NE(more.find("Free People army: Yes\nDark Servants army: No\nNeutral army: No\nBridges: NE, E"),
              std::string::npos)
        << more;
    // Roads come from the map record, not the game record, so this line shows that the page joins
    // the two.
    EXPECT_NE(more.find("Roads: " + SidesText(world->MapRecordOf(Hex{5, 3}).Roads)), std::string::npos) << more;

    // A fortification alone takes the big panel with the size label bare; an
    // empty hex the small one. The corners of the map are hexes too.
    Hover(30, 30);
    // Hex 3030 has size 0 and defenses 3: the size label stays, with nothing after it.
    EXPECT_NE(Text("panel").find("\nSize: \nDefenses: Castle\n"), std::string::npos) << Text("panel");
    for (const auto& [c, r] : {std::pair{1, 1}, {44, 1}, {1, 39}, {44, 39}, {2, 2}, {43, 38}, {17, 22}}) {
        if (c == 44 && (r == 1 || r == 39)) continue;  // places of the fixture
        Hover(c, r);
        // A hex without a centre gives just two lines, its number and its terrain.
        EXPECT_EQ(Text("panel"), Lines({"Hex: " + HexNumberText(c, r), terrain(c, r)})) << c << "," << r;
    }

    // Every seventeenth hex, at its middle and near its left and right sides, is
    // found under the pointer.
    for (int k = 1; k <= kHexCount; k += 17) {
        const auto [cx, cy] = HexPoint(RecordColumn(k), RecordRow(k));
        // The map is at zoom 1 here, so 17 screen pixels are 17 atlas pixels, which still lies
        // inside the hex on either side of its middle.
        for (const double dx : {0.0, -17.0, 17.0}) {
            browser->MoveMouse(cx + dx, cy);
            // ASSERT ends the test at the first miss, which keeps one wrong offset from being
            // reported for a long row of hexes.
            ASSERT_EQ(Text("panel").substr(0, 9), "Hex: " + HexNumberText(RecordColumn(k), RecordRow(k)))
                << "at " << dx << " from the middle";
        }
    }

    // A click pins the hex: moving on leaves it shown until a second click.
    const auto [x, y] = HexPoint(5, 3);
    browser->Click(x, y);
    // The pointer is now over 0603, but the pinned 0503 must stay in the panel.
    Hover(6, 3);
    EXPECT_EQ(Text("panel").substr(0, 9), "Hex: 0503");
    // The point is worked out again in case the view has moved. The second click must land on the
    // pinned hex to release it.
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

    // Choosing one rings it and brings it to the middle of the map (zoomed
    // in, where the map is larger than the view).
    browser->Evaluate("document.getElementById('view').focus()");
    browser->Key("+");
    browser->Key("+");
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
        browser->Key("Escape");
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
    // ReadPng takes a path, so the picture goes through a file in the fixture's directory, and a
    // later call overwrites it. If it cannot be read the result is empty and the width and height
    // stay as they were.
    const auto path = dir / "shot.png";
    dir.Write("shot.png", png);
    const auto image = ReadPng(path);
    if (!image) return {};
    width = image->width;
    height = image->height;
    std::vector<int> out;
    // Row by row from the top, the same order as a Surface's pixels, so the two can be compared by
    // index.
    for (int y = 0; y < image->height; ++y) {
        for (int x = 0; x < image->width; ++x) out.push_back(image->IndexAt(x, y));
    }
    return out;
}

// Returns -1 when the sizes differ, so that a wrong size never passes for 0 differences. A pixel
// outside the palette is -1 in the shot and cannot equal a byte, so it counts as a difference.
int CountDifferences(const std::vector<int>& shot, const std::vector<std::uint8_t>& expected) {
    if (shot.size() != expected.size()) return -1;
    int differ = 0;
    for (std::size_t i = 0; i < shot.size(); ++i) differ += shot[i] != expected[i];
    return differ;
}

TEST_F(PageInBrowser, AtZoomOneTheMapIsTheAtlasPictureAndZoomStepsKeepEveryPixel) {
    const GameDir dir = FixtureGame();
    browser->Open(WriteFixturePage(dir), kWideWidth, kWideHeight);
    // Printed for information and not checked, since the times depend on the machine.
    std::cout << "page ready " << browser->Evaluate("vhPage.readyMs").get<double>()
              << " ms after its loading began, its script took " << browser->Evaluate("vhPage.scriptMs").get<double>()
              << " ms\n";
    std::string error;
    const auto world = ReadAtlasWorld(dir / "2950.000", error);
    ASSERT_TRUE(world);
    Surface picture;
    const AtlasLayout layout;
    // The expected picture is drawn by the program's own atlas code from the same world, icons
    // included.
    DrawAtlas(picture, layout, *world, AtlasIcons::Shown);
    const auto atlas = picture.Pixels();

    View v = Where();
    // What follows compares pixel with pixel, which makes sense only if one atlas pixel is one
    // screen pixel, so the test stops here otherwise.
    ASSERT_EQ(v.zoom, 1) << "the whole map fits at zoom 1";
    int w = 0, h = 0;
    // The cut-out is the map's own rectangle on the screen, so its first pixel is the atlas's
    // first pixel.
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
    // The zoom keeps the point under the pointer in place, so the pointer must be over the hex
    // before the key is sent.
    browser->MoveMouse(px, py);
    browser->Key("+");
    v = Where();
    ASSERT_EQ(v.zoom, 2);
    const auto [qx, qy] = HexPoint(10, 10);
    // Two screen pixels are one atlas pixel at zoom 2.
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
            // Halving with whole numbers repeats each atlas pixel: x = 0 and 1 both take column
            // ix, x = 2 and 3 take ix + 1, and the rows go the same way.
            expected.push_back(atlas[static_cast<std::size_t>(iy + y / 2) * layout.Width() + ix + x / 2]);
        }
    }
    EXPECT_EQ(CountDifferences(zoomed, expected), 0);

    // The wheel steps the same way; "-" goes back; "0" fits again.
    browser->Wheel(px, py, -100);
    // A negative wheel movement zooms in, from 2 to 3. The two "-" keys below then go through 2
    // back to 1.
    EXPECT_EQ(Where().zoom, 3);
    browser->Key("-");
    browser->Key("-");
    const View before = Where();
    EXPECT_EQ(before.zoom, 1);
    browser->Key("ArrowRight");
    // The arrow moves the view to the right, so the map itself slides left and its offset gets
    // smaller.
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
        " return [r.left >= w.left - 0.5, r.top >= w.top - 0.5, r.right <= w.right + 0.5, r.bottom <= w.bottom + 0.5]; "
        "})()");
    EXPECT_EQ(box, json({true, true, true, true}));
    // Zoomed in, dragging moves the map with the pointer and pins nothing.
    Hover(20, 20);
    browser->Key("+");
    browser->Key("+");
    const View zoomed = Where();
    const auto [x, y] = HexPoint(20, 20);
    browser->Drag(x, y, x + 100, y + 50);
    const View dragged = Where();
    EXPECT_EQ(dragged.tx, zoomed.tx + 100);
    EXPECT_EQ(dragged.ty, zoomed.ty + 50);
    // Panning stops at the map's edge: no number of presses leaves the view
    // without map.
    for (int i = 0; i < 60; ++i) browser->Key("ArrowRight");
    const json edge = browser->Evaluate(
        "(() => { const r = document.getElementById('map').getBoundingClientRect();"
        " const w = document.getElementById('view').getBoundingClientRect(); return [r.right, w.right]; })()");
    EXPECT_NEAR(edge[0].get<double>(), edge[1].get<double>(), 1);
    browser->Key("0");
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
    const BundledReach f("1010");
    ASSERT_TRUE(f.reach);
    const GameDir& dir = f.dir;
    const auto& reach = f.reach;
    browser->Open(WriteFixturePage(dir, &*reach), kWideWidth, kWideHeight);

    // The whole map is the atlas picture with the reached hexes shaded as
    // vh-atlas shades them; the box turns the shading off.
    const AtlasLayout& layout = f.layout;
    const std::vector<std::uint8_t> plain = f.Atlas(BundledReach::Shading::None);
    const std::vector<std::uint8_t> shadedPixels = f.Atlas(BundledReach::Shading::Reach);
    const auto mapOnScreen = [&] {
        const View v = Where();
        int w = 0, h = 0;
        return ScreenIndices(browser->Screenshot(static_cast<int>(v.left + v.tx), static_cast<int>(v.top + v.ty),
                                                 layout.Width(), layout.Height()),
                             dir, w, h);
    };
    EXPECT_EQ(CountDifferences(mapOnScreen(), shadedPixels), 0);
    browser->Evaluate("document.getElementById('reachshow').click()");
    EXPECT_EQ(CountDifferences(mapOnScreen(), plain), 0);
    browser->Evaluate("document.getElementById('reachshow').click()");
    std::vector<int> expected;
    for (int k = 1; k <= kHexCount; ++k) {
        if (reach->pointsLeft[static_cast<std::size_t>(k - 1)] >= 0) expected.push_back(k);
    }
    EXPECT_GT(expected.size(), 5u);
    for (int k : {expected.front(), expected.back(), RecordNumber(10, 10)}) {
        Hover(RecordColumn(k), RecordRow(k));
        EXPECT_EQ(Text("points"), "Points left: " + std::to_string(reach->pointsLeft[static_cast<std::size_t>(k - 1)]));
    }
    Hover(40, 35);
    EXPECT_EQ(Text("points"), "Not reached");
    ExpectNoRequests();
}

// The page's own movement: the module carried in the page answers as
// vh-atlas --reach and vh-route do, for options chosen in its panel, and
// draws the reach and the route as vh-atlas draws them.
struct PageMovementCase {
    const char* from;
    const char* to;  // the route's target; unused for a reach
    int unit;
    bool depleted, forceMarch, evasive;
    int forts, armies;    // alliance bits: 1 free, 2 dark, 4 neutral
    bool byKeys = false;  // the route's hexes picked with the go-to box and Enter
};

constexpr PageMovementCase kPageReachCases[] = {
    {"1010", nullptr, kCavalry, false, false, false, 0, 0},
    {"2012", nullptr, kInfantry, true, true, false, 7, 7},
    {"0505", nullptr, kCavalry, false, true, true, 2, 1},
    {"0101", nullptr, kShips, false, false, false, 0, 2},
    {"0101", nullptr, kInfantry, false, false, false, 0, 0},  // may not start at sea
};

constexpr PageMovementCase kPageRouteCases[] = {
    {"2012", "2030", kInfantry, false, false, false, 0, 0},
    {"0505", "4130", kCavalry, true, false, true, 7, 2, true},
    {"0101", "4130", kShips, true, false, false, 0, 0},
    {"0505", "0101", kCavalry, false, false, false, 0, 0},  // never reached: the sea
    {"0101", "2012", kCavalry, false, false, false, 0, 0},  // may not start at sea
    {"1010", "1010", kInfantry, false, false, false, 0, 0},  // the start itself
};

MovementOptions Options(const PageMovementCase& c) {
    MovementOptions o;
    o.UnitType = c.unit;
    o.Depleted = c.depleted ? 1 : 0;
    o.ForceMarch = c.forceMarch ? 1 : 0;
    o.Evasive = c.evasive ? 1 : 0;
    o.StopAtForts = c.forts;
    o.StopAtArmies = c.armies;
    return o;
}

std::string CommandOptions(const PageMovementCase& c) {
    static constexpr const char* kUnitWords[] = {"cavalry", "infantry", "ships"};
    const auto list = [](int bits) {
        std::string out;
        for (const auto& [bit, word] : {std::pair{1, "free"}, {2, "dark"}, {4, "neutral"}}) {
            if ((bits & bit) != 0) out += (out.empty() ? "" : ",") + std::string(word);
        }
        return out;
    };
    std::string text = std::string("--unit ") + kUnitWords[c.unit];
    if (c.depleted) text += " --depleted";
    if (c.forceMarch) text += " --force-march";
    if (c.evasive) text += " --evasive";
    if (c.forts != 0) text += " --stop-at-forts " + list(c.forts);
    if (c.armies != 0) text += " --stop-at-armies " + list(c.armies);
    return text;
}

// The script that sets the panel's Movement controls to the case's options.
std::string ChooseInPanel(const PageMovementCase& c) {
    const auto boolean = [](bool on) { return std::string(on ? "true" : "false"); };
    return "(() => { const $ = (id) => document.getElementById(id);"
           " $('unit').value = '" + std::to_string(c.unit) + "'; $('unit').dispatchEvent(new Event('change'));"
           " $('depleted').checked = " + boolean(c.depleted) + "; $('forcemarch').checked = " +
           boolean(c.forceMarch) + "; $('evasive').checked = " + boolean(c.evasive) + ";"
           " for (const [id, bits] of [['stopforts', " + std::to_string(c.forts) + "], ['stoparmies', " +
           std::to_string(c.armies) + "]])"
           "   for (const i of $(id).querySelectorAll('input')) i.checked = (bits & Number(i.value)) !== 0; })()";
}

// The icons' setting in MParams.Dat, as a later run of the program leaves it.
void WriteShowIcons(const GameDir& dir, int icons) {
    ParamsRecord params;
    params.ViewLeftColumn = params.ViewTopRow = 1;  // not a first run, which shows the icons
    params.ShowIcons = static_cast<std::int16_t>(icons);
    const auto bytes = EncodeParamsRecord(params);
    dir.Write("MParams.Dat", {bytes.begin(), bytes.end()});
}

// The palette indices of a picture file, row by row.
std::vector<int> PictureIndices(const std::filesystem::path& path) {
    const auto image = ReadPng(path);
    if (!image) return {};
    std::vector<int> out;
    for (int y = 0; y < image->height; ++y) {
        for (int x = 0; x < image->width; ++x) out.push_back(image->IndexAt(x, y));
    }
    return out;
}

class PageMovementInBrowser : public PageInBrowser {
protected:
    void SetUp() override {
        if (std::string(VH_WASM_MODULE).empty()) GTEST_SKIP() << "no WebAssembly toolchain: the page has no movement";
        PageInBrowser::SetUp();
    }
    // A page of the bundled 2950 with the icons on or off in MParams.Dat.
    void OpenWithIcons(int icons) {
        WriteShowIcons(dir, icons);
        ASSERT_EQ(ReadShowIcons(dir.Path()), icons);
        browser->Open(WriteFixturePage(dir, nullptr, {}, [icons](PageSource& s) { s.showIcons = icons; }),
                      kWideWidth, kWideHeight);
        ASSERT_EQ(browser->Evaluate("vhPage.movement !== null"), true);
    }
    // The page's movement picture, in palette indices.
    std::vector<int> MovementPicture() {
        const json canvas = browser->Evaluate("document.getElementById('movemap').toDataURL('image/png')");
        dir.Write("page.png", testing::DecodeBase64(canvas.get<std::string>().substr(22)));
        return PictureIndices(dir / "page.png");
    }
    void ClickHex(const char* hex) {
        const auto [x, y] = HexPoint(std::stoi(std::string(hex, 2)), std::stoi(std::string(hex + 2)));
        browser->Click(x, y);
    }

    const GameDir dir = GameDir::WithBundledWorld();
};

int Differences(const std::vector<int>& a, const std::vector<int>& b) {
    if (a.size() != b.size() || a.empty()) return -1;
    int differ = 0;
    for (std::size_t i = 0; i < a.size(); ++i) differ += a[i] != b[i];
    return differ;
}

TEST_F(PageMovementInBrowser, TheReachFromThePinnedHexIsVhAtlasReachForTheOptionsChosenInThePanel) {
    std::string error;
    const auto world = ReadAtlasWorld(dir / "2950.000", error);
    ASSERT_TRUE(world) << error;
    // With the icons off no stop counts, whatever the panel says.
    for (const int icons : {0, 1}) {
        SCOPED_TRACE(icons != 0 ? "icons on" : "icons off");
        OpenWithIcons(icons);
        for (const PageMovementCase& c : kPageReachCases) {
            const std::string options = CommandOptions(c);
            SCOPED_TRACE(std::string(c.from) + " " + options);
            browser->Key("Escape");
            browser->Key("Escape");
            browser->Evaluate(ChooseInPanel(c));
            ClickHex(c.from);
            browser->Evaluate("document.getElementById('reachbutton').click()");
            const ProgramRun atlas =
                RunBuiltProgram(dir, "vh-atlas", "--reach " + std::string(c.from) + " " + options + " 2950.000 r.png");
            // The run in the tools' words, from the native model.
            ReachRequest request;
            ASSERT_TRUE(SetReachOption(request, "--reach", c.from, error));
            request.options = Options(c);
            const auto native = ComputeReach(*world, icons, request, error);
            if (atlas.status != 0) {
                EXPECT_FALSE(native);
                EXPECT_EQ(browser->Evaluate("vhPage.state().moved"), nullptr);
                EXPECT_EQ(Text("moveresult"),
                          DescribeMovement(request.startHex, request.options, icons) + ": " + error);
                continue;
            }
            ASSERT_TRUE(native);
            EXPECT_EQ(Text("moveresult"), DescribeReach(*native));
            EXPECT_EQ(Differences(MovementPicture(), PictureIndices(dir / "r.png")), 0);
            EXPECT_EQ(browser->Evaluate("getComputedStyle(document.getElementById('movemap')).display"), "block");
            // The pointer shows the points left of the page's run.
            int lastHex = 0;
            for (int k = 1; k <= kHexCount; ++k) {
                if (native->pointsLeft[static_cast<std::size_t>(k - 1)] >= 0) lastHex = k;
            }
            ClickHex(c.from);  // lets the pin go, so that the panel follows the pointer
            Hover(RecordColumn(lastHex), RecordRow(lastHex));
            EXPECT_EQ(Text("points"),
                      "Points left: " + std::to_string(native->pointsLeft[static_cast<std::size_t>(lastHex - 1)]));
        }
    }
    ExpectNoRequests();

    // How long the module's reach takes in the browser, alone and with its
    // drawing as the button gives it: reported figures, not checks. The
    // page's clock is coarse, so each is the mean of 50 runs.
    browser->Key("Escape");
    ClickHex("1010");
    ASSERT_EQ(browser->Evaluate("vhPage.state().pinned"), RecordNumber(10, 10));
    const json times = browser->Evaluate(
        std::string("(() => { const m = vhPage.movement;") + kMeanOf50Runs +
        " const button = document.getElementById('reachbutton');"
        " return [mean(() => m.reach(1010, o)), mean(() => button.click())]; })()");
    std::cout << "in the page: a reach (cavalry from 1010) " << times[0].get<double>() << " ms, "
              << times[1].get<double>() << " ms with its drawing\n";
}

TEST_F(PageMovementInBrowser, TheRouteBetweenTwoPickedHexesIsVhRoutesWithEachTurnsEndNumbered) {
    const AtlasLayout layout;
    for (const int icons : {0, 1}) {
        SCOPED_TRACE(icons != 0 ? "icons on" : "icons off");
        OpenWithIcons(icons);
        for (const PageMovementCase& c : kPageRouteCases) {
            const std::string options = CommandOptions(c);
            SCOPED_TRACE(std::string(c.from) + " to " + c.to + " " + options);
            browser->Key("Escape");
            browser->Evaluate(ChooseInPanel(c));
            browser->Evaluate("document.getElementById('routebutton').click()");
            for (const char* hex : {c.from, c.to}) {
                if (c.byKeys) {
                    browser->Evaluate(
                        "(() => { const g = document.getElementById('goto'); g.value = ''; g.focus(); })()");
                    browser->InsertText(hex);
                    browser->Key("Enter");
                } else {
                    ClickHex(hex);
                }
            }
            const std::string hexes = std::string(" 2950.000 ") + c.from + " " + c.to;
            const ProgramRun route = RunBuiltProgram(dir, "vh-route", "--json " + options + hexes);
            ASSERT_NE(route.status, 2) << route.err;
            const json expected = json::parse(route.out);
            // The turns listed as vh-route lists them.
            EXPECT_EQ(Text("moveresult") + "\n", RunBuiltProgram(dir, "vh-route", options + hexes).out);
            const json moved = browser->Evaluate("vhPage.state().moved");
            if (route.status == 1 || expected["turns"] == 0) {
                EXPECT_EQ(moved, nullptr);
                continue;
            }
            ASSERT_TRUE(moved.is_object()) << Text("moveresult");
            ASSERT_EQ(moved["legs"].size(), expected["legs"].size());
            std::vector<std::pair<int, std::string>> ends;
            for (std::size_t i = 0; i < expected["legs"].size(); ++i) {
                const json& want = expected["legs"][i];
                const json& got = moved["legs"][i];
                EXPECT_EQ(got["turn"], want["turn"]);
                EXPECT_EQ(got["pointsLeft"], want["points_left"]);
                std::vector<int> passed;
                for (const int k : got["hexes"]) passed.push_back(HexNumber(RecordColumn(k), RecordRow(k)));
                EXPECT_EQ(passed, want["hexes"].get<std::vector<int>>());
                ends.emplace_back(got["hexes"].back().get<int>(), std::to_string(want["turn"].get<int>()));
            }
            // Each turn's end carries its number.
            const json marks = browser->Evaluate(
                "[...document.querySelectorAll('#marks .turn')].map(t => [Number(t.dataset.k), t.textContent])");
            using Ends = std::vector<std::pair<int, std::string>>;
            EXPECT_EQ(marks.get<Ends>(), ends);
            // The route's hexes are inverted as vh-atlas inverts them; the
            // numbers vh-atlas draws into its picture, the page over it.
            ASSERT_EQ(RunBuiltProgram(dir, "vh-atlas", "--route " + std::string(c.from) + " " + c.to + " " + options +
                                                            " 2950.000 route.png")
                          .status,
                      0);
            const auto atlas = PictureIndices(dir / "route.png");
            const auto shown = MovementPicture();
            ASSERT_EQ(shown.size(), atlas.size());
            const auto inDigits = [&](int x, int y) {
                for (const auto& [k, number] : ends) {
                    const int cx = layout.HexX(RecordColumn(k), RecordRow(k)), top = layout.HexY(RecordRow(k)) + 19;
                    const int half = 4 * static_cast<int>(number.size());
                    if (x >= cx - half && x < cx + half && y >= top && y < top + 16) return true;
                }
                return false;
            };
            int differing = 0, outsideDigits = 0;
            for (std::size_t i = 0; i < shown.size(); ++i) {
                if (shown[i] == atlas[i]) continue;
                ++differing;
                const int x = static_cast<int>(i) % layout.Width(), y = static_cast<int>(i) / layout.Width();
                if (!inDigits(x, y)) ++outsideDigits;
            }
            EXPECT_GT(differing, 0) << "the numbers are vh-atlas's own";
            EXPECT_EQ(outsideDigits, 0);
        }
    }
    // Escape takes the run away and shows the map again.
    browser->Key("Escape");
    EXPECT_EQ(browser->Evaluate("vhPage.state().moved"), nullptr);
    EXPECT_EQ(browser->Evaluate("document.getElementById('movemap').hidden"), true);
    EXPECT_EQ(browser->Evaluate("document.querySelectorAll('#marks .turn').length"), 0);
    ExpectNoRequests();

    // How long the module's route takes in the browser: reported, not
    // checked; the mean of 50 runs.
    const json times = browser->Evaluate(
        std::string("(() => { const m = vhPage.movement;") + kMeanOf50Runs +
        " return [mean(() => m.route(505, 4130, o)),"
        "         mean(() => m.route(101, 4130, Object.assign({}, o, { unit: 2 })))];"
        " })()");
    std::cout << "in the page: a route " << times[0].get<double>() << " ms (cavalry 0505 to 4130), "
              << times[1].get<double>() << " ms (ships 0101 to 4130)\n";
}

// A page written by a build without the WebAssembly toolchain carries no
// module: it has no movement controls and no replay, and says why.
TEST_F(PageInBrowser, APageWithoutTheModuleSaysItHasNoMovementOfItsOwn) {
    const GameDir dir = FixtureGame();
    ASSERT_EQ(GameHistory(dir.Path(), "2950.000").KeepGameFile(1'798'797'240).outcome, GameHistory::KeepOutcome::Kept);
    std::string error;
    const auto world = ReadPageWorld(dir / "2950.000", error);
    ASSERT_TRUE(world) << error;
    const auto path = WriteFixturePage(dir, nullptr, ReadPageVersions(dir / "2950.000", *world));
    const auto bytes = dir.Bytes("page.html");
    std::string page(bytes.begin(), bytes.end());
    if (const auto at = page.find("\"movement\":{"); at != std::string::npos) {
        page.replace(at, page.find('}', at) + 1 - at, "\"movement\":null");
    }
    ASSERT_NE(page.find("\"movement\":null"), std::string::npos);
    dir.Write("page.html", {page.begin(), page.end()});
    browser->Open(path, kWideWidth, kWideHeight);
    EXPECT_EQ(browser->Evaluate("vhPage.movement"), nullptr);
    EXPECT_EQ(browser->Evaluate("document.getElementById('movecontrols').hidden"), true);
    EXPECT_EQ(browser->Evaluate("document.getElementById('movenone').hidden"), false);
    EXPECT_NE(Text("movenone").find("without the movement model"), std::string::npos) << Text("movenone");
    EXPECT_EQ(browser->Evaluate("document.getElementById('replaybox').hidden"), true);
    EXPECT_EQ(browser->Evaluate("document.getElementById('replaynone').hidden"), false);
    browser->Key("Home");
    EXPECT_EQ(browser->Evaluate("vhPage.state().replay.on"), false);
}

// On a phone the sheet holds the Movement section; taps pick the hexes.
TEST_F(PageMovementInBrowser, OnAPhoneTheSheetsMovementControlsAnswerTaps) {
    OpenWithIcons(1);
    browser->Resize(390, 844, true);
    const auto tapElement = [&](const std::string& id) {
        const json at = browser->Evaluate("(() => { const e = document.getElementById('" + id +
                                          "'); e.scrollIntoView({block: 'center'}); const r = e.getBoundingClientRect();"
                                          " return [r.x + r.width / 2, r.y + r.height / 2]; })()");
        browser->Tap(at[0], at[1]);
    };
    const auto tapHex = [&](int column, int row) {
        const auto [x, y] = HexPoint(column, row);
        browser->Tap(x, y);
    };
    tapHex(20, 12);
    tapHex(20, 12);
    ASSERT_EQ(browser->Evaluate("vhPage.state().pinned"), RecordNumber(20, 12));
    tapElement("sheet");
    tapElement("reachbutton");
    const json reached = browser->Evaluate("vhPage.state().moved");
    ASSERT_TRUE(reached.is_object()) << Text("moveresult");
    EXPECT_GT(reached["hexes"].size(), 5u);
    EXPECT_EQ(browser->Evaluate("document.getElementById('movemap').hidden"), false);

    tapElement("routebutton");
    EXPECT_EQ(browser->Evaluate("getComputedStyle(document.getElementById('side')).display"), "none")
        << "the sheet gives the map back for the route's hexes";
    tapHex(20, 12);
    tapHex(20, 30);
    const json route = json::parse(RunBuiltProgram(dir, "vh-route", "--json 2950.000 2012 2030").out);
    const json moved = browser->Evaluate("vhPage.state().moved");
    ASSERT_TRUE(moved.is_object()) << Text("moveresult");
    EXPECT_EQ(moved["legs"].size(), route["legs"].size());
}

// The header and the tab's title name the game, the turn when one is known,
// the time of the file and of the page.
TEST_F(PageInBrowser, TheHeaderAndTitleSayWhatThePageShows) {
    const GameDir dir = FixtureGame();
    const KeptTime fileTime = 1'798'797'240, made = 1'798'800'000;
    browser->Open(WriteFixturePage(dir, nullptr, {}, [&](PageSource& s) {
                      s.gameFileTime = fileTime;
                      s.madeAt = made;
                  }),
                  kWideWidth, kWideHeight);
    EXPECT_EQ(Text("heading"), GameHeading("2950.000"));
    const std::string header = Text("top");
    for (const std::string& part : {std::string("2950.000"), ListedTime(fileTime), ListedTime(made)}) {
        EXPECT_NE(header.find(part), std::string::npos) << part << " in " << header;
    }
    EXPECT_EQ(browser->Evaluate("document.getElementById('turn').hidden"), true) << "no turn is known";
    EXPECT_EQ(browser->Evaluate("document.title").get<std::string>().rfind(GameHeading("2950.000"), 0), 0u);

    browser->Open(WriteFixturePage(dir, nullptr, {}, [](PageSource& s) { s.turn = 12; }), kWideWidth, kWideHeight);
    EXPECT_EQ(Text("turn"), "turn 12");
    EXPECT_NE(browser->Evaluate("document.title").get<std::string>().find("turn 12"), std::string::npos);
}

// The hex whose top corner lies (dx, dy) from that of (column, row).
int HexBeside(int column, int row, int dx, int dy) {
    const AtlasLayout layout;
    for (int k = 1; k <= kHexCount; ++k) {
        if (layout.HexX(RecordColumn(k), RecordRow(k)) == layout.HexX(column, row) + dx &&
            layout.HexY(RecordRow(k)) == layout.HexY(row) + dy) {
            return k;
        }
    }
    return 0;
}

// With the keys alone: the cursor goes to each of the six neighbours, the
// panel (announced to screen readers) shows the cursor's hex, Enter pins,
// R measures leg by leg as the distance calculator does, the go-to box and
// the search's Enter go to a hex, Escape clears the ruler.
TEST_F(PageInBrowser, KeysAloneMoveTheCursorPinMeasureAndGoToAHex) {
    const GameDir dir = FixtureGame();
    browser->Open(WriteFixturePage(dir), kWideWidth, kWideHeight);
    browser->Key("Tab");
    ASSERT_EQ(browser->Evaluate("document.activeElement.id"), "view");
    browser->Key("ArrowRight", 8);  // the first press puts the cursor in the middle of the view
    int at = browser->Evaluate("vhPage.state().cursor");
    ASSERT_GT(at, 0);
    const int rowStep = AtlasLayout().HexY(2) - AtlasLayout().HexY(1);
    struct Move {
        const char* key;
        int modifiers, dx, dy;
    };
    for (const Move& m : {Move{"d", 0, 42, 0}, Move{"c", 0, 21, rowStep}, Move{"z", 0, -21, rowStep},
                          Move{"a", 0, -42, 0}, Move{"q", 0, -21, -rowStep}, Move{"e", 0, 21, -rowStep},
                          Move{"ArrowRight", 8, 42, 0}, Move{"ArrowDown", 8, 21, rowStep},
                          Move{"ArrowLeft", 8, -42, 0}, Move{"ArrowUp", 8, -21, -rowStep}}) {
        SCOPED_TRACE(m.key);
        const int expected = HexBeside(RecordColumn(at), RecordRow(at), m.dx, m.dy);
        ASSERT_GT(expected, 0);
        browser->Key(m.key, m.modifiers);
        EXPECT_EQ(browser->Evaluate("vhPage.state().cursor"), expected);
        EXPECT_EQ(Text("panel").substr(0, 9), "Hex: " + HexNumberText(RecordColumn(expected), RecordRow(expected)));
        at = expected;
    }
    EXPECT_EQ(browser->Evaluate("document.getElementById('hexbox').getAttribute('aria-live')"), "polite");
    browser->Key("Enter");
    EXPECT_EQ(browser->Evaluate("vhPage.state().pinned"), at);

    // A ruler of two legs: R, three steps east, R, two south-east, R, R.
    const int start = at;
    browser->Key("r");
    for (int i = 0; i < 3; ++i) browser->Key("d");
    const int second = browser->Evaluate("vhPage.state().cursor");
    browser->Key("r");
    browser->Key("c");
    browser->Key("c");
    const int third = browser->Evaluate("vhPage.state().cursor");
    browser->Key("r");
    browser->Key("r");
    const auto d = [](int a, int b) {
        return HexDistance(Hex::FromRecordNumber(a), Hex::FromRecordNumber(b));
    };
    const auto number = [](int k) { return HexNumberText(RecordColumn(k), RecordRow(k)); };
    EXPECT_EQ(Text("dist"), "Origin Hex: " + number(start) + "\nTarget Hex: " + number(second) + "\nDistance: " +
                                std::to_string(d(start, second)) + "\nTarget Hex: " + number(third) +
                                "\nDistance: " + std::to_string(d(second, third)) +
                                "\nTotal: " + std::to_string(d(start, second) + d(second, third)));
    EXPECT_EQ(browser->Evaluate("document.querySelectorAll('#marks .leg').length"), 2);
    browser->Key("Escape");
    EXPECT_EQ(Text("dist"), "");
    EXPECT_EQ(browser->Evaluate("document.querySelectorAll('#marks .leg, #marks .ruler').length"), 0);

    // Tab reaches the go-to box; typing a hex number goes there.
    for (int i = 0; i < 10 && browser->Evaluate("document.activeElement.id") != "goto"; ++i) browser->Key("Tab");
    ASSERT_EQ(browser->Evaluate("document.activeElement.id"), "goto");
    browser->InsertText("1208");
    EXPECT_EQ(browser->Evaluate("vhPage.state().cursor"), RecordNumber(12, 8));
    browser->Key("Enter");
    EXPECT_EQ(browser->Evaluate("vhPage.state().pinned"), RecordNumber(12, 8));
    EXPECT_EQ(Text("panel").substr(0, 9), "Hex: 1208");
    // Enter in the search takes its first place.
    browser->Evaluate("document.getElementById('search').focus()");
    browser->InsertText("carr");
    browser->Key("Enter");
    EXPECT_EQ(browser->Evaluate("vhPage.state().pinned"), RecordNumber(5, 3));
    EXPECT_EQ(Text("panel").substr(0, 9), "Hex: 0503");
}

// A phone: the map takes the width, the panel is a sheet the button opens,
// one finger pans, two zoom around their middle, a tap shows a hex and a
// second tap pins it; the numbers beside the map do not overlap.
TEST_F(PageInBrowser, OnAPhoneTheMapTakesTheWidthAndAnswersTouch) {
    const GameDir dir = FixtureGame();
    browser->Open(WriteFixturePage(dir), 390, 844, {.fragment = "", .touch = true});
    const json width = browser->Evaluate("document.getElementById('view').getBoundingClientRect().width");
    EXPECT_GE(width.get<double>(), 0.9 * 390);
    EXPECT_EQ(browser->Evaluate("getComputedStyle(document.getElementById('side')).display"), "none");
    const json button = browser->Evaluate(
        "(() => { const r = document.getElementById('sheet').getBoundingClientRect(); return [r.x + r.width / 2, r.y + "
        "r.height / 2]; })()");
    browser->Tap(button[0], button[1]);
    EXPECT_EQ(browser->Evaluate("getComputedStyle(document.getElementById('side')).display"), "block");
    browser->Tap(button[0], button[1]);
    EXPECT_EQ(browser->Evaluate("getComputedStyle(document.getElementById('side')).display"), "none");

    // Two fingers spread to three times their distance in the middle of the
    // map: the zoom grows by as much, around their middle.
    const View before = Where();
    const double mx = before.left + 180,
                 my = before.top + browser->Evaluate("document.getElementById('view').clientHeight").get<double>() / 2;
    const double ix = (mx - before.left - before.tx) / before.zoom, iy = (my - before.top - before.ty) / before.zoom;
    browser->TouchMove({{mx - 20, my}, {mx + 20, my}}, {{mx - 60, my}, {mx + 60, my}});
    const View pinched = Where();
    EXPECT_NEAR(pinched.zoom, 3 * before.zoom, 0.02);
    EXPECT_NEAR(pinched.left + pinched.tx + ix * pinched.zoom, mx, 2);
    EXPECT_NEAR(pinched.top + pinched.ty + iy * pinched.zoom, my, 2);
    // One finger pans.
    browser->TouchMove({{mx, my}}, {{mx + 30, my + 40}});
    const View panned = Where();
    EXPECT_EQ(panned.zoom, pinched.zoom);
    EXPECT_EQ(panned.tx, pinched.tx + 30);
    EXPECT_EQ(panned.ty, pinched.ty + 40);

    const auto [hx, hy] = HexPoint(20, 20);
    browser->Tap(hx, hy);
    EXPECT_EQ(Text("panel").substr(0, 9), "Hex: 2020");
    EXPECT_EQ(browser->Evaluate("vhPage.state().pinned"), 0);
    browser->Tap(hx, hy);
    EXPECT_EQ(browser->Evaluate("vhPage.state().pinned"), RecordNumber(20, 20));

    for (const char* labels : {"#cols", "#rows"}) {
        const json overlaps =
            browser->Evaluate(std::string("(() => { const r = [...document.querySelectorAll('") + labels +
                              " .num')].filter(e => e.style.display !== 'none').map(e => e.getBoundingClientRect());"
                              " let n = 0; for (let i = 1; i < r.length; i++) if (r[i].left < r[i-1].right && r[i].top "
                              "< r[i-1].bottom) n++;"
                              " return [r.length, n]; })()");
        EXPECT_GT(overlaps[0].get<int>(), 3) << labels;
        EXPECT_EQ(overlaps[1], 0) << labels;
    }
}

// "#1208@3" opens with hex 1208 pinned in the middle at zoom 3; pinning
// another hex writes it into the address.
TEST_F(PageInBrowser, TheAddressHoldsThePinnedHexAndTheZoom) {
    const GameDir dir = FixtureGame();
    browser->Open(WriteFixturePage(dir), kWideWidth, kWideHeight, {.fragment = "#1208@3"});
    const json state = browser->Evaluate("vhPage.state()");
    EXPECT_EQ(state["pinned"], RecordNumber(12, 8));
    EXPECT_EQ(state["zoom"], 3);
    EXPECT_EQ(Text("panel").substr(0, 9), "Hex: 1208");
    const auto [x, y] = HexPoint(13, 8);
    browser->Click(x, y);
    EXPECT_EQ(browser->Evaluate("location.hash"), "#1308@3");

    // A new size of the window keeps the zoom, the pin and the hex in the middle.
    const json middle = browser->Evaluate(
        "(() => { const s = vhPage.state(), v = document.getElementById('view');"
        " return [(v.clientWidth / 2 - s.tx) / s.zoom, (v.clientHeight / 2 - s.ty) / s.zoom]; })()");
    browser->Resize(1600, 1200);
    browser->Evaluate("new Promise(r => requestAnimationFrame(() => requestAnimationFrame(r)))");
    const json after = browser->Evaluate(
        "(() => { const s = vhPage.state(), v = document.getElementById('view');"
        " return [s.zoom, s.pinned, (v.clientWidth / 2 - s.tx) / s.zoom, (v.clientHeight / 2 - s.ty) / s.zoom]; })()");
    EXPECT_EQ(after[0], 3);
    EXPECT_EQ(after[1], RecordNumber(13, 8));
    EXPECT_NEAR(after[2].get<double>(), middle[0].get<double>(), 1);
    EXPECT_NEAR(after[3].get<double>(), middle[1].get<double>(), 1);
}

// Pages of a PDF: its page objects, "/Type /Page" but not "/Pages".
int PdfPages(const std::vector<std::uint8_t>& pdf) {
    const std::string text(pdf.begin(), pdf.end());
    int pages = 0;
    for (auto at = text.find("/Type /Page"); at != std::string::npos; at = text.find("/Type /Page", at + 1)) {
        pages += text.compare(at, 12, "/Type /Pages") != 0;
    }
    return pages;
}

// On paper the whole map, every column of it, with the header and the
// terrain key on one page, from any zoom.
TEST_F(PageInBrowser, PrintingGivesTheWholeMapOnOnePageFromAnyZoom) {
    const GameDir dir = FixtureGame();
    browser->Open(WriteFixturePage(dir), 1000, 700);
    for (int zoomIn = 0; zoomIn < 2; ++zoomIn) {
        SCOPED_TRACE(zoomIn ? "zoomed in" : "fitted");
        EXPECT_EQ(PdfPages(browser->PrintToPdf()), 1);
        browser->Call("Emulation.setEmulatedMedia", {{"media", "print"}});
        // The map's picture (its column numbers 01 to 44 along its top) whole
        // within the page, the key beside it, the panel gone.
        const json layout = browser->Evaluate(
            "(() => { const m = document.getElementById('map').getBoundingClientRect();"
            " const k = document.querySelector('#printkey img').getBoundingClientRect();"
            " const h = document.getElementById('heading').getBoundingClientRect();"
            " return [m.left, m.right, m.width / document.getElementById('map').naturalWidth, k.width, k.height,"
            " document.documentElement.clientWidth, getComputedStyle(document.getElementById('side')).display, "
            "h.height]; })()");
        EXPECT_GE(layout[0].get<double>(), 0);
        EXPECT_LE(layout[1].get<double>(), layout[5].get<double>());
        EXPECT_GT(layout[2].get<double>(), 0.2);
        EXPECT_GT(layout[3].get<double>(), 50);
        EXPECT_GT(layout[4].get<double>(), 50);
        EXPECT_EQ(layout[6], "none");
        EXPECT_GT(layout[7].get<double>(), 0);
        browser->Call("Emulation.setEmulatedMedia", {{"media", ""}});
        for (int i = 0; i < 4; ++i) browser->Key("+");
    }
}

// axe-core finds nothing to fault in the page, on a desktop and on a phone.
TEST_F(PageInBrowser, AxeFindsNoViolationsOnTheDesktopOrThePhone) {
    const std::filesystem::path axe =
        std::filesystem::path(VH_SOURCE_DIR) / "tests/page_axe/node_modules/axe-core/axe.min.js";
    std::ifstream in(axe);
    if (!in) GTEST_SKIP() << axe << " is not installed (tools/install-deps.sh runs npm ci in tests/page_axe)";
    std::stringstream script;
    script << in.rdbuf();
    // Every part of the page shown: a movement run, a kept version and its
    // replay too.
    const BundledReach f("1010");
    ASSERT_TRUE(f.reach);
    ASSERT_EQ(GameHistory(f.dir.Path(), "2950.000").KeepGameFile(1'798'797'240, "turn 1").outcome,
              GameHistory::KeepOutcome::Kept);
    std::string error;
    const auto world = ReadPageWorld(f.dir / "2950.000", error);
    ASSERT_TRUE(world) << error;
    const auto page = WriteFixturePage(f.dir, &*f.reach, ReadPageVersions(f.dir / "2950.000", *world),
                                       [](PageSource& s) {
                                           s.madeAt = 1'798'800'000;
                                           WithFacts(s);
                                       });
    for (const bool phone : {false, true}) {
        SCOPED_TRACE(phone ? "phone" : "desktop");
        browser->Open(page, phone ? 390 : 1400, phone ? 844 : 1000, {.fragment = "", .touch = phone});
        browser->Evaluate(script.str());
        const auto runAxe = [&](const std::string& state) {
            const json result = browser->Evaluate(
                "axe.run(document).then(r => [r.passes.length, r.violations.map(v => v.id + ': ' +"
                " v.nodes.length + ' ' + v.nodes.slice(0, 3).map(n => n.target.join(' ')).join(', '))])");
            EXPECT_GT(result[0].get<int>(), 10) << "axe ran its rules";
            EXPECT_TRUE(result[1].empty()) << state << result[1].dump(1);
        };
        runAxe("");
        browser->Evaluate("document.getElementById('ageshow').click()");
        runAxe("the age view on: ");
        // On the phone with the sheet open too; on the desktop with the
        // page's own reach shown and a route being asked for.
        if (phone) {
            browser->Evaluate("document.getElementById('sheet').click()");
            runAxe("sheet open: ");
        } else if (!std::string(VH_WASM_MODULE).empty()) {
            browser->Evaluate("location.hash = '#1010'");
            browser->Evaluate("document.getElementById('reachbutton').click()");
            ASSERT_TRUE(browser->Evaluate("vhPage.state().moved").is_object());
            browser->Evaluate("document.getElementById('routebutton').click()");
            runAxe("a reach shown and a route asked for: ");
            browser->Key("Escape");
            browser->Key("Home");
            ASSERT_EQ(browser->Evaluate("vhPage.state().replay.on"), true);
            runAxe("a kept version replayed: ");
        }
    }
}

// The place names are the page's text, found by the browser's search; the
// lists of centres and armies take the map to their hex; names are drawn on
// the map from zoom 2 while the box is ticked; marks show at every zoom.
TEST_F(PageInBrowser, NamesAndListsAreTextThatTakesTheMapThereAndMarksShowAtEveryZoom) {
    const GameDir dir = FixtureGame();
    browser->Open(WriteFixturePage(dir), 1000, 700);
    EXPECT_EQ(browser->Evaluate("window.find('Carrowmore')"), true);
    const auto entries = [&](const std::string& list) {
        return browser->Evaluate("(() => { const d = [...document.querySelectorAll('#lists details')].find(e =>"
                                 " e.querySelector('summary').textContent === '" + list + "');"
                                 " return [...d.querySelectorAll('h3, button')].map(e => e.textContent); })()")
            .get<std::vector<std::string>>();
    };
    EXPECT_EQ(entries("Armies by alliance"), (std::vector<std::string>{"Free People", "Carrow \u2014 0503"}));
    const auto byAlliance = entries("Population centres by alliance");
    EXPECT_EQ(byAlliance.size(), 2u + 8u) << "two alliances, Unknown and Free People, and eight centres";
    EXPECT_NE(std::find(byAlliance.begin(), byAlliance.end(), "Cardle \u2014 3030"), byAlliance.end());
    const auto byNation = entries("Population centres by nation");
    EXPECT_NE(std::find(byNation.begin(), byNation.end(), "Carrow \u2014 0503"), byNation.end());
    browser->Evaluate("document.querySelector('#lists button[data-k=\"" + std::to_string(RecordNumber(30, 30)) +
                      "\"]').click()");
    EXPECT_EQ(browser->Evaluate("vhPage.state().pinned"), RecordNumber(30, 30));
    EXPECT_EQ(Text("panel").substr(0, 9), "Hex: 3030");

    // At the opening zoom, well below 1, and at 1 and 4 the ring is at least
    // two screen pixels wide.
    for (const char* key : {"0", "+", "+", "+", "+"}) {
        browser->Key(key);
        const json ring = browser->Evaluate(
            "[vhPage.state().zoom, Number(document.querySelector('#marks .ring').getAttribute('stroke-width'))]");
        EXPECT_GE(ring[0].get<double>() * ring[1].get<double>(), 2 - 1e-9) << "zoom " << ring[0];
    }
    const auto namesShown = [&] {
        return browser->Evaluate(
            "getComputedStyle(document.getElementById('names')).display !== 'none' &&"
            " [...document.querySelectorAll('#names text')].some(t => t.textContent === 'Cardle')");
    };
    EXPECT_EQ(namesShown(), true);
    browser->Evaluate("document.getElementById('nameshow').click()");
    EXPECT_EQ(namesShown(), false);
    browser->Evaluate("document.getElementById('nameshow').click()");
    browser->Key("0");
    EXPECT_EQ(namesShown(), false) << "too small to read at the fitted zoom";
}

// The other palette repaints the map: every pixel is the palette's colour
// of the atlas's colour there.
TEST_F(PageInBrowser, APaletteChoiceRepaintsTheMapInItsColours) {
    const GameDir dir = FixtureGame();
    browser->Open(WriteFixturePage(dir, nullptr, {}, WithFacts), kWideWidth, kWideHeight);
    std::string error;
    const auto world = ReadAtlasWorld(dir / "2950.000", error);
    ASSERT_TRUE(world);
    Surface picture;
    const AtlasLayout layout;
    DrawAtlas(picture, layout, *world, AtlasIcons::Shown);
    DrawAtlasNoteSigns(picture, layout, kPageNotes, AtlasNotes::All);
    browser->Evaluate("(() => { const s = document.getElementById('palette'); s.value = '1';"
                      " s.dispatchEvent(new Event('change')); })()");
    browser->Evaluate("document.getElementById('map').decode()");
    const View v = Where();
    dir.Write("shot.png", browser->Screenshot(static_cast<int>(v.left + v.tx), static_cast<int>(v.top + v.ty),
                                              layout.Width(), layout.Height()));
    const auto shot = ReadPng(dir / "shot.png");
    ASSERT_TRUE(shot);
    const auto& colours = PagePalettes()[1].colours;
    int differ = 0;
    for (int y = 0; y < layout.Height(); ++y) {
        for (int x = 0; x < layout.Width(); ++x) {
            const Rgb& c = colours[picture.Pixels()[static_cast<std::size_t>(y) * layout.Width() + x]];
            differ += shot->R(x, y) != c.r || shot->G(x, y) != c.g || shot->B(x, y) != c.b;
        }
    }
    EXPECT_EQ(differ, 0);
}

// At zoom 3 the screen around a shaded and then ringed hex is the atlas
// picture scaled, shaded as vh-atlas shades it; the marks stay on their own
// hex, and nothing is drawn beside it.
TEST_F(PageInBrowser, ShadingAndRingsStayWithinTheirHex) {
    const BundledReach f("1711");
    ASSERT_TRUE(f.reach);
    const GameDir& dir = f.dir;
    browser->Open(WriteFixturePage(dir, &*f.reach), kWideWidth, kWideHeight);
    const AtlasLayout& layout = f.layout;
    const std::vector<std::uint8_t> atlas = f.Atlas(BundledReach::Shading::Reach);

    browser->Evaluate("document.getElementById('nameshow').click()");  // names drawn over the map
    Hover(17, 11);
    browser->Key("+");
    browser->Key("+");
    const View v = Where();
    ASSERT_EQ(v.zoom, 3);
    const int hx = layout.HexX(17, 11), hy = layout.HexY(11);
    const int ix = hx - 90, iy = hy - 40, cw = 180, ch = 134;
    // The differing screen pixels outside the box (image pixels) given.
    const auto differences = [&](int left, int top, int right, int bottom) {
        int w = 0, h = 0;
        const auto shot = ScreenIndices(browser->Screenshot(static_cast<int>(v.left + v.tx + 3 * ix),
                                                            static_cast<int>(v.top + v.ty + 3 * iy), 3 * cw, 3 * ch),
                                        dir, w, h);
        EXPECT_EQ(w, 3 * cw);
        int differ = 0;
        for (int y = 0; y < h; ++y) {
            for (int x = 0; x < w; ++x) {
                const int ax = ix + x / 3, ay = iy + y / 3;
                if (ax >= left && ax <= right && ay >= top && ay <= bottom) continue;
                differ += shot[static_cast<std::size_t>(y) * w + x] !=
                          atlas[static_cast<std::size_t>(ay) * layout.Width() + ax];
            }
        }
        return differ;
    };
    EXPECT_EQ(differences(0, 0, -1, -1), 0) << "the shading is vh-atlas's";
    // Pinned, the hex is ringed; the ring keeps to the hex's outline.
    Hover(17, 11);
    const auto [x, y] = HexPoint(17, 11);
    browser->Click(x, y);
    ASSERT_EQ(browser->Evaluate("vhPage.state().pinned"), RecordNumber(17, 11));
    EXPECT_GT(differences(0, 0, -1, -1), 0) << "a ring is drawn";
    EXPECT_EQ(differences(hx - 24, hy - 3, hx + 24, hy + 57), 0);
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

    std::string error;
    const auto world = ReadPageWorld(dir / "2950.000", error);
    ASSERT_TRUE(world) << error;
    const auto versions = ReadPageVersions(dir / "2950.000", *world);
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
    // The selector, the change lines and the keys fit the side panel.
    choose("0");
    const json fits = browser->Evaluate(
        "(() => { const side = document.getElementById('side').getBoundingClientRect().right + 0.5;"
        " const c = document.getElementById('changes');"
        " return [document.getElementById('version').getBoundingClientRect().right <= side,"
        " c.scrollWidth <= c.clientWidth,"
        " [...document.querySelectorAll('#legend img')].every(i => i.getBoundingClientRect().right <= side)]; })()");
    EXPECT_EQ(fits, json({true, true, true}));
    ExpectNoRequests();
}


// The replay of the kept versions: each step's map is vh-atlas's picture of
// that version, drawn by the page's module; a damaged version is passed
// over; the hexes changed since the step before are ringed and counted.
class PageReplayInBrowser : public PageMovementInBrowser {
protected:
    // Changes a hex of the game file's bytes.
    template <typename Edit>
    void Change(int column, int row, Edit edit) {
        const std::size_t at = static_cast<std::size_t>(RecordNumber(column, row) - 1) * kHexRecordSize;
        HexRecord h = DecodeHexRecord(std::span<const std::uint8_t, kHexRecordSize>(game.data() + at, kHexRecordSize));
        edit(h);
        const auto b = EncodeHexRecord(h);
        std::copy(b.begin(), b.end(), game.begin() + static_cast<std::ptrdiff_t>(at));
    }
    // Keeps the game as it is, at the turn given (none when 0).
    void Keep(const std::string& label, int turn = 0) {
        dir.Write("2950.000", game);
        if (turn != 0) {
            ASSERT_TRUE(GameFacts(dir.Path(), "2950.000").SetTurn(turn).Written());
        }
        ++kept;
        ASSERT_EQ(history.KeepGameFile(kKeptAt + 86'400 * kept, label).outcome, GameHistory::KeepOutcome::Kept);
    }
    // The canvas's pixels as palette indices.
    std::vector<int> CanvasPicture(const std::string& id) {
        const json canvas = browser->Evaluate("document.getElementById('" + id + "').toDataURL('image/png')");
        dir.Write("canvas.png", testing::DecodeBase64(canvas.get<std::string>().substr(22)));
        return PictureIndices(dir / "canvas.png");
    }
    // vh-atlas's picture of a game file's bytes.
    std::vector<int> AtlasOf(const std::vector<std::uint8_t>& bytes) {
        dir.Write("kept.dat", bytes);
        const ProgramRun run = RunBuiltProgram(dir, "vh-atlas", "kept.dat kept.png");
        EXPECT_EQ(run.status, 0) << run.err;
        return PictureIndices(dir / "kept.png");
    }
    json Replay() { return browser->Evaluate("vhPage.state().replay"); }

    static constexpr KeptTime kKeptAt = 1'798'797'240;
    const GameHistory history{dir.Path(), "2950.000"};
    std::vector<std::uint8_t> game = dir.Bytes("2950.000");
    std::vector<std::vector<std::uint8_t>> whole;  // the game file of each step, the game now last
    KeptTime kept = 0;                             // versions kept so far, a day apart
};

// The records that differ between two game files' bytes, in record order.
std::vector<int> DifferingRecords(const std::vector<std::uint8_t>& a, const std::vector<std::uint8_t>& b) {
    std::vector<int> out;
    for (int k = 1; k <= kHexCount; ++k) {
        const auto at = static_cast<std::ptrdiff_t>(k - 1) * kHexRecordSize;
        if (!std::equal(a.begin() + at, a.begin() + at + kHexRecordSize, b.begin() + at)) out.push_back(k);
    }
    return out;
}

TEST_F(PageReplayInBrowser, EachStepIsVhAtlasOfThatVersionWithTheChangedHexesRingedAndCounted) {
    // Version 1 is the bundled game, kept before any turn was set; 2 moves
    // an army and grows a town; 3 is damaged in the database; 4 brings
    // another army and bridges; the game now moves the first army back and
    // grows another town.
    Keep("first");
    whole.push_back(game);
    Change(10, 10, [](HexRecord& h) { h.FreeArmy = static_cast<std::int16_t>(1 - h.FreeArmy); });
    Change(5, 3, [](HexRecord& h) { h.Size = 4; });
    Keep("", 2);
    whole.push_back(game);
    const std::string marker = "Zqxv";
    const auto named = game.begin() + static_cast<std::ptrdiff_t>(RecordNumber(20, 20) - 1) * kHexRecordSize;
    const std::vector<std::uint8_t> name(named, named + 4);
    std::copy(marker.begin(), marker.end(), named);
    Keep("turn 3", 3);
    std::copy(name.begin(), name.end(), game.begin() + (named - game.begin()));
    Change(20, 12, [](HexRecord& h) { h.DarkArmy = static_cast<std::int16_t>(1 - h.DarkArmy); });
    Change(30, 30, [](HexRecord& h) { h.Bridges = 5; });
    Keep("spring", 4);
    whole.push_back(game);
    ASSERT_TRUE(testing::DamageDatabaseAt(dir, marker));
    Change(10, 10, [](HexRecord& h) { h.FreeArmy = static_cast<std::int16_t>(1 - h.FreeArmy); });
    Change(8, 8, [](HexRecord& h) { h.Size = 2; });
    dir.Write("2950.000", game);
    whole.push_back(game);

    std::string error;
    const auto world = ReadPageWorld(dir / "2950.000", error);
    ASSERT_TRUE(world) << error;
    browser->Open(WriteFixturePage(dir, nullptr, ReadPageVersions(dir / "2950.000", *world),
                                   [](PageSource& s) {
                                       s.gameFileTime = kKeptAt + 86'400 * 9;
                                       s.turn = 5;
                                   }),
                  kWideWidth, kWideHeight);
    ASSERT_NE(browser->Evaluate("vhPage.replay"), nullptr);
    EXPECT_EQ(Replay()["steps"], 4) << "versions 1, 2 and 4, and the game now";
    EXPECT_EQ(Replay()["on"], false);
    const std::string hash = browser->Evaluate("location.href");

    // Each version with its number, time and label as vh-history lists
    // them, and the turn it was kept at when there was one.
    const std::vector<std::string> labels = {
        "Version 1  " + ListedTime(kKeptAt + 86'400) + "  first",
        "Version 2  " + ListedTime(kKeptAt + 2 * 86'400) + " \u00b7 turn 2",
        "Version 4  " + ListedTime(kKeptAt + 4 * 86'400) + "  spring \u00b7 turn 4",
        "The game now, game file of " + ListedTime(kKeptAt + 86'400 * 9) + " \u00b7 turn 5"};
    const std::vector<std::string> since = {"the first kept version", "2 hexes changed since version 1",
                                            "2 hexes changed since version 2", "2 hexes changed since version 4"};
    const auto expectStep = [&](int step) {
        SCOPED_TRACE(::testing::Message() << "step " << step);
        const json r = Replay();
        ASSERT_EQ(r["step"], step);
        EXPECT_EQ(r["on"], true);
        const auto expected = step == 0 ? std::vector<int>{}
                                        : DifferingRecords(whole[static_cast<std::size_t>(step - 1)],
                                                           whole[static_cast<std::size_t>(step)]);
        EXPECT_EQ(r["stepped"].get<std::vector<int>>(), expected);
        EXPECT_EQ(expected.size(), step == 0 ? 0u : 2u);
        EXPECT_EQ(browser->Evaluate("[...document.querySelectorAll('#marks .stepped')].map(p => Number(p.dataset.k))")
                      .get<std::vector<int>>(),
                  expected);
        const std::string text = "Step " + std::to_string(step + 1) + " of 4: " +
                                 labels[static_cast<std::size_t>(step)] + "\n" + since[static_cast<std::size_t>(step)];
        EXPECT_EQ(Text("replaystep"), text);
        EXPECT_EQ(Text("replaycaption"), text);
        const bool kept = step < 3;
        EXPECT_EQ(browser->Evaluate("document.getElementById('replaymap').hidden"), !kept);
        if (kept) {
            EXPECT_EQ(Differences(CanvasPicture("replaymap"), AtlasOf(whole[static_cast<std::size_t>(step)])), 0);
        }
    };

    // The keys: Home the first, Page Down the next, End the game now, Page
    // Up the one before; the buttons the same.
    browser->Key("Home");
    expectStep(0);
    browser->Key("PageDown");
    expectStep(1);
    browser->Key("End");
    expectStep(3);
    browser->Key("PageUp");
    expectStep(2);
    for (const auto& [button, step] : std::vector<std::pair<std::string, int>>{
             {"replayfirst", 0}, {"replaynext", 1}, {"replaylast", 3}, {"replayprevious", 2}}) {
        browser->Evaluate("document.getElementById('" + button + "').click()");
        expectStep(step);
    }
    // At an end a step further stays there.
    browser->Key("Home");
    browser->Key("PageUp");
    expectStep(0);
    // The hex panel tells the game now, and how a hex that differs was at
    // the version shown, in vh-compare's words.
    Hover(5, 3);
    EXPECT_EQ(browser->Evaluate("document.getElementById('hexnow').hidden"), false);
    const std::string then = Text("then");
    EXPECT_EQ(then.rfind("At the version shown, against the game now:\n0503  ", 0), 0u) << then;
    EXPECT_NE(then.find("Size: "), std::string::npos) << then;
    EXPECT_TRUE(then.ends_with(" \u2192 Major Town")) << then;
    Hover(40, 35);
    EXPECT_EQ(Text("then"), "");

    // What is on the screen at a kept version is its picture: at zoom 1,
    // with the rings and the caption set aside, the atlas of version 1.
    browser->Evaluate("document.getElementById('marks').style.visibility = 'hidden';"
                      "document.getElementById('replaycaption').style.visibility = 'hidden'");
    const AtlasLayout layout;
    View v = Where();
    ASSERT_EQ(v.zoom, 1);
    int w = 0, h = 0;
    const auto shot = ScreenIndices(browser->Screenshot(static_cast<int>(v.left + v.tx),
                                                        static_cast<int>(v.top + v.ty), layout.Width(),
                                                        layout.Height()),
                                    dir, w, h);
    EXPECT_EQ(Differences(shot, AtlasOf(whole[0])), 0);
    browser->Evaluate("document.getElementById('marks').style.visibility = '';"
                      "document.getElementById('replaycaption').style.visibility = ''");

    // The page's other keys still do their work during the replay.
    const auto [px, py] = HexPoint(10, 10);
    browser->MoveMouse(px, py);
    browser->Key("+");
    EXPECT_EQ(Where().zoom, 2);
    const double tx = Where().tx;
    browser->Key("ArrowRight");
    EXPECT_LT(Where().tx, tx);
    browser->Key("0");
    expectStep(0);
    // Escape ends the replay: the map of the game now, no rings.
    browser->Key("Escape");
    EXPECT_EQ(Replay()["on"], false);
    EXPECT_EQ(browser->Evaluate("document.getElementById('replaymap').hidden"), true);
    EXPECT_EQ(browser->Evaluate("document.querySelectorAll('#marks .stepped').length"), 0);
    EXPECT_EQ(Text("replaycaption"), "");

    // A comparison with a kept version and the replay take turns.
    browser->Evaluate("(() => { const s = document.getElementById('version'); s.value = '0';"
                      " s.dispatchEvent(new Event('change')); })()");
    EXPECT_GT(browser->Evaluate("document.querySelectorAll('#marks .changed').length").get<int>(), 0);
    browser->Key("Home");
    EXPECT_EQ(browser->Evaluate("document.querySelectorAll('#marks .changed').length"), 0);
    EXPECT_EQ(browser->Evaluate("document.getElementById('version').value"), "");
    browser->Evaluate("(() => { const s = document.getElementById('version'); s.value = '1';"
                      " s.dispatchEvent(new Event('change')); })()");
    EXPECT_EQ(Replay()["on"], false);
    EXPECT_EQ(browser->Evaluate("document.getElementById('replaymap').hidden"), true);

    // Play from the game now starts at the first version and steps once a
    // second to the game now, where it stops.
    browser->Key("Escape");
    browser->Evaluate("document.getElementById('replayplay').click()");
    EXPECT_EQ(Replay()["step"], 0);
    EXPECT_EQ(Replay()["playing"], true);
    EXPECT_EQ(browser->Evaluate("document.getElementById('replayplay').getAttribute('aria-pressed')"), "true");
    const json played = browser->Evaluate(
        "new Promise((done) => { const seen = [], start = performance.now();"
        " const look = () => { const r = vhPage.state().replay;"
        "   if (seen[seen.length - 1] !== r.step) seen.push(r.step);"
        "   if (!r.playing || performance.now() - start > 8000) done([seen, r.playing, performance.now() - start]);"
        "   else setTimeout(look, 50); }; look(); })");
    EXPECT_EQ(played[0], json({0, 1, 2, 3}));
    EXPECT_EQ(played[1], false);
    EXPECT_GT(played[2].get<double>(), 2500) << "a step a second";
    expectStep(3);
    // A second press stops it where it is.
    browser->Evaluate("document.getElementById('replayplay').click()");
    browser->Evaluate("document.getElementById('replayplay').click()");
    browser->Evaluate("new Promise((done) => setTimeout(done, 1500))");
    EXPECT_EQ(Replay()["step"], 0);
    EXPECT_EQ(Replay()["playing"], false);

    // The replay changes nothing but the page in the browser: not even its address.
    EXPECT_EQ(browser->Evaluate("location.href"), hash);
    ExpectNoRequests();

    // How long a step takes in the page, the records put back, the map drawn
    // by the module and shown: a reported figure, not a check; the mean of
    // 20 steps between the first and the second version.
    const json times = browser->Evaluate(
        "(() => { const s = performance.now(); for (let i = 0; i < 20; i++) vhPage.replay.go(i % 2);"
        " return (performance.now() - s) / 20; })()");
    std::cout << "in the page: a replay step " << times.get<double>() << " ms\n";
}


// A long history: 500 versions, each three hexes on from the one before,
// as the benchmark of the page keeps them. The oldest is put back through
// all the later ones and drawn as vh-atlas draws it; how soon the page is
// ready and how long a step to it takes are reported, not checked.
TEST_F(PageReplayInBrowser, TheOldestOfFiveHundredVersionsIsPutBackThroughAllTheLaterOnes) {
    constexpr int kVersions = 500;
    std::vector<std::vector<std::uint8_t>> games;
    for (int turn = 1; turn <= kVersions; ++turn) {
        for (int i = 0; i < 3; ++i) {
            const int k = (turn * 37 + i * 571) % kHexCount;
            Change(RecordColumn(k + 1), RecordRow(k + 1),
                   [](HexRecord& h) { h.FreeArmy = static_cast<std::int16_t>(1 - h.FreeArmy); });
        }
        games.push_back(game);
    }
    Change(1, 1, [](HexRecord& h) { h.DarkArmy = 1; });
    dir.Write("2950.000", game);
    std::vector<PageVersion> versions;
    for (int i = 0; i < kVersions; ++i) {
        const auto& next = i + 1 < kVersions ? games[static_cast<std::size_t>(i) + 1] : game;
        PageVersion v;
        v.number = i + 1;
        v.title = std::to_string(i + 1);
        for (const int k : DifferingRecords(games[static_cast<std::size_t>(i)], next)) {
            const auto at = games[static_cast<std::size_t>(i)].data() + static_cast<std::ptrdiff_t>(k - 1) * kHexRecordSize;
            v.steps.push_back({k, {"changed"}, DecodeHexRecord(std::span<const std::uint8_t, kHexRecordSize>(at, kHexRecordSize))});
        }
        versions.push_back(std::move(v));
    }
    browser->Open(WriteFixturePage(dir, nullptr, versions), kWideWidth, kWideHeight);
    ASSERT_EQ(Replay()["steps"], kVersions + 1);
    // The first step once the page has been idle (a person's first key comes
    // later than that), then the mean of 20 more between the oldest and the
    // next.
    browser->Evaluate("new Promise((done) => requestIdleCallback(() => setTimeout(done, 0)))");
    const json step = browser->Evaluate(
        "(() => { let s = performance.now(); vhPage.replay.go(0); const first = performance.now() - s;"
        " s = performance.now(); for (let i = 1; i <= 20; i++) vhPage.replay.go(i % 2);"
        " return [first, (performance.now() - s) / 20]; })()");
    browser->Key("Home");
    EXPECT_EQ(Differences(CanvasPicture("replaymap"), AtlasOf(games.front())), 0);
    browser->Key("End");
    browser->Key("PageUp");
    EXPECT_EQ(Differences(CanvasPicture("replaymap"), AtlasOf(games.back())), 0);
    std::cout << "a page of " << kVersions << " kept versions: ready "
              << browser->Evaluate("vhPage.readyMs").get<double>() << " ms after its loading began, the first step "
              << step[0].get<double>() << " ms (to the oldest), later ones " << step[1].get<double>() << " ms\n";
}

// Hovering a hex tells the turn of each stamped group and its note; the age
// view patterns every hex as vh-atlas --age does, with a legend of the bands.
TEST_F(PageInBrowser, TheAgeViewPatternsEveryHexByItsBandAndHoverTellsEachGroupsTurn) {
    const GameDir dir = FixtureGame();
    browser->Open(WriteFixturePage(dir, nullptr, {}, WithFacts), kWideWidth, kWideHeight);
    Hover(5, 3);
    EXPECT_EQ(Text("ages"), "Centre: as of turn 10\nFree army: as of turn 8, from Ostmark's map");
    EXPECT_EQ(Text("note"), "Note of turn 9: dark army seen moving north\nMarks: flag, skull\nShared with allies");
    Hover(30, 30);
    EXPECT_EQ(Text("ages"), "Never stamped");
    EXPECT_EQ(Text("note"), "Marks: tower\nPrivate, from Ostmark's map");
    Hover(20, 20);
    EXPECT_EQ(Text("ages"), "Dark army: as of turn 10");
    EXPECT_EQ(Text("note"), "");
    EXPECT_EQ(Text("turn"), "turn 10");

    // The screen is the atlas picture with vh-atlas's age patterns over it,
    // pixel for pixel (the note signs turned off, which it does not draw).
    browser->Evaluate("document.getElementById('noteshow').click()");
    browser->Evaluate("document.getElementById('ageshow').click()");
    // How long the drawing takes, the first time and then (a reported figure,
    // not a check).
    const double first = browser->Evaluate("vhPage.ageMs()").get<double>();
    const double again = browser->Evaluate(
        "(() => { const box = document.getElementById('ageshow'); let sum = 0;"
        " for (let i = 0; i < 10; i++) { box.click(); box.click(); sum += vhPage.ageMs(); } return sum / 10; })()");
    std::cout << "the age view of the whole map drawn in " << first << " ms the first time, then " << again
              << " ms\n";
    std::string error;
    const auto world = ReadAtlasWorld(dir / "2950.000", error);
    ASSERT_TRUE(world) << error;
    Surface picture;
    const AtlasLayout layout;
    DrawAtlas(picture, layout, *world, AtlasIcons::Shown);
    const std::vector<std::uint8_t> plain(picture.Pixels().begin(), picture.Pixels().end());
    ShadeAges(picture, layout, HexAgeBands(kPageStamps, 10));
    const auto aged = picture.Pixels();
    const auto mapOnScreen = [&] {
        const View v = Where();
        int w = 0, h = 0;
        return ScreenIndices(browser->Screenshot(static_cast<int>(v.left + v.tx), static_cast<int>(v.top + v.ty),
                                                 layout.Width(), layout.Height()),
                             dir, w, h);
    };
    EXPECT_EQ(CountDifferences(mapOnScreen(), {aged.begin(), aged.end()}), 0);
    // The bands as the shaded hexes show them: each fixture hex's inside
    // differs from the plain map as its band's pattern has it.
    const auto shot = mapOnScreen();
    const auto changedInside = [&](int column, int row) {
        int changed = 0;
        const int left = layout.HexX(column, row) - 21, top = layout.HexY(row);
        for (int y = 0; y < HexMask().Rows(); ++y) {
            for (int x = 0; x < HexMask().Width(); ++x) {
                const std::size_t at = static_cast<std::size_t>(top + y) * layout.Width() + left + x;
                if (HexMask().At(x, y) != 0 && at < shot.size()) changed += shot[at] != plain[at];
            }
        }
        return changed;
    };
    EXPECT_EQ(changedInside(20, 20), 0) << "this turn is left clear";
    EXPECT_GT(changedInside(5, 3), 0);
    EXPECT_GT(changedInside(12, 3), changedInside(5, 3)) << "3-5 turns denser than 1-2";
    EXPECT_GT(changedInside(4, 10), changedInside(12, 3)) << "6 and more denser than 3-5";
    EXPECT_GT(changedInside(17, 22), 0) << "never stamped";
    EXPECT_EQ(browser->Evaluate("[...document.querySelectorAll('#agelegend li')].map(e => e.textContent)"),
              json({"this turn", "1-2 turns", "3-5 turns", "6 turns and more", "never stamped"}));
    // Off again, the map is the plain atlas picture.
    browser->Evaluate("document.getElementById('ageshow').click()");
    EXPECT_EQ(CountDifferences(mapOnScreen(), plain), 0);
    ExpectNoRequests();
}

// Notes show as signs on their hexes, drawn as vh-atlas --notes draws them
// at every zoom, are found by the search box in their text and marks, and
// listed; the page shows the notes it was given, and none when given none.
TEST_F(PageInBrowser, NotesShowOnTheMapAndAreFoundAndListed) {
    const GameDir dir = FixtureGame();
    browser->Open(WriteFixturePage(dir, nullptr, {}, WithFacts), kWideWidth, kWideHeight);
    std::string error;
    const auto world = ReadAtlasWorld(dir / "2950.000", error);
    ASSERT_TRUE(world) << error;
    const AtlasLayout layout;
    const auto atlas = [&](std::span<const HexNote> notes) {
        Surface picture;
        DrawAtlas(picture, layout, *world, AtlasIcons::Shown);
        DrawAtlasNoteSigns(picture, layout, notes, AtlasNotes::All);
        return std::vector<std::uint8_t>(picture.Pixels().begin(), picture.Pixels().end());
    };
    const auto mapOnScreen = [&] {
        const View v = Where();
        int w = 0, h = 0;
        return ScreenIndices(browser->Screenshot(static_cast<int>(v.left + v.tx), static_cast<int>(v.top + v.ty),
                                                 layout.Width(), layout.Height()),
                             dir, w, h);
    };
    ASSERT_EQ(Where().zoom, 1);
    const std::vector<std::uint8_t> signed_ = atlas(kPageNotes), plain = atlas({});
    ASSERT_NE(signed_, plain);
    EXPECT_EQ(CountDifferences(mapOnScreen(), signed_), 0);

    // At zoom 2 (the names off, which vh-atlas does not draw) every pixel
    // of the signs around 0503 is doubled.
    browser->Evaluate("document.getElementById('nameshow').click()");
    const auto [px, py] = HexPoint(5, 3);
    browser->MoveMouse(px, py);
    browser->Key("+");
    const View v = Where();
    ASSERT_EQ(v.zoom, 2);
    const int ix = layout.HexX(5, 3) - 75, iy = layout.HexY(3) - 30, cw = 150, ch = 120;
    int w = 0, h = 0;
    const auto zoomed = ScreenIndices(
        browser->Screenshot(static_cast<int>(v.left + v.tx + 2 * ix), static_cast<int>(v.top + v.ty + 2 * iy), 2 * cw,
                            2 * ch),
        dir, w, h);
    std::vector<std::uint8_t> doubled, plainDoubled;
    for (int y = 0; y < 2 * ch; ++y) {
        for (int x = 0; x < 2 * cw; ++x) {
            const std::size_t at = static_cast<std::size_t>(iy + y / 2) * layout.Width() + ix + x / 2;
            doubled.push_back(signed_[at]);
            plainDoubled.push_back(plain[at]);
        }
    }
    ASSERT_NE(doubled, plainDoubled);
    EXPECT_EQ(CountDifferences(zoomed, doubled), 0);
    browser->Key("0");
    browser->Evaluate("document.getElementById('nameshow').click()");

    // The box turns them off: the plain map.
    browser->Evaluate("document.getElementById('noteshow').click()");
    EXPECT_EQ(CountDifferences(mapOnScreen(), plain), 0);
    browser->Evaluate("document.getElementById('noteshow').click()");
    EXPECT_EQ(CountDifferences(mapOnScreen(), signed_), 0);

    const auto found = [&](const std::string& text) {
        browser->Evaluate("(() => { const s = document.getElementById('search'); s.value = ''; s.focus(); })()");
        browser->InsertText(text);
        return browser->Evaluate("[...document.querySelectorAll('#foundnotes button')].map(b => b.textContent)")
            .get<std::vector<std::string>>();
    };
    const std::string carrowNote = "0503 \u2014 dark army seen moving north \u00b7 flag, skull";
    EXPECT_EQ(found("DARK army"), std::vector<std::string>{carrowNote});
    EXPECT_EQ(found("skull"), std::vector<std::string>{carrowNote});
    EXPECT_EQ(found("tow"), std::vector<std::string>{"3030 \u2014 tower"});
    EXPECT_EQ(found("thane's"), std::vector<std::string>{"0101 \u2014 Ford guarded by the Thane's men"});
    EXPECT_TRUE(found("car").empty()) << "place names are the other list's";
    EXPECT_TRUE(found("nothing like it").empty());
    found("north");
    browser->Evaluate("document.querySelector('#foundnotes button').click()");
    EXPECT_EQ(browser->Evaluate("vhPage.state().pinned"), RecordNumber(5, 3));
    EXPECT_EQ(Text("note").substr(0, 15), "Note of turn 9:");

    const auto listed = browser->Evaluate(
        "(() => { const d = [...document.querySelectorAll('#lists details')].find(e =>"
        " e.querySelector('summary').textContent === 'Notes and marks');"
        " return d ? [...d.querySelectorAll('h3, button')].map(e => e.textContent) : []; })()");
    EXPECT_EQ(listed, json({"Private", "0101 \u2014 Ford guarded by the Thane's men", "3030 \u2014 tower",
                            "Shared with allies", carrowNote}));

    // Given only the shared note, the page has nothing of the others.
    browser->Open(WriteFixturePage(dir, nullptr, {},
                                   [](PageSource& s) {
                                       WithFacts(s);
                                       s.notes = {kPageNotes[1]};
                                   }),
                  kWideWidth, kWideHeight);
    EXPECT_EQ(CountDifferences(mapOnScreen(), atlas(std::vector<HexNote>{kPageNotes[1]})), 0);
    const std::string html = browser->Evaluate("document.documentElement.outerHTML");
    EXPECT_EQ(html.find("Thane"), std::string::npos);
    EXPECT_EQ(html.find("tower"), std::string::npos);
    Hover(1, 1);
    EXPECT_EQ(Text("note"), "");

    // A note is text, whatever it holds: an ally's note cannot add to the page.
    const std::string markup = "</script><b>bold</b> & <img src=x onerror=alert(1)>";
    browser->Open(WriteFixturePage(dir, nullptr, {},
                                   [&](PageSource& s) { s.notes = {{RecordNumber(2, 2), markup, "<i>", 3, true, "\""}}; }),
                  kWideWidth, kWideHeight);
    Hover(2, 2);
    EXPECT_EQ(Text("note"), "Note of turn 3: " + markup + "\nMarks: <i>\nShared with allies, from \"'s map");
    EXPECT_EQ(browser->Evaluate("document.querySelectorAll('#side b, #side i, #side img:not(#legend img)').length"), 0);
    ExpectNoRequests();
}

}  // namespace
}  // namespace vh
