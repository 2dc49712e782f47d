// The Hex menu (go to, information, edit, locate by name) and the hex
// information panel.

#include <gtest/gtest.h>

#include <functional>

#include "hex_fixture.h"
#include "map_utility/hex_menu.h"
#include "map_view/map_icons.h"
#include "map_view/map_drawing.h"
#include "map_utility/startup.h"
#include "window_drawing.h"

#include "world/nation_names.h"

namespace vh {
namespace {

using testing::Choose;
using testing::Enter;
using testing::Escape;
using testing::GameDir;
using testing::HexWorld;
using testing::Script;
using testing::Session;
using testing::Typed;

// The part before the dot chooses the scenario, as the nation name tests at the end show.
constexpr const char* kGame = "1650.007";

// The 99s lie outside every window origin expected here, so a run that stopped early can't pass
// for a window or for the 0, 0 of "no move".
struct MenuRun {
    int left = 99, top = 99;
    bool ended = false;
};
// Runs the menu until it returns or the script runs out. No window from HexMenu becomes 0, 0. When
// the host has no more input it throws, which leaves the 99s in place and sets ended; tests cut a
// script short on purpose to read the dialog that was waiting.
MenuRun runHexMenu(Session& session) {
    MenuRun run;
    try {
        const auto window = HexMenu(session.s);
        run.left = window ? window->LeftColumn() : 0;
        run.top = window ? window->TopRow() : 0;
    } catch (const HostInputEnded&) {
        run.ended = true;
    }
    return run;
}

// --- Go To ----------------------------------------------------------------------

struct GoToCase {
    const char* hex;
    int left, top;
};
// The origin is column - 7 and row - 5, held to 1..31 and 1..29 so that the window of 14 by 11
// hexes stays on the map. 2015 gives 13, 10; for 0839 the column gives exactly 1, while the row,
// 34, is cut to 29.
constexpr GoToCase kGoToCases[] = {
    {"0101", 1, 1}, {"4439", 31, 29}, {"2015", 13, 10}, {"0839", 1, 29}, {"4401", 31, 1}, {"3806", 31, 1},
};

TEST(HexMenu, GoToPutsTheHexNearTheMiddle) {
    GameDir dir;
    HexWorld{}.WriteTo(dir, kGame);
    for (const auto& c : kGoToCases) {
        SCOPED_TRACE(c.hex);
        Session session(dir, kGame, Script({Choose(1), Typed(c.hex), Enter()}));
        const MenuRun run = runHexMenu(session);
        EXPECT_FALSE(run.ended);
        EXPECT_EQ(run.left, c.left);
        EXPECT_EQ(run.top, c.top);
    }
}

TEST(HexMenu, CancelledMenuOrNumberKeepsTheWindow) {
    GameDir dir;
    HexWorld{}.WriteTo(dir, kGame);
    // Escape is tried at each stage: in the menu itself, in an empty number box, in a half-typed
    // one, and in the number boxes of the information and edit items.
    const std::vector<ScriptStep> scripts[] = {
        Escape(),
        Script({Choose(1), Escape()}),
        Script({Choose(1), Typed("20"), Escape()}),
        Script({Choose(2), Escape()}),
        Script({Choose(3), Escape()}),
    };
    for (const auto& script : scripts) {
        Session session(dir, kGame, script);
        const MenuRun run = runHexMenu(session);
        EXPECT_FALSE(run.ended);
        EXPECT_EQ(run.left, 0);
        EXPECT_EQ(run.top, 0);
    }
}

TEST(HexMenu, ShowsItsFourItemsUnderTheMenuBar) {
    GameDir dir;
    HexWorld{}.WriteTo(dir, kGame);
    // With an empty script the menu ends at its first wait, so the last frame still shows it open.
    Session session(dir, kGame, {});
    EXPECT_TRUE(runHexMenu(session).ended);
    // The first item is highlighted when the menu opens, so it is read with the display's own
    // glyphs and the others with the inverted ones.
    EXPECT_EQ(session.FrameText(2, 9, 8, true), "Go To...");
    EXPECT_EQ(session.FrameText(3, 9, 10), "Info On...");
    EXPECT_EQ(session.FrameText(4, 9, 11), "Edit Hex...");
    EXPECT_EQ(session.FrameText(5, 9, 9), "Locate...");
}

TEST(HexMenu, InfoOnShowsThePanelAndKeepsTheWindow) {
    GameDir dir;
    HexWorld world;
    world.Hex(20, 15) = testing::Place("Midway", 2, 0);
    world.WriteTo(dir, kGame);
    {
        // This script stops after the number is entered, so the panel is still waiting and can be
        // read. The second session adds the Enter that closes it.
        Session session(dir, kGame, Script({Choose(2), Typed("2015"), Enter()}));
        EXPECT_TRUE(runHexMenu(session).ended);
        EXPECT_EQ(session.FrameText(12, 18, 9), "Hex: 2015");
        EXPECT_EQ(session.FrameText(14, 17, 12), "Name: Midway");
    }
    Session session(dir, kGame, Script({Choose(2), Typed("2015"), Enter(), Enter()}));
    const MenuRun run = runHexMenu(session);
    EXPECT_FALSE(run.ended);
    EXPECT_EQ(run.left, 0);
    EXPECT_EQ(run.top, 0);
}

TEST(HexMenu, EditHexWritesTheHexAndKeepsTheOrigin) {
    GameDir dir;
    HexWorld world;
    world.WriteTo(dir, kGame);
    // Army/Navy, Free People on, Save & Exit.
    Session session(dir, kGame, Script({Choose(3), Typed("0503"), Enter(), Choose(1), Choose(1), Choose(4)}));
    const MenuRun run = runHexMenu(session);
    EXPECT_FALSE(run.ended);
    EXPECT_EQ(run.left, 0);
    EXPECT_EQ(run.top, 0);
    // The expected file is the fixture's own world with one field changed. Comparing all the bytes
    // also catches an edit that touches another hex or another field.
    world.Hex(5, 3).FreeArmy = 1;
    EXPECT_EQ(dir.Bytes(kGame), world.HexBytes());
}

// The window as the main loop draws it.
void drawWholeMap(MapState& s) {
    LoadTerrainTiles(s);
    DrawWindowAt(s, s.Window.LeftColumn(), s.Window.TopRow());
    DrawLabelsAt(s, s.Window.LeftColumn(), s.Window.TopRow());
    if (s.ShowIcons) DrawIconsAt(s, s.Window.LeftColumn(), s.Window.TopRow());
}

// Copies the working screen, not the last presented frame. The copy matters because the menu goes
// on drawing on the same screen.
std::vector<std::uint8_t> pixels(const Session& session) {
    return {session.s.screen.Pixels().begin(), session.s.screen.Pixels().end()};
}

TEST(HexMenu, EditHexRedrawsOnlyTheEditedHexWhenItIsInTheWindow) {
    const struct {
        const char* hex;
        int column, row;
        bool inWindow;
    } cases[] = {{"0503", 5, 3, true}, {"1411", 14, 11, true}, {"1511", 15, 11, false}, {"1412", 14, 12, false},
                 {"2020", 20, 20, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.hex);
        GameDir dir;
        HexWorld world;
        world.WriteTo(dir, kGame);
        // Army/Navy, Dark Servant on, Save & Exit.
        Session session(dir, kGame, Script({Choose(3), Typed(c.hex), Enter(), Choose(1), Choose(2), Choose(4)}));
        session.s.ShowIcons = true;
        drawWholeMap(session.s);
        const auto before = pixels(session);
        const MenuRun run = runHexMenu(session);
        EXPECT_FALSE(run.ended);
        EXPECT_EQ(run.left, 0);
        EXPECT_EQ(run.top, 0);
        world.Hex(c.column, c.row).DarkArmy = 1;
        ASSERT_EQ(dir.Bytes(kGame), world.HexBytes());

        Session fresh(dir, kGame, {});
        fresh.s.ShowIcons = true;
        drawWholeMap(fresh.s);
        if (c.inWindow) {
            EXPECT_NE(pixels(session), before) << "the army icon appears";
            EXPECT_EQ(pixels(session), pixels(fresh));
        } else {
            EXPECT_EQ(pixels(session), before);
        }
    }
}

// A bridge removed on the side between a hex just outside the window and its
// neighbour inside leaves no half of the bridge on the window.
TEST(HexMenu, BridgeEditOutsideTheWindowRedrawsTheNeighbourInside) {
    GameDir dir;
    HexWorld world;
    world.Map(15, 5).MinorRivers = SideBit(Direction::W);
    world.Map(14, 5).MinorRivers = SideBit(Direction::E);
    world.Hex(15, 5).Bridges = SideBit(Direction::W);
    world.Hex(14, 5).Bridges = SideBit(Direction::E);
    world.WriteTo(dir, kGame);
    // Bridges, W off, Save & Exit.
    Session session(dir, kGame, Script({Choose(3), Typed("1505"), Enter(), Choose(3), Choose(1), Choose(2)}));
    drawWholeMap(session.s);
    const auto before = pixels(session);
    const MenuRun run = runHexMenu(session);
    EXPECT_FALSE(run.ended);
    world.Hex(15, 5).Bridges = 0;
    world.Hex(14, 5).Bridges = 0;
    ASSERT_EQ(dir.Bytes(kGame), world.HexBytes());

    Session fresh(dir, kGame, {});
    drawWholeMap(fresh.s);
    EXPECT_NE(pixels(fresh), before) << "the fixture shows the bridge";
    EXPECT_EQ(pixels(session), pixels(fresh));
}

// --- Locate -----------------------------------------------------------------------

struct LocateCase {
    const char* what;
    const char* text;
    int left, top;  // 0, 0: no match
};

HexWorld namedWorld() {
    HexWorld w;
    // Record 5 comes before ALDERTON, so a search that skipped the blank would stop here and fail
    // the "aLd" case.
    w.Hex(5, 1).Name = PaddedName(" Aldgate");    // begins with a blank: never found
    w.Hex(30, 1).Name = PaddedName("ALDERTON");    // record 30
    // Record 44 * 19 + 20 = 856. It also starts with "ald", so that prefix must give record 30,
    // and only a fourth letter reaches this one.
    w.Hex(20, 20).Name = PaddedName("Aldwick");    // later in record order
    w.Hex(44, 10).Name = PaddedName("Eastmarch");  // record 440
    w.Hex(1, 39).Name = PaddedName("Zed's Ford");
    return w;
}

TEST(HexMenu, LocateFindsTheFirstPrefixInRecordOrder) {
    // The expected origins follow the Go To rule: ALDERTON at column 30, row 1 gives 23, 1, and
    // Eastmarch at 44, 10 gives 37 cut to 31, and 5. "Aldertons" fails because its last letter
    // falls beyond the stored name.
    const LocateCase cases[] = {
        {"three letters in mixed case", "aLd", 23, 1},
        {"a longer prefix", "aldw", 13, 15},
        {"record 440", "EAS", 31, 5},
        {"the whole name", "Eastmarch", 31, 5},
        {"punctuation compares as it is", "zed'", 1, 29},
        {"a prefix longer than the name", "Aldertons", 0, 0},
        {"not a prefix", "dgate", 0, 0},
    };
    GameDir dir;
    namedWorld().WriteTo(dir, kGame);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The second Enter is for the cases without a match, where the message waits for a key.
        Session session(dir, kGame, Script({Choose(4), Typed(c.text), Enter(), Enter()}));
        const MenuRun run = runHexMenu(session);
        EXPECT_FALSE(run.ended);
        EXPECT_EQ(run.left, c.left);
        EXPECT_EQ(run.top, c.top);
        // The bell belongs to the failed search alone; a left column of 0 marks those cases.
        EXPECT_EQ(session.host.Bells(), c.left == 0 ? 1 : 0);
    }
}

TEST(HexMenu, LocateWithoutAMatchSaysSoWithTheBell) {
    GameDir dir;
    namedWorld().WriteTo(dir, kGame);
    const auto before = dir.Bytes(kGame);
    // One Enter fewer than above, so the run stops while the message is showing.
    Session session(dir, kGame, Script({Choose(4), Typed("qqq"), Enter()}));
    const MenuRun run = runHexMenu(session);
    EXPECT_TRUE(run.ended) << "the message waits for a key or click";
    EXPECT_EQ(session.FrameText(15, 34, 15), "No match found.");
    // The text starts at x = 8 * 33 = 264 and its 15 cells end before 384, which leaves one blank
    // cell on each side of the box.
    testing::ExpectPanelAt(session.host, {256, 223, 392, 240});
    EXPECT_EQ(session.host.Bells(), 1);
    EXPECT_EQ(dir.Bytes(kGame), before);
}

TEST(HexMenu, LocateWithALeadingBlankDoesNothing) {
    GameDir dir;
    namedWorld().WriteTo(dir, kGame);
    // " Aldgate" is exactly the name of record 5, yet it gives neither a move nor a message. A
    // leading blank is a third outcome, apart from a match and a miss.
    for (const char* text : {" Aldgate", " ald"}) {
        SCOPED_TRACE(text);
        Session session(dir, kGame, Script({Choose(4), Typed(text), Enter()}));
        const MenuRun run = runHexMenu(session);
        EXPECT_FALSE(run.ended) << "no message is shown";
        EXPECT_EQ(run.left, 0);
        EXPECT_EQ(run.top, 0);
        EXPECT_EQ(session.host.Bells(), 0);
    }
}

TEST(HexMenu, LocateSearchesOnlyWholeRecordsOfTheFile) {
    GameDir dir;
    // Writes the map and base files as well; only the game file is replaced below.
    HexWorld{}.WriteTo(dir, kGame);
    // A file cut inside record 3, whose name would match.
    auto bytes = namedWorld().HexBytes();
    HexRecord h;
    h.Name = PaddedName("Cutoff");
    const auto third = EncodeHexRecord(h);
    std::copy(third.begin(), third.end(), bytes.begin() + 2 * kHexRecordSize);
    // Keeps two whole records and the first 30 bytes of the third.
    bytes.resize(2 * kHexRecordSize + 30);
    dir.Write(kGame, bytes);
    Session session(dir, kGame, {});
    EXPECT_EQ(LocateName(session.s, "cut"), 0);
    // Growing the vector fills the rest of record 3 with zeros. The record is whole again, and its
    // name, kept in the first 30 bytes, is found.
    bytes.resize(3 * kHexRecordSize);
    dir.Write(kGame, bytes);
    // The result is the record number, counted from 1. The same session sees each new version of
    // the file, so the search must read it afresh on every call.
    EXPECT_EQ(LocateName(session.s, "cut"), 3);
    // A missing file counts as no match and raises no error.
    std::filesystem::remove(dir / kGame);
    EXPECT_EQ(LocateName(session.s, "cut"), 0);
}

// --- The information panel ----------------------------------------------------------

void showPanel(const GameDir& dir, const std::function<void(Session&)>& check, int column = 10, int row = 10) {
    Session session(dir, kGame, {});
    // With no input the panel throws from its wait, before it can be removed. The check then reads
    // the last frame, which still holds the panel.
    EXPECT_THROW(ShowHexInfo(session.s, column, row, HexInfoMode::Show), HostInputEnded);
    check(session);
}

TEST(HexInfo, SmallPanelForAHexWithoutSizeOrDefences) {
    GameDir dir;
    HexWorld world;
    world.Hex(10, 10) = testing::Place("Crossroads", 0, 0);
    // An army and a dock don't call for the big panel; only size and defences do.
    world.Hex(10, 10).FreeArmy = 1;
    world.Hex(10, 10).Docks = 1;
    world.WriteTo(dir, kGame);
    showPanel(dir, [](Session& session) {
        EXPECT_EQ(session.FrameText(15, 37, 9), "Hex: 1010");
        EXPECT_EQ(session.FrameText(16, 33, 15), "Terrain: Plains");
        testing::ExpectPanelAt(session.host, {216, 223, 416, 256});
        // The small panel spans (216, 223)-(416, 256) and nothing more.
        EXPECT_EQ(session.host.LastFrameAt(230, 240), 11);
        // This point and the next lie inside the big panel's box of (88, 175)-(552, 304), so they
        // would not both be black if that panel had been drawn.
        EXPECT_EQ(session.host.LastFrameAt(205, 240), 0);
        EXPECT_EQ(session.host.LastFrameAt(300, 262), 0);
    });
}

TEST(HexInfo, BigPanelShowsEveryValue) {
    GameDir dir;
    HexWorld world;
    HexRecord& h = world.Hex(10, 10);
    // h refers to the record inside the world, and this assignment replaces all of it. The other
    // fields must be set afterwards or they would be lost.
    h = testing::Place("Old Town", 3, 1);
    h.Docks = 2;
    h.Alliance = 3;
    h.Capital = 1;
    h.Hidden = 0;
    world.Map(10, 10).Terrain = kForest;
    world.WriteTo(dir, kGame);
    showPanel(dir, [](Session& session) {
        // Trailing blanks in a text are compared too, so they prove that nothing else is printed
        // in those cells.
        const struct {
            int row, column;
            std::string text;
        } lines[] = {
            {12, 18, "Hex: 1010"},       {12, 46, "Terrain: Forest"},
            {14, 17, "Name: Old Town            "},
            {14, 49, "Size: Town"},      {15, 13, "Defenses: Tower"},
            {15, 48, "Docks: Port"},     {17, 15, "Nation:  "},
            {17, 45, "Alliance: Neutrals"}, {19, 14, "Capital: Yes"},
            {19, 46, "Hidden?: No"},
        };
        for (const auto& l : lines) {
            EXPECT_EQ(session.FrameText(l.row, l.column, static_cast<int>(l.text.size())), l.text)
                << "row " << l.row << " column " << l.column;
        }
        testing::ExpectPanelAt(session.host, {88, 175, 552, 304});
        // ExpectPanelAt looks only at the middle of each edge. These points add two opposite
        // corners of the fill and a spot outside the left edge.
        EXPECT_EQ(session.host.LastFrameAt(95, 180), 11);
        EXPECT_EQ(session.host.LastFrameAt(545, 300), 11);
        EXPECT_EQ(session.host.LastFrameAt(80, 180), 0);
    });
}

TEST(HexInfo, DefencesAloneGiveTheBigPanelWithAnEmptySize) {
    GameDir dir;
    HexWorld world;
    // Size 0 with defences 2: either value alone is enough for the big panel, and a size of 0
    // prints no word after its label.
    world.Hex(10, 10) = testing::Place("", 0, 2);
    world.WriteTo(dir, kGame);
    showPanel(dir, [](Session& session) {
        EXPECT_EQ(session.FrameText(12, 18, 9), "Hex: 1010");
        EXPECT_EQ(session.FrameText(14, 49, 16), "Size:           ");
        EXPECT_EQ(session.FrameText(15, 13, 14), "Defenses: Fort");
    });
}

struct CodeCase {
    const char* what;
    std::function<void(HexRecord&)> set;
    int row, column;
    std::string text;
};

TEST(HexInfo, CodesOutsideTheTablesShowTheLabelAlone) {
    // Two cases are not blank: docks 0 has a word of its own, None, and any hidden value tested
    // other than 0 reads as Yes, even -1. The blanks after the other labels show that no
    // neighbouring table entry is printed.
    const CodeCase cases[] = {
        {"alliance 0", [](HexRecord& h) { h.Alliance = 0; }, 17, 45, "Alliance:        "},
        {"alliance 4", [](HexRecord& h) { h.Alliance = 4; }, 17, 45, "Alliance:        "},
        {"docks 3", [](HexRecord& h) { h.Docks = 3; }, 15, 48, "Docks:       "},
        {"docks 0", [](HexRecord& h) { h.Docks = 0; }, 15, 48, "Docks: None"},
        {"nation 26", [](HexRecord& h) { h.Nation = 26; }, 17, 15, "Nation:          "},
        {"hidden -1", [](HexRecord& h) { h.Hidden = -1; }, 19, 46, "Hidden?: Yes"},
        {"defenses 6", [](HexRecord& h) { h.Defenses = 6; }, 15, 13, "Defenses:        "},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        GameDir dir;
        HexWorld world;
        // Size 1 brings up the big panel even when the case leaves the defences at 0; the small
        // one shows none of these fields.
        world.Hex(10, 10) = testing::Place("Somewhere", 1, 0);
        c.set(world.Hex(10, 10));
        world.WriteTo(dir, kGame);
        showPanel(dir, [&](Session& session) {
            EXPECT_EQ(session.FrameText(c.row, c.column, static_cast<int>(c.text.size())), c.text);
        });
    }
}

struct TerrainCase {
    int terrain, coast, major, minor;
    std::string text;
};

TEST(HexInfo, TerrainTextAndItsCentring) {
    const TerrainCase cases[] = {
        {kPlains, 0, 0, 0, "Plains"},
        {kPlains, 4, 0, 0, "Shore"},
        {kPlains, 0, SideBit(Direction::SW), 0, "Shore"},
        {kPlains, 0, 0, SideBit(Direction::SW), "Plains"},
        {kOpenSea, 0, 0, 0, "Open Sea"},
        {kCoastalWater, 3, 0, 0, "Coastal Water"},
        {kHills, 0, 0, 0, "Hills/Rough"},
        {kMountains, 1, 0, 0, "Mountains"},
        {kSwamp, 0, 0, 0, "Swamp"},
        {kDesert, 0, 0, 0, "Desert"},
        {kForest, 0, 4, 0, "Forest"},
        {8, 0, 0, 0, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        GameDir dir;
        HexWorld world;
        MapRecord& m = world.Map(3, 4);
        m.Terrain = static_cast<std::int16_t>(c.terrain);
        m.Coast = static_cast<std::int16_t>(c.coast);
        m.MajorRivers = static_cast<std::int16_t>(c.major);
        m.MinorRivers = static_cast<std::int16_t>(c.minor);
        world.WriteTo(dir, kGame);
        const std::string terrain = "Terrain: " + c.text;
        const int v = (23 - static_cast<int>(terrain.size())) / 2;
        showPanel(
            dir,
            [&](Session& session) {
                EXPECT_EQ(session.FrameText(15, v + 33, 9), "Hex: 0304");
                EXPECT_EQ(session.FrameText(16, v + 29, static_cast<int>(terrain.size())), terrain);
            },
            3, 4);
    }
}

TEST(HexInfo, PanelIsRemovedWithoutATrace) {
    GameDir dir;
    HexWorld world;
    world.Hex(10, 10) = testing::Place("Old Town", 3, 1);
    world.WriteTo(dir, kGame);
    Session session(dir, kGame, Enter());
    // The two colours meet underneath the big panel, so restoring it with one plain colour would
    // be noticed.
    session.s.screen.FillBox(0, 0, 639, 479, 5);
    session.s.screen.FillBox(100, 100, 500, 300, 9);
    const std::vector<std::uint8_t> before(session.s.screen.Pixels().begin(), session.s.screen.Pixels().end());
    // The single Enter closes the panel, and in Show mode the call returns false.
    EXPECT_FALSE(ShowHexInfo(session.s, 10, 10, HexInfoMode::Show));
    EXPECT_TRUE(std::equal(before.begin(), before.end(), session.s.screen.Pixels().begin()));
    // It was on the screen while it waited.
    EXPECT_EQ(session.host.LastFrameAt(95, 180), 11);
}

TEST(NationName, EmptyOutsideOneToTwentyFive) {
    GameDir dir;
    Session session(dir, "1650.007", {});
    // The values sit just outside both ends of the range, with one far beyond it.
    for (int n : {0, -1, 26, 100}) EXPECT_EQ(NationName(session.s, n), "") << n;
}

TEST(NationName, TheScenarioComesFromTheGameFileName) {
    GameDir dir;
    Session session(dir, "1650.007", {});
    for (int n = 1; n <= 25; ++n) {
        // Set again on every pass, because the pass before ended with the other scenario.
        session.s.Game = *GameId::FromFileName("1650.007");
        EXPECT_EQ(NationName(session.s, n), NationNameOf(1, n)) << n;
        // Without this, two empty names would compare equal and the line above would prove
        // nothing.
        EXPECT_FALSE(NationName(session.s, n).empty()) << n;
        session.s.Game = *GameId::FromFileName("2950.000");
        EXPECT_EQ(NationName(session.s, n), NationNameOf(2, n)) << n;
    }
}

}  // namespace
}  // namespace vh
