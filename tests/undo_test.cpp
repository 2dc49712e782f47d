// Kept versions and undo in the map utility: the game is kept in varnholt.db
// before the run's first change to it, a change that cannot be kept is
// refused, and F6 takes the changes of the run back one at a time.

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <vector>

#include <functional>

#include "hex_fixture.h"
#include "loop_rig.h"
#include "map_utility/game_menu.h"
#include "map_utility/hex_editor.h"
#include "map_utility/options_menu.h"
#include "map_utility/game_changes.h"
#include "map_utility/undo_list.h"
#include "records/file_steps.h"
#include "records/game_facts.h"
#include "records/game_history.h"
#include "records/hex_grid.h"
#include "support/fact_text.h"
#include "support/unprivileged.h"

namespace vh {
namespace {

using testing::EditorOnTheRightButton;
using testing::GameDir;
using testing::HeldClick;
using testing::HexCentre;
using testing::LoopRig;
using testing::LoopSetup;
using testing::MapArea;
using testing::RunWithoutPrivileges;

constexpr const char* kGame = "2950.001";

std::vector<ScriptStep> Settled() { return testing::Script({testing::DismissTitle(), Idle()}); }

// A right click on hex (column, row) of the window at 1,1 with the editor on
// the right button, then Army/Navy, the Free People army toggled, Save & Exit.
std::vector<ScriptStep> ToggleFreeArmy(int column, int row) {
    const auto p = HexCentre(column, row, 1);
    return testing::Script({HeldClick(p.x, p.y, Button::Right, 2),
                            testing::MenuKeys({keys::kEnter, keys::kEnter, keys::kUp, keys::kEnter})});
}
// A key that ends the showing of the undone hexes, given the polls in which
// F6 drops what was typed ahead while it writes and draws.
std::vector<ScriptStep> Dismiss() { return testing::Script({Idle(), Idle(), Idle(), testing::MenuKeys({keys::kEnter})}); }
std::vector<ScriptStep> F6() { return testing::Script({testing::MenuKeys({keys::F(6)}), Dismiss()}); }

// The bytes of a game with the Free People army of each listed hex toggled.
std::vector<std::uint8_t> WithArmiesToggled(std::vector<std::uint8_t> bytes, std::initializer_list<int> hexes) {
    for (int hex : hexes) {
        const std::size_t at = static_cast<std::size_t>(RecordNumber(hex / 100, hex % 100) - 1) * kHexRecordSize;
        HexRecord r = DecodeHexRecord(std::span<const std::uint8_t, kHexRecordSize>(bytes.data() + at, kHexRecordSize));
        r.FreeArmy = static_cast<std::int16_t>(r.FreeArmy == 1 ? 0 : 1);
        const auto encoded = EncodeHexRecord(r);
        std::copy(encoded.begin(), encoded.end(), bytes.begin() + static_cast<std::ptrdiff_t>(at));
    }
    return bytes;
}

// Three hexes edited, then F6 three times and once more: after every step the
// game file holds exactly what it should. The loop is entered again for each
// step (its title box dismissed); the undo list lives in the state.
TEST(Undo, ThreeEditsTakenBackOneAtATimeToTheStartOfTheRun) {
    LoopRig rig(Settled(), EditorOnTheRightButton());
    const std::vector<std::uint8_t> original = rig.dir.Bytes(kGame);
    struct Step {
        const char* what;
        std::vector<ScriptStep> script;
        std::vector<std::uint8_t> expected;
        int bells;
    };
    const Step steps[] = {
        {"edit of 0503", ToggleFreeArmy(5, 3), WithArmiesToggled(original, {503}), 0},
        {"edit of 0704", ToggleFreeArmy(7, 4), WithArmiesToggled(original, {503, 704}), 0},
        {"edit of 0905", ToggleFreeArmy(9, 5), WithArmiesToggled(original, {503, 704, 905}), 0},
        {"first F6", F6(), WithArmiesToggled(original, {503, 704}), 0},
        {"second F6", F6(), WithArmiesToggled(original, {503}), 0},
        {"third F6", F6(), original, 0},
        {"F6 with nothing left", F6(), original, 1},
    };
    rig.Run();
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        const int bellsBefore = rig.host.Bells();
        rig.host.Then(testing::DismissTitle()).Then(step.script);
        rig.Run();
        EXPECT_EQ(rig.dir.Bytes(kGame), step.expected);
        EXPECT_EQ(rig.host.Bells() - bellsBefore, step.bells);
    }
    // Kept once, before the first edit, as it was.
    const HistoryListing listing = GameHistory(rig.dir.Path(), kGame).List();
    ASSERT_EQ(listing.versions.size(), 1u);
    EXPECT_EQ(testing::KeptBytes(rig.dir, "2950.001", 1), original);
}

// The undone hex is drawn again from its records, as after an edit: the map
// shows what it showed before the edit.
TEST(Undo, TheScreenAfterF6IsTheScreenBeforeTheEdit) {
    LoopRig rig(Settled(), EditorOnTheRightButton());
    rig.Run();
    const auto before = MapArea(rig.Frame());
    rig.host.Then(testing::DismissTitle()).Then(ToggleFreeArmy(5, 3));
    rig.Run();
    ASSERT_NE(MapArea(rig.Frame()), before) << "the edit shows";
    rig.host.Then(testing::DismissTitle()).Then(F6());
    rig.Run();
    EXPECT_EQ(MapArea(rig.Frame()), before);
}

// An undone hex scrolled out of view: F6 brings it back into the window and
// shows it inverted, as a movement result is, until the next key; the window
// is then as a fresh start there draws it.
TEST(Undo, F6BringsTheUndoneHexIntoViewAndShowsItUntilAKey) {
    const auto edited = testing::Script({testing::DismissTitle(), ToggleFreeArmy(5, 3),
                                         testing::MenuKeys({keys::kDown, keys::kDown}), Key(keys::F(6))});
    const std::vector<ScriptStep> waiting(8, Idle());
    LoopRig rig(testing::Script({edited, waiting, testing::MenuKeys({keys::kEnter})}), EditorOnTheRightButton());
    Surface shown;
    MapWindow window;
    rig.host.SetHook(edited.size() + waiting.size() - 1, [&] {
        shown = rig.Frame();
        window = rig.s.Window;
    });
    rig.Run();
    EXPECT_TRUE(window.Contains({5, 3})) << "the window came back to the hex";
    EXPECT_EQ(rig.s.Window, window);
    EXPECT_EQ(rig.dir.Bytes(kGame), GameDir::WithBundledWorld().Bytes("2950.000"));
    Surface after = rig.Frame();
    ASSERT_NE(MapArea(shown), MapArea(after)) << "the hex was marked while F6 waited";
    const int undone[] = {503};
    ToggleHexHighlights(after, window, undone, 0);
    EXPECT_EQ(MapArea(shown), MapArea(after)) << "marked as the movement model marks a hex";

    LoopSetup there = EditorOnTheRightButton();
    there.left = window.LeftColumn();
    there.top = window.TopRow();
    LoopRig fresh(Settled(), there);
    fresh.Run();
    ToggleHexHighlights(after, window, undone, 0);
    EXPECT_EQ(MapArea(after), MapArea(fresh.Frame()));
}

// --- One editor action or alliance move is one step --------------------------

using testing::Choose;
using testing::Enter;
using testing::HexWorld;
using testing::Session;

// A session on game 1650.007 of a small world, for calling the editor, the
// Options menu and F6 one after the other.
struct Small {
    explicit Small(const HexWorld& world, const char* game = "1650.007") : name(game) { world.WriteTo(dir, name); }
    GameDir dir;
    std::string name;
};

TEST(Undo, ABridgeOnBothSidesOfARiverIsTakenBackTogether) {
    HexWorld world;
    world.Map(10, 10).MinorRivers = (SideBit(Direction::E)) | (SideBit(Direction::SW));
    world.Hex(10, 11).Bridges = 1 | 4;  // disagrees with 1010, put right by the edit
    Small small(world);
    const auto original = small.dir.Bytes(small.name);
    // Bridges, E, Save & Exit.
    Session session(small.dir, small.name, testing::Script({Choose(3), Choose(1), Choose(3)}));
    ASSERT_TRUE(EditHex(session.s, 10, 10).written);
    ASSERT_EQ(session.s.Undo.Size(), 1u);
    EXPECT_EQ(session.s.Undo.Pop()->records.size(), 3u) << "1010, its E neighbour and the SW one put right";
}

TEST(Undo, ABridgeEditAndAnAllianceMoveComeBackByteForByte) {
    HexWorld world;
    world.Map(10, 10).MinorRivers = SideBit(Direction::E);
    for (auto [column, row] : {std::pair{1, 1}, std::pair{20, 20}, std::pair{44, 39}}) {
        world.Hex(column, row) = testing::Place("Somewhere", 2, 1);
        world.Hex(column, row).Nation = 23;
        world.Hex(column, row).Alliance = 3;
    }
    Small small(world);
    const auto original = small.dir.Bytes(small.name);
    Session session(small.dir, small.name, testing::Script({Choose(3), Choose(1), Choose(2)}));
    EditHex(session.s, 10, 10);
    const auto afterBridge = small.dir.Bytes(small.name);
    ASSERT_NE(afterBridge, original);
    // Options, Alliance, nation 23, Dark Servants.
    session.host.Then(testing::Script({Choose(3), Choose(3), Choose(2)}));
    OptionsMenu(session.s);
    ASSERT_NE(small.dir.Bytes(small.name), afterBridge);

    session.host.Then(Dismiss());
    UndoLastChange(session.s);
    EXPECT_EQ(small.dir.Bytes(small.name), afterBridge);
    session.host.Then(Dismiss());
    UndoLastChange(session.s);
    EXPECT_EQ(small.dir.Bytes(small.name), original);
    EXPECT_EQ(session.host.Bells(), 0);
    UndoLastChange(session.s);
    EXPECT_EQ(session.host.Bells(), 1);
    EXPECT_EQ(GameHistory(small.dir.Path(), small.name).List().versions.size(), 1u);
}

// A file changed behind the program's back is not written over: the bell,
// and the step is given up.
TEST(Undo, AFileChangedElsewhereIsNotWrittenOver) {
    Small small(HexWorld{});
    Session session(small.dir, small.name, testing::Script({Choose(1), Choose(1), Choose(4)}));
    ASSERT_TRUE(EditHex(session.s, 10, 10).written);
    const std::vector<std::uint8_t> elsewhere = HexWorld{}.HexBytes();
    small.dir.Write(small.name, elsewhere);
    UndoLastChange(session.s);
    EXPECT_EQ(small.dir.Bytes(small.name), elsewhere);
    EXPECT_EQ(session.host.Bells(), 1);
    EXPECT_TRUE(session.s.Undo.Empty());
}

// F6 passes over a step whose hex another program changed since (here a
// second process writing the record) and takes back the one before it; the
// other program's change stays.
TEST(Undo, AStepAnotherProgramChangedIsPassedOver) {
    Small small(HexWorld{});
    const auto original = small.dir.Bytes(small.name);
    const auto freeArmy = testing::Script({Choose(1), Choose(1), Choose(4)});
    Session session(small.dir, small.name, testing::Script({freeArmy, freeArmy}));
    ASSERT_TRUE(EditHex(session.s, 10, 10).written);
    ASSERT_TRUE(EditHex(session.s, 11, 10).written);
    HexRecord theirs;
    theirs.Name = PaddedName("Quillby");
    const pid_t pid = ::fork();
    if (pid == 0) {
        const auto bytes = EncodeHexRecord(theirs);
        const RecordWrite write{RecordNumber(11, 10), {bytes.begin(), bytes.end()}};
        ::_exit(WriteRecords(small.dir.Path(), small.name, kHexRecordSize, std::span(&write, 1)) ? 0 : 1);
    }
    int status = 1;
    ::waitpid(pid, &status, 0);
    ASSERT_EQ(status, 0);

    session.host.Then(Dismiss());
    UndoLastChange(session.s);
    const auto undone = small.dir.Bytes(small.name);
    EXPECT_EQ(testing::RecordIn(undone, 10, 10), testing::RecordIn(original, 10, 10));
    EXPECT_EQ(testing::RecordIn(undone, 11, 10), theirs);
    EXPECT_EQ(session.host.Bells(), 0);
    session.host.Then(Dismiss());
    UndoLastChange(session.s);
    EXPECT_EQ(small.dir.Bytes(small.name), undone);
    EXPECT_EQ(session.host.Bells(), 1) << "nothing left";
}

// An undo whose write fails says so and keeps its step: once the disk takes
// writes again, F6 undoes that change, and then the one before it.
TEST(Undo, AnUndoThatCannotBeWrittenKeepsItsStep) {
    Small small(HexWorld{});
    const auto original = small.dir.Bytes(small.name);
    const auto editArmies = testing::Script({Choose(1), Choose(1), Choose(4)});
    Session session(small.dir, small.name, editArmies);
    ASSERT_TRUE(EditHex(session.s, 10, 10).written);
    const auto afterFirst = small.dir.Bytes(small.name);
    session.host.Then(editArmies);
    ASSERT_TRUE(EditHex(session.s, 11, 10).written);
    const auto afterSecond = small.dir.Bytes(small.name);

    SetFileStepHook([](FileStep, const std::filesystem::path&) { return StepVerdict::Fail; });
    session.host.Then(Dismiss());
    UndoLastChange(session.s);
    SetFileStepHook({});
    EXPECT_EQ(session.FrameText(15, 25, 31), "Game file 1650.007 could not be");
    EXPECT_EQ(session.host.Bells(), 1);
    EXPECT_EQ(small.dir.Bytes(small.name), afterSecond);
    EXPECT_EQ(session.s.Undo.Size(), 2u);

    session.host.Then(Dismiss());
    UndoLastChange(session.s);
    EXPECT_EQ(small.dir.Bytes(small.name), afterFirst);
    session.host.Then(Dismiss());
    UndoLastChange(session.s);
    EXPECT_EQ(small.dir.Bytes(small.name), original);
    EXPECT_EQ(session.host.Bells(), 1);
}

// Editing the set-up data keeps its original as version 1, after the warning
// that still comes once.
TEST(Undo, SetUpDataIsKeptBeforeItsFirstEdit) {
    Small small(HexWorld{}, "2950.000");
    const auto original = small.dir.Bytes("2950.000");
    Session session(small.dir, "2950.000",
                    testing::Script({Enter(), Choose(1), Choose(1), Choose(4), Choose(1), Choose(2), Choose(4)}));
    EditHex(session.s, 10, 10);
    EditHex(session.s, 11, 10);
    EXPECT_EQ(session.host.Bells(), 1) << "one warning";
    EXPECT_NE(small.dir.Bytes("2950.000"), original);
    const HistoryListing listing = GameHistory(small.dir.Path(), "2950.000").List();
    ASSERT_EQ(listing.versions.size(), 1u);
    EXPECT_EQ(testing::KeptBytes(small.dir, "2950.000", 1), original);
}

// When the game cannot be kept (the database cannot be made or written, a
// directory that cannot be written), the edit is refused with the failure
// panel, which names the history as the cause, and nothing is written; an
// old history folder full of foreign files is no trouble, and neither is a
// damaged database: the map utility goes on without kept versions.
TEST(Undo, AnEditThatCannotBeKeptIsRefused) {
    struct Case {
        const char* what;
        std::function<void(const GameDir&)> setup;
        bool refused;
        int newest;  // the number of the version kept, when one is
    };
    const Case cases[] = {
        {"the database cannot be made (a folder has its journal's name)",
         [](const GameDir& d) { std::filesystem::create_directory(d / "varnholt.db-journal"); }, true, 0},
        {"the database cannot be written",
         [](const GameDir& d) {
             ASSERT_EQ(GameHistory(d.Path(), "1650.001").Keep(std::vector<std::uint8_t>{1}, 0).outcome, GameHistory::KeepOutcome::Kept);
             std::filesystem::create_directory(d / "varnholt.db-journal");
         },
         true, 0},
        {"a directory that cannot be written, the game file writable",
         [](const GameDir& d) {
             std::filesystem::permissions(d.Path(), std::filesystem::perms::owner_read | std::filesystem::perms::owner_exec);
         },
         true, 0},
        {"foreign and damaged files in the game's old folder",
         [](const GameDir& d) {
             std::filesystem::create_directories(d / "history" / "1650.007" / "0001.dat");
             d.Write("history/1650.007/notes.txt", {'x'});
             d.Write("history/1650.007/0002.dat", {1, 2});
         },
         false, 3},
        {"a damaged database", [](const GameDir& d) { d.Write("varnholt.db", std::vector<std::uint8_t>(512, 1)); },
         false, 0},
    };
    RunWithoutPrivileges([&] {
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Small small(HexWorld{});
        c.setup(small.dir);
        const auto original = small.dir.Bytes(small.name);
        Session session(small.dir, small.name, testing::Script({Choose(1), Choose(1), Choose(4), Enter()}));
        bool changed = false;
        std::string panel;
        ::testing::internal::CaptureStdout();  // the session's error stream
        try {
            changed = EditHex(session.s, 10, 10).written;
        } catch (const HostInputEnded&) {
        }
        const std::string said = ::testing::internal::GetCapturedStdout();
        panel = session.FrameText(15, 25, 32);
        // A damaged database is named, once, and the run goes on without it.
        EXPECT_EQ(said.find("varnholt.db is damaged") != std::string::npos, std::string(c.what) == "a damaged database")
            << said;
        if (c.refused) {
            EXPECT_EQ(panel, "History of 1650.007 could not be");
            EXPECT_EQ(session.FrameText(16, 25, 29), "written. Nothing was changed.");
            EXPECT_FALSE(changed);
            EXPECT_EQ(small.dir.Bytes(small.name), original);
            EXPECT_EQ(session.host.Bells(), 1);
            EXPECT_TRUE(session.s.Undo.Empty());
        } else {
            EXPECT_TRUE(changed);
            EXPECT_NE(small.dir.Bytes(small.name), original);
            if (c.newest != 0) {
                const HistoryListing listing = GameHistory(small.dir.Path(), small.name).List();
                ASSERT_NE(listing.Newest(), nullptr);
                EXPECT_EQ(listing.Newest()->number, c.newest);
                EXPECT_EQ(testing::KeptBytes(small.dir, "1650.007", c.newest), original);
            }
        }
        std::filesystem::permissions(small.dir.Path(), std::filesystem::perms::owner_all);
    }
    });
}

TEST(Undo, TheRefusalPanelNamesTheGame) {
    Small small(HexWorld{});
    small.dir.Write("history", {0});
    Session session(small.dir, small.name, {});
    try {
        ShowChangeRefused(session.s, small.name);
    } catch (const HostInputEnded&) {
    }
    EXPECT_EQ(session.FrameText(15, 25, 31), "Game file 1650.007 could not be");
    EXPECT_EQ(session.FrameText(16, 25, 29), "written. Nothing was changed.");
}

// A game erased and made again under its number is another file: it is kept
// before its own first edit.
TEST(Undo, AGameMadeAgainAfterAnEraseIsKeptBeforeItsFirstEdit) {
    Small small(HexWorld{});
    small.dir.Write("1650.009", HexWorld{}.HexBytes());
    const auto editOf9 = testing::Script({Choose(1), Choose(1), Choose(4)});
    Session session(small.dir, "1650.009", editOf9);
    EditHex(session.s, 10, 10);
    session.s.Game = *GameId::FromFileName("1650.007");
    session.host.Then(testing::Script({Enter(), testing::Typed("9"), Enter(), testing::Tap('y')}));
    EraseGame(session.s);
    ASSERT_FALSE(small.dir.Has("1650.009"));
    HexWorld fresh;
    fresh.Hex(3, 3).DarkArmy = 1;
    small.dir.Write("1650.009", fresh.HexBytes());
    session.s.Game = *GameId::FromFileName("1650.009");
    session.host.Then(editOf9);
    EditHex(session.s, 10, 10);

    const HistoryListing listing = GameHistory(small.dir.Path(), "1650.009").List();
    ASSERT_EQ(listing.versions.size(), 3u) << "before the first edit, before the erase, before the new game's edit";
    EXPECT_EQ(testing::KeptBytes(small.dir, "1650.009", 3), fresh.HexBytes());
}

// Load Game and New Game end the undo list: F6 after them rings the bell and
// leaves every file alone.
TEST(Undo, AnotherGameEndsTheUndoList) {
    LoopRig rig(Settled(), EditorOnTheRightButton());
    rig.dir.CopyBundled("2950.000", "2950.002");
    rig.Run();
    rig.host.Then(testing::DismissTitle()).Then(ToggleFreeArmy(5, 3));
    rig.Run();
    const auto edited = rig.dir.Bytes(kGame);
    // Game, Load Game, 2950, game 1 again.
    rig.host.Then(testing::DismissTitle())
        .Then(testing::BarClick(8))
        .Then(testing::MenuKeys({keys::kDown, keys::kEnter, keys::kDown, keys::kEnter, keys::Char('1'), keys::kEnter}))
        .Then(testing::DismissTitle())
        .Then(F6());
    rig.Run();
    EXPECT_EQ(rig.s.GameFileName(), kGame);
    EXPECT_EQ(rig.dir.Bytes(kGame), edited);
    EXPECT_TRUE(rig.s.Undo.Empty());
    EXPECT_EQ(rig.host.Bells(), 1);
}

// A damaged game file, shorter than a game: the edit lengthens it, F6 gives
// the short file back byte for byte.
TEST(Undo, AnEditOfAShortFileIsUndoneToTheShortFile) {
    Small small(HexWorld{});
    const std::vector<std::uint8_t> shortGame(41, 7);
    small.dir.Write(small.name, shortGame);
    Session session(small.dir, small.name, testing::Script({Choose(1), Choose(1), Choose(4)}));
    EditHex(session.s, 10, 10);
    ASSERT_GT(small.dir.Bytes(small.name).size(), shortGame.size());
    session.host.Then(Dismiss());
    UndoLastChange(session.s);
    EXPECT_EQ(small.dir.Bytes(small.name), shortGame);
    EXPECT_EQ(testing::KeptBytes(small.dir, "1650.007", 1), shortGame);
    EXPECT_EQ(session.host.Bells(), 0);
}

// A save that changed nothing is no step: F6 after it takes back the change
// before it.
TEST(Undo, ASaveThatChangedNothingIsNoStep) {
    Small small(HexWorld{});
    const auto original = small.dir.Bytes(small.name);
    Session session(small.dir, small.name,
                    testing::Script({Choose(1), Choose(1), Choose(4), Choose(2), Choose(9)}));
    ASSERT_TRUE(EditHex(session.s, 10, 10).written);
    ASSERT_TRUE(EditHex(session.s, 10, 10).written);
    EXPECT_EQ(session.s.Undo.Size(), 1u) << "no step kept for the save that changed nothing";
    session.host.Then(Dismiss());
    UndoLastChange(session.s);
    EXPECT_EQ(small.dir.Bytes(small.name), original);
    EXPECT_EQ(session.host.Bells(), 0);
}

// The step arithmetic on contents of a short file: undoing a write past its
// end makes it short again.
TEST(Undo, AStepOnAShortFileGivesTheShortFileBack) {
    const std::vector<std::uint8_t> shortFile(41, 7);
    std::vector<std::uint8_t> written = shortFile;
    written.resize(2 * kHexRecordSize, 0);
    written[3] = 9;
    written[50] = 9;
    const UndoStep step = RecordsChanged("1650.007", shortFile, written);
    ASSERT_EQ(step.records.size(), 2u);
    EXPECT_TRUE(StepIsInPlace(written, step));
    EXPECT_FALSE(StepIsInPlace(shortFile, step));
    EXPECT_EQ(WithStepUndone(written, step), shortFile);
}

// --- Stamps and notes travel with the steps -----------------------------------

std::string StampsNow(const Small& small) {
    const auto known = GameFacts(small.dir.Path(), small.name).Read();
    EXPECT_EQ(known.trouble, "");
    return StampsText(known.facts.stamps);
}

// An edit stamps the groups it changed, with the game's turn, and leaves the
// hex's other stamps; F6 takes the stamps back with the records, a marking
// (stamps alone) is a step of its own, and a step whose stamps another
// program changed since is passed over.
TEST(Undo, StampsComeAndGoWithTheirChange) {
    HexWorld world;
    world.Map(10, 10).MinorRivers = SideBit(Direction::E);
    Small small(world);
    const GameFacts facts(small.dir.Path(), small.name);
    const int k1010 = RecordNumber(10, 10), k1110 = RecordNumber(11, 10), k0505 = RecordNumber(5, 5);
    const std::vector<FactStamp> earlier = {{k1010, FactGroup::Centre, 1, ""}, {k1010, FactGroup::FreeArmy, 1, "Ulla"}};
    ASSERT_TRUE(facts.Replace({{k1010}, earlier, std::nullopt}).Written());
    ASSERT_TRUE(facts.SetTurn(3).Written());
    const auto freeArmy = testing::Script({Choose(1), Choose(1), Choose(4)});
    const auto bridgeEast = testing::Script({Choose(3), Choose(1), Choose(2)});
    Session session(small.dir, small.name, testing::Script({freeArmy, bridgeEast}));

    ASSERT_TRUE(EditHex(session.s, 10, 10).written);
    const std::vector<FactStamp> armyEdited = {{k1010, FactGroup::Centre, 1, ""}, {k1010, FactGroup::FreeArmy, 3, ""}};
    EXPECT_EQ(StampsNow(small), StampsText(armyEdited));
    ASSERT_TRUE(EditHex(session.s, 10, 10).written);
    const std::vector<FactStamp> bridged = {{k1010, FactGroup::Centre, 1, ""},
                                            {k1010, FactGroup::FreeArmy, 3, ""},
                                            {k1010, FactGroup::Bridges, 3, ""},
                                            {k1110, FactGroup::Bridges, 3, ""}};
    EXPECT_EQ(StampsNow(small), StampsText(bridged)) << "both halves of the bridge";

    std::vector<FactStamp> seen;
    for (const FactGroup g : kFactGroups) seen.push_back({k0505, g, 3, ""});
    ASSERT_TRUE(ChangeHexFacts(session.s, {{k0505}, seen, std::nullopt}));
    auto marked = bridged;
    marked.insert(marked.begin(), seen.begin(), seen.end());
    EXPECT_EQ(StampsNow(small), StampsText(marked));
    EXPECT_EQ(StampsText(session.s.Shown.facts.stamps), StampsText(marked)) << "the window's copy follows";

    const auto records = small.dir.Bytes(small.name);
    struct Step {
        const char* what;
        std::vector<FactStamp> stamps;
        bool recordsChanged;
    };
    const Step steps[] = {
        {"the marking", bridged, false},
        {"the bridge", armyEdited, true},
        {"the army", earlier, true},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        session.host.Then(Dismiss());
        UndoLastChange(session.s);
        EXPECT_EQ(StampsNow(small), StampsText(step.stamps));
        EXPECT_EQ(small.dir.Bytes(small.name) != records, step.recordsChanged);
    }
    EXPECT_EQ(session.host.Bells(), 0);

    // Another program stamps the hex after the program's edit: F6 leaves both.
    session.host.Then(freeArmy);
    ASSERT_TRUE(EditHex(session.s, 10, 10).written);
    const std::vector<FactStamp> theirs = {{k1010, FactGroup::FreeArmy, 4, "Ulla"}};
    ASSERT_TRUE(facts.Replace({{k1010}, theirs, std::nullopt}).Written());
    const auto edited = small.dir.Bytes(small.name);
    UndoLastChange(session.s);
    EXPECT_EQ(session.host.Bells(), 1);
    EXPECT_EQ(StampsNow(small), StampsText(theirs));
    EXPECT_EQ(small.dir.Bytes(small.name), edited);
}

// A change whose stamps cannot be written is refused as a failed write is:
// its records are put back and the panel says so; a marking says it in its
// own words. When the records cannot be put back either, the change stands
// and the panel says that. A database that cannot be read at all lets edits
// go on without stamps.
TEST(Undo, AChangeWhoseStampsCannotBeWrittenIsNotDone) {
    RunWithoutPrivileges([] {
        Small small(HexWorld{});
        const auto freeArmy = testing::Script({Choose(1), Choose(1), Choose(4)});
        Session session(small.dir, small.name, testing::Script({freeArmy, freeArmy, Enter(), Enter()}));
        ASSERT_TRUE(EditHex(session.s, 10, 10).written) << "kept, and stamped at turn 0";
        const auto edited = small.dir.Bytes(small.name);
        const auto stamps = StampsNow(small);
        ASSERT_TRUE(GameFacts(small.dir.Path(), small.name).SetTurn(2).Written());
        std::filesystem::permissions(small.dir / "varnholt.db", std::filesystem::perms::owner_read);

        EXPECT_FALSE(EditHex(session.s, 10, 10).written);
        EXPECT_EQ(session.FrameText(15, 25, 32), "Game file 1650.007 could not be ");
        EXPECT_EQ(small.dir.Bytes(small.name), edited) << "the record put back";
        EXPECT_EQ(StampsNow(small), stamps);
        EXPECT_EQ(session.s.Undo.Size(), 1u);

        const int k = RecordNumber(20, 20);
        std::vector<FactStamp> seen;
        for (const FactGroup g : kFactGroups) seen.push_back({k, g, 2, ""});
        EXPECT_FALSE(ChangeHexFacts(session.s, {{k}, seen, std::nullopt}));
        EXPECT_EQ(session.FrameText(15, 25, 32), "Stamps of 1650.007 could not be ");
        EXPECT_EQ(session.s.Undo.Size(), 1u);
        EXPECT_EQ(session.host.Bells(), 2);

        // Nor can the record be put back: the change stands without its
        // stamps, is said to, and F6 takes it back.
        int gameWrites = 0;
        SetFileStepHook([&](FileStep step, const std::filesystem::path& file) {
            if (step != FileStep::Write || file.filename() != small.name) return StepVerdict::Proceed;
            return ++gameWrites == 1 ? StepVerdict::Proceed : StepVerdict::Fail;
        });
        session.host.Then(freeArmy).Then(Enter());
        const bool written = EditHex(session.s, 10, 10).written;
        SetFileStepHook({});
        EXPECT_TRUE(written);
        EXPECT_EQ(gameWrites, 2) << "the edit, then the put-back that failed";
        EXPECT_EQ(session.FrameText(15, 25, 32), "Stamps of 1650.007 could not be ");
        EXPECT_EQ(session.FrameText(16, 25, 29), "written. The change was made.");
        EXPECT_NE(small.dir.Bytes(small.name), edited) << "the change stands";
        EXPECT_EQ(StampsNow(small), stamps);
        EXPECT_EQ(session.s.Undo.Size(), 2u);
        EXPECT_EQ(session.host.Bells(), 3);
        session.host.Then(Dismiss());
        UndoLastChange(session.s);
        EXPECT_EQ(small.dir.Bytes(small.name), edited);
    });

    Small damaged(HexWorld{});
    damaged.dir.Write("varnholt.db", std::vector<std::uint8_t>(512, 1));
    Session session(damaged.dir, damaged.name, testing::Script({Choose(1), Choose(1), Choose(4)}));
    ::testing::internal::CaptureStdout();  // the session's error stream
    EXPECT_TRUE(EditHex(session.s, 10, 10).written);
    const std::string said = ::testing::internal::GetCapturedStdout();
    EXPECT_NE(said.find("going on without"), std::string::npos) << said;
    EXPECT_EQ(session.host.Bells(), 0);
}

// The pure arithmetic of the steps' stamps: only the groups that differ are
// stamped, a record that changed no group gets none.
TEST(Undo, StampsForRecordsStampOnlyTheGroupsThatDiffer) {
    HexRecord before, army, bridge;
    army.DarkArmy = 1;
    bridge.Bridges = 2;
    const auto change = [](int k, const HexRecord& a, const HexRecord& b) {
        return RecordChange{k, EncodeHexRecord(a), EncodeHexRecord(b)};
    };
    const HexFacts facts{{{7, FactGroup::DarkArmy, 2, ""}, {7, FactGroup::Bridges, 1, ""}}, {}};
    const std::vector<RecordChange> records = {change(7, before, army), change(9, before, before)};
    const auto stamped = StampsForRecords(facts, records, 5);
    ASSERT_TRUE(stamped.has_value());
    EXPECT_EQ(stamped->after.hexes, std::vector<int>{7});
    EXPECT_EQ(*stamped->after.stamps,
              (std::vector<FactStamp>{{7, FactGroup::DarkArmy, 5, ""}, {7, FactGroup::Bridges, 1, ""}}));
    EXPECT_EQ(*stamped->before.stamps, facts.stamps);
    EXPECT_EQ(WithFactsReplaced(facts, stamped->after).stamps, *stamped->after.stamps);
    EXPECT_TRUE(FactsInPlace(WithFactsReplaced(facts, stamped->after), stamped->after));
    EXPECT_FALSE(FactsInPlace(facts, stamped->after));
    EXPECT_FALSE(StampsForRecords(facts, std::vector<RecordChange>{change(9, bridge, bridge)}, 5).has_value());
}

}  // namespace
}  // namespace vh
