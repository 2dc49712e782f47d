// The hex editor: the base-data warning, armies, the population centre with
// the panel's values rewritten in place, and bridges on both sides of a river.

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <functional>

#include "hex_fixture.h"
#include "map_utility/hex_editor.h"
#include "map_utility/hex_info.h"
#include "map_utility/hex_menu.h"
#include "map_utility/startup.h"
#include "records/file_steps.h"
#include "support/unprivileged.h"

namespace vh {
namespace {

using testing::Choose;
using testing::Enter;
using testing::Escape;
using testing::GameDir;
using testing::RunWithoutPrivileges;
using testing::HexWorld;
using testing::RecordIn;
using testing::Script;
using testing::Session;
using testing::Typed;

// The extension is not .000, so edits of this file bring up no base-data warning and a script's
// first step goes straight to the editor's menu.
constexpr const char* kGame = "1650.007";
// Column 10, row 10 is an interior hex with all six neighbours on the map, so bridge edits here
// have a record to update on each side.
constexpr int kCol = 10;
constexpr int kRow = 10;

// Runs the editor on hex (kCol, kRow) to the end of the script. Returns what
// the edit did; `ended` tells whether the script ran out inside a dialog.
struct EditRun {
    // Keeps its default value when the script runs out, because the assignment from EditHex is
    // then never reached.
    HexEdit edit;
    bool ended = false;
};
// The script decides where a run stops. If its steps are used up while a dialog still waits for
// input, HostInputEnded unwinds out of EditHex and the last frame shows that dialog. A test can so
// read an open menu by leaving out the keys that would close it.
EditRun runEditor(Session& session, int column = kCol, int row = kRow) {
    EditRun run;
    try {
        run.edit = EditHex(session.s, column, row);
    } catch (const HostInputEnded&) {
        run.ended = true;
    }
    return run;
}

// Fills with spaces to the width of a panel field, so that a comparison also proves the cells
// after a short value are blank. "Camp" at width 14 becomes four letters and ten spaces. Text
// longer than the width is cut.
std::string padded(std::string_view text, std::size_t width) {
    std::string t(text);
    t.resize(width, ' ');
    return t;
}

// --- The warning about base set-up data -------------------------------------

struct WarningCase {
    const char* file;
    bool warns;
};
// The two .000 files warn and the others do not. 2950.100 also ends in two zeros, so it shows that
// the whole extension has to match.
constexpr WarningCase kWarningCases[] = {
    {"1650.000", true},
    {"2950.000", true},
    {"1650.007", false},
    {"2950.100", false},
};

// The redraw after an edit draws each of its hexes from the records the
// files hold once the edit is over.
void expectEditedWorldAsTheFilesHoldIt(const Session& session, Hex hex, const HexEdit& edit) {
    const World edited = EditedWorld(session.s, hex, edit);
    const World files = ReadWorld(session.s);
    std::vector<Hex> drawn = {hex};
    for (const Direction d : kDirections) {
        if ((edit.changedBridgeSides & SideBit(d)) == 0) continue;
        if (const auto n = NeighbourHex(d, hex)) drawn.push_back(*n);
    }
    for (const Hex h : drawn) {
        SCOPED_TRACE(::testing::Message() << "hex " << h.column << "," << h.row);
        EXPECT_EQ(EncodeMapRecord(edited.MapRecordOf(h)), EncodeMapRecord(files.MapRecordOf(h)));
        EXPECT_EQ(EncodeHexRecord(edited.HexRecordOf(h)), EncodeHexRecord(files.HexRecordOf(h)));
    }
}

TEST(HexEditor, WarnsOnlyForBaseSetupFiles) {
    for (const auto& c : kWarningCases) {
        SCOPED_TRACE(c.file);
        GameDir dir;
        HexWorld{}.WriteTo(dir, c.file);
        // With an empty script the editor stops at the first dialog that asks for input, and the
        // last frame shows which one it was.
        Session session(dir, c.file, {});
        const EditRun run = runEditor(session);
        // The script ends in the first dialog: the warning or the menu.
        EXPECT_TRUE(run.ended);
        // The bell belongs to the warning: one ring for a base file, none when the menu opens
        // directly.
        EXPECT_EQ(session.host.Bells(), c.warns ? 1 : 0);
        EXPECT_EQ(session.FrameText(15, 28, 25) == "WARNING: You are about to", c.warns);
        if (c.warns) {
            EXPECT_EQ(session.FrameText(16, 28, 26), "alter your base setup data");
            testing::ExpectPanelAt(session.host, {208, 223, 432, 256});
        }
    }
}

TEST(HexEditor, WarnsOnceUntilTheSetupDataIsChosenAgain) {
    GameDir dir;
    HexWorld{}.WriteTo(dir, "2950.000");
    const auto before = dir.Bytes("2950.000");
    // Dismiss the warning, then cancel the editor's menu: the warning still
    // counts as given.
    Session session(dir, "2950.000", Script({Enter(), Escape()}));
    EXPECT_FALSE(runEditor(session).edit.written);
    EXPECT_EQ(session.host.Bells(), 1);
    EXPECT_TRUE(session.s.BaseEditWarned);

    session.host.Then(Escape());
    EXPECT_FALSE(runEditor(session).edit.written);
    EXPECT_EQ(session.host.Bells(), 1) << "second edit in the same run warns again";

    // Set-up Data clears the flag.
    session.s.BaseEditWarned = false;
    session.host.Then(Enter()).Then(Escape());
    EXPECT_FALSE(runEditor(session).edit.written);
    EXPECT_EQ(session.host.Bells(), 2);
    EXPECT_EQ(dir.Bytes("2950.000"), before);
}

// Drives the whole program through its menu bar instead of calling EditHex, so the warning flag
// has to be cleared by the Set-up Data choice itself. Three edits in one run must give two bells.
TEST(HexEditor, SetupDataReArmsTheWarningInAWholeRun) {
    GameDir dir;
    HexWorld{}.WriteTo(dir, kGame);
    const auto baseBefore = dir.Bytes("2950.000");
    testing::WriteParams(dir, 1007, 1, 1, 0, 2);
    const auto setupData = Script({testing::MenuBar(1), Choose(4), Choose(2), Enter()});  // then the title box
    const auto edit = testing::RightClickHex(5, 5, 1);
    // The steps depend on when the warning appears. An edit that warns takes Enter for the warning
    // and Escape for the menu, while the silent one takes Escape alone.
    ScriptedHost host(Script({Enter(),
                              setupData, edit, Enter(), Escape(),  // warned
                              edit, Escape(),                      // not again
                              setupData, edit, Enter(), Escape()}));  // re-armed
    RunMapUtility(host, dir.Path(), std::cout);
    // No step may be left over. Together with the bell count this shows that the run got through
    // all three edits and not just the first.
    EXPECT_EQ(host.StepsLeft(), 0u);
    EXPECT_EQ(host.Bells(), 2);
    EXPECT_EQ(dir.Bytes("2950.000"), baseBefore);
}

TEST(HexEditor, TheMenuIsTitledWithTheHexNumber) {
    GameDir dir;
    HexWorld{}.WriteTo(dir, kGame);
    Session session(dir, kGame, {});
    // Column 7 and row 3 give 0703: two digits for the column, then two for the row. Using
    // different numbers shows up a swap of the two.
    EXPECT_TRUE(runEditor(session, 7, 3).ended);
    EXPECT_EQ(session.FrameText(14, 33, 9), "Hex: 0703");
    EXPECT_EQ(session.FrameText(15, 32, 9, true), "Army/Navy");
    EXPECT_EQ(session.FrameText(16, 32, 17), "Population Center");
    EXPECT_EQ(session.FrameText(17, 32, 7), "Bridges");
}

// --- Army/Navy ----------------------------------------------------------------

struct ArmyCase {
    const char* what;
    std::array<int, 3> before;
    std::vector<ScriptStep> keys;  // inside the Army/Navy menu
    std::array<int, 3> after;
    bool written;
};

TEST(HexEditor, ArmyToggles) {
    // A toggle turns 1 into 0 and any other value tried here into 1. A field holding 2 thus ends
    // as 1 after one choice, while 0 toggled twice is 0 again and counts as no change. Item 4
    // saves.
    const ArmyCase cases[] = {
        {"Free People twice, then save", {0, 0, 0}, Script({Choose(1), Choose(1), Choose(4)}), {0, 0, 0}, false},
        {"a field holding 2 becomes 1", {2, 0, 0}, Script({Choose(1), Choose(4)}), {1, 0, 0}, true},
        {"Neutral on, then save", {0, 0, 0}, Script({Choose(3), Choose(4)}), {0, 0, 1}, true},
        {"Dark Servant off", {1, 1, 1}, Script({Choose(2), Choose(4)}), {1, 0, 1}, true},
        {"Escape puts the values back", {0, 1, 0}, Script({Choose(2), Choose(3), Escape()}), {0, 1, 0}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        GameDir dir;
        HexWorld world;
        world.Hex(kCol, kRow) = testing::Place("Ford", 2, 0);
        // The reference stays in use after the run, when the same record is changed to the
        // expected values. It is taken after the assignment of Place, which replaces the whole
        // record.
        HexRecord& h = world.Hex(kCol, kRow);
        h.FreeArmy = static_cast<std::int16_t>(c.before[0]);
        h.DarkArmy = static_cast<std::int16_t>(c.before[1]);
        h.NeutralArmy = static_cast<std::int16_t>(c.before[2]);
        // Gives the record bridges that an army edit has to leave alone. The comparison of the
        // whole file would show their loss.
        h.Bridges = 9;
        world.WriteTo(dir, kGame);
        const auto mapBefore = dir.Bytes("Map.Dat");

        // The first Choose(1) picks Army/Navy in the editor's menu. The case's own keys then act
        // inside that submenu.
        Session session(dir, kGame, Script({Choose(1), c.keys}));
        const EditRun run = runEditor(session);
        EXPECT_FALSE(run.ended);
        EXPECT_EQ(run.edit.written, c.written);
        if (run.edit.written) expectEditedWorldAsTheFilesHoldIt(session, {kCol, kRow}, run.edit);

        // Only these three fields are changed in the expected world, so the byte comparison below
        // also proves that nothing else in the game file moved.
        h.FreeArmy = static_cast<std::int16_t>(c.after[0]);
        h.DarkArmy = static_cast<std::int16_t>(c.after[1]);
        h.NeutralArmy = static_cast<std::int16_t>(c.after[2]);
        EXPECT_EQ(dir.Bytes(kGame), world.HexBytes());
        EXPECT_EQ(dir.Bytes("Map.Dat"), mapBefore);
    }
}

TEST(HexEditor, ArmyMenuMarksEveryNonzeroField) {
    GameDir dir;
    HexWorld world;
    // The values 2 and -1 show that the mark means "not zero" and not "equal to 1" or "greater
    // than 0".
    world.Hex(kCol, kRow).FreeArmy = 2;
    world.Hex(kCol, kRow).NeutralArmy = -1;
    world.WriteTo(dir, kGame);
    Session session(dir, kGame, Choose(1));
    EXPECT_TRUE(runEditor(session).ended);
    EXPECT_EQ(session.FrameText(13, 33, 9), "Army/Navy");
    EXPECT_EQ(session.FrameText(14, 32, 15, true), "(+) Free People");
    EXPECT_EQ(session.FrameText(15, 32, 16), "( ) Dark Servant");
    EXPECT_EQ(session.FrameText(16, 32, 11), "(+) Neutral");
    EXPECT_EQ(session.FrameText(17, 32, 11), "Save & Exit");
}

// --- Bridges ------------------------------------------------------------------

// Hex (10, 10) lies in an even row: its neighbours are NE (11, 9), E (11, 10),
// SE (11, 11), SW (10, 11), W (9, 10) and NW (10, 9).
struct BridgeCase {
    const char* what;
    std::function<void(HexWorld&)> setup;
    std::vector<ScriptStep> keys;  // inside the Bridges menu
    std::function<void(HexWorld&)> expect;
    bool written;
};

TEST(HexEditor, BridgesOnBothSidesOfARiver) {
    const auto riversEandSW = [](HexWorld& w) { w.Map(kCol, kRow).MinorRivers = (SideBit(Direction::E)) | (SideBit(Direction::SW)); };
    const BridgeCase cases[] = {
        {"a bridge set on E",
         riversEandSW,
         Script({Choose(1), Choose(3)}),
         [](HexWorld& w) {
             w.Hex(kCol, kRow).Bridges = 2;
             w.Hex(11, 10).Bridges = 16;
         },
         true},
        {"a bridge cleared on SW",
         [&](HexWorld& w) {
             riversEandSW(w);
             w.Hex(kCol, kRow).Bridges = 2 | 8;
             w.Hex(11, 10).Bridges = 16;
             w.Hex(10, 11).Bridges = 1 | 4;
         },
         Script({Choose(2), Choose(3)}),
         [](HexWorld& w) {
             w.Hex(kCol, kRow).Bridges = 2;
             w.Hex(10, 11).Bridges = 4;
         },
         true},
        {"a neighbour that disagreed is put right without a change here",
         [&](HexWorld& w) {
             riversEandSW(w);
             w.Hex(10, 11).Bridges = 1 | 4;
         },
         Choose(3),
         [](HexWorld& w) { w.Hex(10, 11).Bridges = 4; },
         false},
        {"E set and cleared again",
         riversEandSW,
         Script({Choose(1), Choose(1), Choose(3)}),
         [](HexWorld&) {},
         false},
        {"a bit on a side without a river stays, and its neighbour follows",
         [&](HexWorld& w) {
             riversEandSW(w);
             w.Hex(kCol, kRow).Bridges = 32;
         },
         Script({Choose(1), Choose(3)}),
         [](HexWorld& w) {
             w.Hex(kCol, kRow).Bridges = 32 | 2;
             w.Hex(11, 10).Bridges = 16;
             w.Hex(10, 9).Bridges = 4;
         },
         true},
        {"a major river counts as well",
         [](HexWorld& w) { w.Map(kCol, kRow).MajorRivers = SideBit(Direction::NW); },
         Script({Choose(1), Choose(2)}),
         [](HexWorld& w) {
             w.Hex(kCol, kRow).Bridges = 32;
             w.Hex(10, 9).Bridges = 4;
         },
         true},
        {"Escape writes nothing",
         [&](HexWorld& w) {
             riversEandSW(w);
             w.Hex(10, 11).Bridges = 1;
         },
         Script({Choose(1), Escape()}),
         [](HexWorld&) {},
         false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        GameDir dir;
        HexWorld world;
        world.Hex(kCol, kRow) = testing::Place("Bridgend", 3, 1);
        world.Hex(kCol, kRow).DarkArmy = 1;
        c.setup(world);
        world.WriteTo(dir, kGame);
        const auto mapBefore = dir.Bytes("Map.Dat");

        Session session(dir, kGame, Script({Choose(3), c.keys}));
        const EditRun run = runEditor(session);
        EXPECT_FALSE(run.ended);
        EXPECT_EQ(run.edit.written, c.written);
        if (run.edit.written) expectEditedWorldAsTheFilesHoldIt(session, {kCol, kRow}, run.edit);
        c.expect(world);
        EXPECT_EQ(dir.Bytes(kGame), world.HexBytes());
        EXPECT_EQ(dir.Bytes("Map.Dat"), mapBefore);
    }
}

TEST(HexEditor, BridgeOnTheMapEdgeHasNoNeighbourToWrite) {
    GameDir dir;
    HexWorld world;
    world.Map(44, 2).MinorRivers = (SideBit(Direction::E)) | (SideBit(Direction::W));
    world.WriteTo(dir, kGame);
    Session session(dir, kGame, Script({Choose(3), Choose(1), Choose(3)}));
    const EditRun run = runEditor(session, 44, 2);
    EXPECT_TRUE(run.edit.written);
    world.Hex(44, 2).Bridges = 2;
    EXPECT_EQ(dir.Bytes(kGame), world.HexBytes());
}

// Hex (10, 11) lies in an odd row: its neighbours are NE (10, 10), E (11, 11),
// SE (10, 12), SW (9, 12), W (9, 11) and NW (9, 10). Each neighbour's side
// towards the hex follows it; the neighbours' other bits stay.
TEST(HexEditor, BridgesOfAnOddRowHexReachAllSixNeighbours) {
    const struct {
        int column, row, towardsHex;
    } neighbours[] = {
        {10, 10, SideBit(Direction::SW)}, {11, 11, SideBit(Direction::W)}, {10, 12, SideBit(Direction::NW)},
        {9, 12, SideBit(Direction::NE)},  {9, 11, SideBit(Direction::E)},  {9, 10, SideBit(Direction::SE)},
    };
    for (const bool setting : {true, false}) {
        SCOPED_TRACE(setting ? "all six set" : "all six cleared");
        GameDir dir;
        HexWorld world;
        world.Map(10, 11).MajorRivers = 63;
        world.Hex(10, 11).Bridges = static_cast<std::int16_t>(setting ? 0 : 63);
        for (const auto& n : neighbours) {
            // One unrelated bit on the side facing away from the hex.
            const int away = (n.towardsHex << 3 | n.towardsHex >> 3) & 63;
            world.Hex(n.column, n.row).Bridges = static_cast<std::int16_t>(away | (setting ? 0 : n.towardsHex));
        }
        world.WriteTo(dir, kGame);
        Session session(dir, kGame,
                        Script({Choose(3), Choose(1), Choose(2), Choose(3), Choose(4), Choose(5), Choose(6),
                                Choose(7)}));
        const EditRun run = runEditor(session, 10, 11);
        EXPECT_FALSE(run.ended);
        EXPECT_TRUE(run.edit.written);
        world.Hex(10, 11).Bridges = static_cast<std::int16_t>(setting ? 63 : 0);
        for (const auto& n : neighbours) {
            std::int16_t& b = world.Hex(n.column, n.row).Bridges;
            b = static_cast<std::int16_t>(setting ? b | n.towardsHex : b & ~n.towardsHex);
        }
        EXPECT_EQ(dir.Bytes(kGame), world.HexBytes());
    }
}

// The items are written without a bridge mark; the test puts the mark on the first one itself.
struct BridgeMenuCase {
    int major, minor;
    std::vector<std::string> items;
};

TEST(HexEditor, BridgesMenuListsOnlyRiverSides) {
    const BridgeMenuCase cases[] = {
        {0, (SideBit(Direction::E)) | (SideBit(Direction::SW)), {"( ) E", "( ) SW", "Save & Exit"}},
        {(SideBit(Direction::NE)) | (SideBit(Direction::NW)), SideBit(Direction::SE), {"( ) NE", "( ) SE", "( ) NW", "Save & Exit"}},
        {63, 0, {"( ) NE", "( ) E", "( ) SE", "( ) SW", "( ) W", "( ) NW", "Save & Exit"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << "major " << c.major << " minor " << c.minor);
        GameDir dir;
        HexWorld world;
        world.Map(kCol, kRow).MajorRivers = static_cast<std::int16_t>(c.major);
        world.Map(kCol, kRow).MinorRivers = static_cast<std::int16_t>(c.minor);
        // A bridge already on the first listed side shows its mark.
        world.Hex(kCol, kRow).Bridges = static_cast<std::int16_t>((c.major | c.minor) & -(c.major | c.minor));
        world.WriteTo(dir, kGame);
        Session session(dir, kGame, Choose(3));
        EXPECT_TRUE(runEditor(session).ended);
        EXPECT_EQ(session.FrameText(14, 36, 7), "Bridges");
        for (std::size_t i = 0; i < c.items.size(); ++i) {
            std::string expected = c.items[i];
            if (i == 0) expected[1] = '+';
            EXPECT_EQ(session.FrameText(15 + static_cast<int>(i), 35, static_cast<int>(expected.size()), i == 0),
                      expected);
        }
        // Nothing below the last item but the panel's frame.
        EXPECT_EQ(session.host.LastFrameAt(300, 16 * (15 + static_cast<int>(c.items.size()) - 1) + 8), 0);
    }
}

TEST(HexEditor, BridgesOnAHexWithoutRiversShowsAndWritesNothing) {
    GameDir dir;
    HexWorld world;
    // Roads, a coast and even stored bridges do not open the menu; only the two river fields
    // count.
    world.Map(kCol, kRow).Roads = 63;
    world.Map(kCol, kRow).Coast = 5;
    world.Hex(kCol, kRow).Bridges = 5;
    world.WriteTo(dir, kGame);
    const auto before = dir.Bytes(kGame);
    Session session(dir, kGame, Choose(3));
    // A copy is needed because the editor draws into the same pixels.
    const std::vector<std::uint8_t> screenBefore(session.s.screen.Pixels().begin(), session.s.screen.Pixels().end());
    const EditRun run = runEditor(session);
    // It returned without waiting for anything more.
    EXPECT_FALSE(run.ended);
    EXPECT_FALSE(run.edit.written);
    EXPECT_EQ(dir.Bytes(kGame), before);
    EXPECT_TRUE(std::equal(screenBefore.begin(), screenBefore.end(), session.s.screen.Pixels().begin()));
}

// --- Population Center ----------------------------------------------------------

HexRecord fullCenter() {
    HexRecord h = testing::Place("Long Named Place", 4, 5);
    h.Docks = 1;
    h.Capital = 1;
    h.Hidden = 0;
    h.Nation = 7;
    h.Alliance = 1;
    h.FreeArmy = 1;
    h.NeutralArmy = 1;
    h.Bridges = 2;
    return h;
}

// `shown` is as wide as the field being checked, so leftovers of a longer old value make the case
// fail. `expect` changes the record that the file should hold after saving.
struct ValueCase {
    const char* what;
    std::vector<ScriptStep> keys;  // inside the population-centre menu
    int row, column;
    std::string shown;  // the cells from (row, column) afterwards
    std::function<void(HexRecord&)> expect;
};

// Every sub-menu: the value on the panel is blanked and rewritten, and the
// record holds the new value after "Save & Exit".
TEST(HexEditor, PopulationCenterRewritesTheValueItChanged) {
    // Item numbers are not always the stored values. Size and defenses store the item number, but
    // their item 6 is None and stores 0, as does item 3 for docks. For capital and hidden, item 1
    // is No and stores 0, and item 2 is Yes and stores 1.
    const ValueCase cases[] = {
        {"size", Script({Choose(2), Choose(1)}), 5, 55, padded("Camp", 14), [](HexRecord& h) { h.Size = 1; }},
        {"size none", Script({Choose(2), Choose(6)}), 5, 55, padded("None", 14), [](HexRecord& h) { h.Size = 0; }},
        {"size cancelled", Script({Choose(2), Escape()}), 5, 55, padded("Major Town", 14), [](HexRecord&) {}},
        {"defenses", Script({Choose(3), Choose(2)}), 6, 23, padded("Fort", 7), [](HexRecord& h) { h.Defenses = 2; }},
        {"defenses none", Script({Choose(3), Choose(6)}), 6, 23, padded("None", 7),
         [](HexRecord& h) { h.Defenses = 0; }},
        {"docks", Script({Choose(5), Choose(2)}), 6, 55, padded("Port", 6), [](HexRecord& h) { h.Docks = 2; }},
        {"docks none", Script({Choose(5), Choose(3)}), 6, 55, padded("None", 6), [](HexRecord& h) { h.Docks = 0; }},
        {"capital", Script({Choose(6), Choose(1)}), 10, 23, "No ", [](HexRecord& h) { h.Capital = 0; }},
        {"capital cancelled", Script({Choose(6), Escape()}), 10, 23, "Yes", [](HexRecord&) {}},
        {"hidden", Script({Choose(7), Choose(2)}), 10, 55, "Yes ", [](HexRecord& h) { h.Hidden = 1; }},
        {"name", Script({Choose(1), Typed("Ab"), Enter()}), 5, 23, padded("Ab", 20),
         [](HexRecord& h) { h.Name = PaddedName("Ab"); }},
        {"name kept on Escape", Script({Choose(1), Typed("Zz"), Escape()}), 5, 23, padded("Long Named Place", 20),
         [](HexRecord&) {}},
        {"name kept on Enter", Script({Choose(1), Enter()}), 5, 23, padded("Long Named Place", 20),
         [](HexRecord&) {}},
        {"name cut to twenty", Script({Choose(1), Typed("Abcdefghij Klmnopqrstu"), Enter()}), 5, 23,
         "Abcdefghij Klmnopqrs", [](HexRecord& h) { h.Name = PaddedName("Abcdefghij Klmnopqrs"); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        GameDir dir;
        HexWorld world;
        world.Hex(kCol, kRow) = fullCenter();
        world.WriteTo(dir, kGame);
        {
            // The first session stops in the population-centre menu, with the new value on the
            // panel but not saved. The second plays the same keys from the unchanged file and adds
            // item 9, Save & Exit.
            Session session(dir, kGame, Script({Choose(2), c.keys}));
            EXPECT_TRUE(runEditor(session).ended);
            EXPECT_EQ(session.FrameText(c.row, c.column, static_cast<int>(c.shown.size())), c.shown);
        }
        EXPECT_EQ(dir.Bytes(kGame), world.HexBytes()) << "written before Save & Exit";
        {
            Session session(dir, kGame, Script({Choose(2), c.keys, Choose(9)}));
            const EditRun run = runEditor(session);
            EXPECT_FALSE(run.ended);
            // Expected for the cancelled cases too, since saving from this menu reports a change
            // even when no value is different.
            EXPECT_TRUE(run.edit.written);
        }
        c.expect(world.Hex(kCol, kRow));
        EXPECT_EQ(dir.Bytes(kGame), world.HexBytes());
    }
}

// After a value is rewritten, the whole panel looks exactly as a fresh
// panel of the edited record: nothing beyond the value's cells is blanked
// and nothing of the old value is left.
TEST(HexEditor, RewrittenPanelMatchesAFreshPanelOfTheEditedRecord) {
    const struct {
        const char* what;
        std::vector<ScriptStep> keys;  // inside the population-centre menu
        std::function<void(HexRecord&)> edit;
    } cases[] = {
        {"size", Script({Choose(2), Choose(1)}), [](HexRecord& h) { h.Size = 1; }},
        {"defenses", Script({Choose(3), Choose(2)}), [](HexRecord& h) { h.Defenses = 2; }},
        {"docks", Script({Choose(5), Choose(2)}), [](HexRecord& h) { h.Docks = 2; }},
        {"capital", Script({Choose(6), Choose(1)}), [](HexRecord& h) { h.Capital = 0; }},
        {"hidden", Script({Choose(7), Choose(2)}), [](HexRecord& h) { h.Hidden = 1; }},
        {"name", Script({Choose(1), Typed("Ab"), Enter()}), [](HexRecord& h) { h.Name = PaddedName("Ab"); }},
        {"nation", Script({Choose(4), Choose(2), Choose(10)}),
         [](HexRecord& h) {
             h.Nation = 20;
             h.Alliance = 2;
         }},
        {"neutral nation", Script({Choose(4), Choose(3), Choose(4), Choose(3)}),
         [](HexRecord& h) {
             h.Nation = 24;
             h.Alliance = 3;
         }},
        // A cancelled menu leaves the panel as it was.
        {"nation list cancelled", Script({Choose(4), Escape()}), [](HexRecord&) {}},
        {"nations cancelled", Script({Choose(4), Choose(2), Escape()}), [](HexRecord&) {}},
        {"alliance cancelled", Script({Choose(4), Choose(3), Choose(2), Escape()}), [](HexRecord&) {}},
        {"defenses cancelled", Script({Choose(3), Escape()}), [](HexRecord&) {}},
        {"docks cancelled", Script({Choose(5), Escape()}), [](HexRecord&) {}},
        {"hidden cancelled", Script({Choose(7), Escape()}), [](HexRecord&) {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        GameDir dir;
        HexWorld world;
        world.Hex(kCol, kRow) = fullCenter();
        world.WriteTo(dir, kGame);
        // Both sessions end waiting in the same population-centre menu, so their frames can be
        // compared whole, menu included.
        Session edited(dir, kGame, Script({Choose(2), c.keys}));
        EXPECT_TRUE(runEditor(edited).ended);

        c.edit(world.Hex(kCol, kRow));
        // The edited session never saved, so the file still holds the old record. It is replaced
        // here with the expected one for the fresh session to show.
        world.WriteTo(dir, kGame);
        Session fresh(dir, kGame, Choose(2));
        EXPECT_TRUE(runEditor(fresh).ended);
        // Two empty frames would compare equal and prove nothing.
        ASSERT_FALSE(fresh.host.LastFrame().empty());
        EXPECT_TRUE(edited.host.LastFrame() == fresh.host.LastFrame());
    }
}

// `group` is the item in the list of nation groups and `pick` the item inside it. The nation
// number is 10 * (group - 1) + pick, so group 2 and pick 5 give 15. `allianceKeys` is empty for
// the first two groups, which fix the alliance themselves.
struct NationCase {
    const char* what;
    int group, pick;
    std::vector<ScriptStep> allianceKeys;
    int nation, alliance;
    std::string allianceText;
};

TEST(HexEditor, NationAndAlliance) {
    const NationCase cases[] = {
        {"nation 4", 1, 4, {}, 4, 1, "Free People"},
        {"nation 10, the last of the Free People", 1, 10, {}, 10, 1, "Free People"},
        {"five neutral nations: a sixth step wraps to nation 21", 3, 6, Choose(3), 21, 3, "Neutrals"},
        {"nation 15", 2, 5, {}, 15, 2, "Dark Servants"},
        {"neutral nation 23 with the Dark Servants", 3, 3, Choose(2), 23, 2, "Dark Servants"},
        {"neutral nation 21 stays neutral", 3, 1, Choose(3), 21, 3, "Neutrals"},
        {"neutral nation 23, alliance cancelled", 3, 3, Escape(), 7, 1, "Free People"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        GameDir dir;
        HexWorld world;
        world.Hex(kCol, kRow) = fullCenter();
        world.WriteTo(dir, kGame);
        const auto keys = Script({Choose(2), Choose(4), Choose(c.group), Choose(c.pick), c.allianceKeys});
        {
            Session session(dir, kGame, keys);
            EXPECT_TRUE(runEditor(session).ended);
            EXPECT_EQ(session.FrameText(8, 23, 17), padded(NationName(session.s, c.nation), 17));
            EXPECT_EQ(session.FrameText(8, 55, 13), padded(c.allianceText, 13));
        }
        {
            Session session(dir, kGame, Script({keys, Choose(9)}));
            EXPECT_TRUE(runEditor(session).edit.written);
        }
        world.Hex(kCol, kRow).Nation = static_cast<std::int16_t>(c.nation);
        world.Hex(kCol, kRow).Alliance = static_cast<std::int16_t>(c.alliance);
        EXPECT_EQ(dir.Bytes(kGame), world.HexBytes());
    }
}

TEST(HexEditor, UnknownNationClearsNationAndAlliance) {
    GameDir dir;
    HexWorld world;
    world.Hex(kCol, kRow) = fullCenter();
    world.WriteTo(dir, kGame);
    // Item 4 of the nation groups sets the nation to unknown at once, with no list and no alliance
    // question after it.
    const auto keys = Script({Choose(2), Choose(4), Choose(4)});
    {
        Session session(dir, kGame, keys);
        EXPECT_TRUE(runEditor(session).ended);
        // The label stays and only the 17 value cells after it are blank: 15 plus the 8 characters
        // of "Nation: " is column 23, where the value starts.
        EXPECT_EQ(session.FrameText(8, 15, 25), "Nation: " + std::string(17, ' '));
        EXPECT_EQ(session.FrameText(8, 45, 23), "Alliance: " + std::string(13, ' '));
    }
    Session session(dir, kGame, Script({keys, Choose(9)}));
    EXPECT_TRUE(runEditor(session).edit.written);
    world.Hex(kCol, kRow).Nation = 0;
    world.Hex(kCol, kRow).Alliance = 0;
    EXPECT_EQ(dir.Bytes(kGame), world.HexBytes());
}

TEST(HexEditor, DeleteKeepsArmiesAndLeavesTheSmallPanel) {
    GameDir dir;
    HexWorld world;
    world.Hex(kCol, kRow) = fullCenter();
    world.Hex(kCol, kRow).Hidden = 1;
    world.WriteTo(dir, kGame);
    {
        Session session(dir, kGame, Script({Choose(2), Choose(8)}));
        EXPECT_TRUE(runEditor(session).ended);
        const struct {
            int row, column, count;
        } values[] = {
            {5, 23, 20}, {5, 55, 14}, {6, 23, 7}, {6, 55, 6}, {8, 23, 17}, {8, 55, 13}, {10, 23, 3}, {10, 55, 3},
        };
        for (const auto& v : values) {
            EXPECT_EQ(session.FrameText(v.row, v.column, v.count), std::string(static_cast<std::size_t>(v.count), ' '))
                << "row " << v.row << " column " << v.column;
        }
        EXPECT_EQ(session.FrameText(5, 17, 6), "Name: ");
    }
    {
        Session session(dir, kGame, Script({Choose(2), Choose(8), Choose(9)}));
        EXPECT_TRUE(runEditor(session).edit.written);
    }
    HexRecord expected;  // Hidden too is cleared
    expected.FreeArmy = 1;
    expected.NeutralArmy = 1;
    expected.Bridges = 2;
    world.Hex(kCol, kRow) = expected;
    EXPECT_EQ(dir.Bytes(kGame), world.HexBytes());

    // The information panel now takes its small form.
    Session info(dir, kGame, {});
    EXPECT_THROW(ShowHexInfo(info.s, kCol, kRow, HexInfoMode::Show), HostInputEnded);
    EXPECT_EQ(info.FrameText(15, 37, 9), "Hex: 1010");
    EXPECT_EQ(info.FrameText(16, 33, 15), "Terrain: Plains");
    EXPECT_EQ(info.host.LastFrameAt(100, 200), 0) << "the big panel is not shown";
}

TEST(HexEditor, SaveWithNothingAlteredStillReportsAChange) {
    GameDir dir;
    HexWorld world;
    world.Hex(kCol, kRow) = fullCenter();
    world.WriteTo(dir, kGame);
    const auto before = dir.Bytes(kGame);
    // Unlike the army and bridge menus, this one does not compare with the old record: Save & Exit
    // alone counts as written, though the bytes stay the same.
    Session session(dir, kGame, Script({Choose(2), Choose(9)}));
    EXPECT_TRUE(runEditor(session).edit.written);
    EXPECT_EQ(dir.Bytes(kGame), before);
}

TEST(HexEditor, EscapeFromThePopulationCenterWritesNothing) {
    GameDir dir;
    HexWorld world;
    world.Hex(kCol, kRow) = fullCenter();
    world.WriteTo(dir, kGame);
    const auto before = dir.Bytes(kGame);
    // Changes the size, then deletes the centre, then leaves with Escape. Both edits exist only in
    // the working copy, so neither reaches the file.
    Session session(dir, kGame, Script({Choose(2), Choose(2), Choose(1), Choose(8), Escape()}));
    const EditRun run = runEditor(session);
    EXPECT_FALSE(run.ended);
    EXPECT_FALSE(run.edit.written);
    EXPECT_EQ(dir.Bytes(kGame), before);
}

TEST(HexEditor, EditModeAlwaysUsesTheBigPanelAtTheTop) {
    GameDir dir;
    HexWorld world;
    // The record has a name and is otherwise at its defaults, so the big panel cannot depend on a
    // size or defenses being present.
    world.Hex(kCol, kRow).Name = PaddedName("Nowhere");
    world.WriteTo(dir, kGame);
    Session session(dir, kGame, Choose(2));
    EXPECT_TRUE(runEditor(session).ended);
    EXPECT_EQ(session.FrameText(3, 18, 9), "Hex: 1010");
    EXPECT_EQ(session.FrameText(3, 46, 15), "Terrain: Plains");
    EXPECT_EQ(session.FrameText(5, 17, 26), "Name: " + padded("Nowhere", 20));
    EXPECT_EQ(session.FrameText(6, 13, 14), "Defenses: None");
    testing::ExpectPanelAt(session.host, {88, 31, 552, 160});
    // The editor's menu sits below the header, titled with the hex.
    EXPECT_EQ(session.FrameText(13, 35, 9), "Hex: 1010");
    EXPECT_EQ(session.FrameText(14, 34, 4, true), "Name");
    // The nine items fill rows 14 to 22, which puts item 9 in the last of them.
    EXPECT_EQ(session.FrameText(22, 34, 11), "Save & Exit");
}

TEST(HexEditor, MissingGameFileChangesNothing) {
    GameDir dir;
    HexWorld{}.WriteTo(dir, kGame);
    std::filesystem::remove(dir / kGame);
    for (int choice = 1; choice <= 3; ++choice) {
        SCOPED_TRACE(choice);
        Session session(dir, kGame, Script({Choose(choice), Choose(1), Choose(1)}));
        HexEdit edit{.written = true, .records = {}};
        try {
            edit = EditHex(session.s, kCol, kRow);
        } catch (const HostInputEnded&) {
        }
        EXPECT_FALSE(edit.written);
        EXPECT_FALSE(dir.Has(kGame));
        EXPECT_EQ(session.FrameText(15, 25, 30), "Game file " + std::string(kGame) + " is missing.");
        EXPECT_EQ(session.FrameText(16, 25, 20), "Nothing was changed.");
        EXPECT_EQ(session.host.Bells(), 1);
    }
}

// Every item of the editor on a game file that cannot be written: a panel
// says so with the bell as soon as the item is chosen, nothing is reported
// as changed, and the key that dismisses it leaves the screen as it was.
TEST(HexEditor, ReadOnlyGameFileIsNotReportedAsChanged) {
    // A process running as root can write a file whatever its permission bits say, so the
    // read-only file only has its effect without privileges.
    RunWithoutPrivileges([] {
        for (int item = 1; item <= 3; ++item) {
            SCOPED_TRACE(item);
            GameDir dir;
            HexWorld{}.WriteTo(dir, kGame);
            // Replaces the permissions with read access for the owner. The game can still be
            // loaded, and only the writing fails.
            std::filesystem::permissions(dir / kGame, std::filesystem::perms::owner_read);
            const auto before = dir.Bytes(kGame);
            // Two sessions per item: this one stops while the message is on the screen, so that
            // its text can be read, and the next one dismisses it.
            Session shown(dir, kGame, Choose(item));
            EXPECT_TRUE(runEditor(shown).ended);
            EXPECT_EQ(shown.FrameText(15, 25, 31), "Game file " + std::string(kGame) + " could not be");
            EXPECT_EQ(shown.FrameText(16, 25, 29), "written. Nothing was changed.");
            EXPECT_EQ(shown.host.Bells(), 1);

            Session session(dir, kGame, Script({Choose(item), Enter()}));
            // Taken before the editor draws anything, so the comparison below covers the removal
            // of its menu as well as of the message.
            const std::vector<std::uint8_t> screen(session.s.screen.Pixels().begin(), session.s.screen.Pixels().end());
            const EditRun run = runEditor(session);
            EXPECT_FALSE(run.ended);
            EXPECT_FALSE(run.edit.written);
            EXPECT_TRUE(std::equal(screen.begin(), screen.end(), session.s.screen.Pixels().begin()));
            EXPECT_EQ(dir.Bytes(kGame), before);
        }
    });
}

// A write that fails on a full disk, after the game was kept: every item's
// save (the one record of the armies and of the population centre, the hex
// and its neighbours of a bridge) says so on the failure panel with the
// bell, and the game file is as it was.
TEST(HexEditor, AWriteThatFailsShowsTheFailurePanel) {
    struct Case {
        const char* what;
        std::vector<ScriptStep> keys;
    };
    const Case cases[] = {
        {"armies", Script({Choose(1), Choose(1), Choose(4)})},
        {"population centre", Script({Choose(2), Choose(9)})},
        {"bridge", Script({Choose(3), Choose(1), Choose(2)})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        GameDir dir;
        HexWorld world;
        world.Map(kCol, kRow).MinorRivers = SideBit(Direction::E);
        world.WriteTo(dir, kGame);
        const auto before = dir.Bytes(kGame);
        // The game file's writes fail; the database, which writes through
        // SQLite and not the file layer, takes its version.
        SetFileStepHook([&](FileStep, const std::filesystem::path& file) {
            return file.parent_path() == dir.Path() ? StepVerdict::Fail : StepVerdict::Proceed;
        });
        Session session(dir, kGame, c.keys);
        const EditRun run = runEditor(session);
        SetFileStepHook({});
        EXPECT_TRUE(run.ended) << "the panel waits for a key";
        EXPECT_FALSE(run.edit.written);
        EXPECT_EQ(session.FrameText(15, 25, 31), "Game file " + std::string(kGame) + " could not be");
        EXPECT_EQ(session.FrameText(16, 25, 29), "written. Nothing was changed.");
        EXPECT_EQ(session.host.Bells(), 1);
        EXPECT_EQ(dir.Bytes(kGame), before);
        EXPECT_TRUE(session.s.Undo.Empty());
    }
}

}  // namespace
}  // namespace vh
