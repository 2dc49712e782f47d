#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <sstream>

#include "map_utility/game_menu.h"
#include "map_utility/startup.h"
#include "records/file_names.h"
#include "records/game_history.h"
#include "surface/scripted_host.h"
#include "surface/surface.h"
#include "support/game_dir.h"
#include "support/unprivileged.h"

namespace vh {
namespace {

using testing::GameDir;
using testing::RunWithoutPrivileges;

// Length of the game files the tests write, whether filled by BaseBytes or with a single repeated
// value.
constexpr std::size_t kGameBytes = 72072;

// Base files with distinct contents, so a copy of the wrong one shows.
std::vector<std::uint8_t> BaseBytes(std::uint8_t seed) {
    std::vector<std::uint8_t> bytes(kGameBytes);
    // The cast wraps modulo 256. Seed 1 gives 1, 8, 15 and so on, seed 2 gives 2, 9, 16, so two
    // files made from different small seeds differ at every offset and not just in the first byte.
    for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<std::uint8_t>(seed + i * 7);
    return bytes;
}

// Holds exactly three files, the count and the listings that later tests compare against. Both
// base files are present, so a test that needs one missing has to remove it.
GameDir World() {
    GameDir dir;
    dir.Write("Map.Dat", std::vector<std::uint8_t>(24024, 0));
    dir.Write("1650.000", BaseBytes(1));
    dir.Write("2950.000", BaseBytes(2));
    return dir;
}

// Each key followed by two quiet polls, as a player types slower than the
// program polls (keys typed while a menu waits for the buttons to be up are
// dropped), and a few quiet polls at the end for the last wait to finish.
std::vector<ScriptStep> Paced(const std::vector<ScriptStep>& steps) {
    std::vector<ScriptStep> paced;
    for (const auto& step : steps) {
        paced.push_back(step);
        // Only key steps get the two extra polls; other steps pass through as they are. Two keys
        // therefore become six steps, and the four polls at the end make ten.
        if (step.kind == ScriptStep::Kind::Key) paced.insert(paced.end(), {Idle(), Idle()});
    }
    paced.insert(paced.end(), {Idle(), Idle(), Idle(), Idle()});
    return paced;
}

struct Session {
    explicit Session(const GameDir& dir, std::vector<ScriptStep> steps)
        : host(Paced(steps)), s(host, dir.Path(), out) {
        PrepareScreen(s);
        // Both notations name the same game. Ids start at 1000 for the 1650 files and at 2000 for
        // the 2950 files, with the game number added, so 1650.007 is 1007 and 2950.012 is 2012.
        s.Game = *GameId::FromCurrentGameId(2000);
        s.Game = *GameId::FromFileName("2950.000");
    }
    // Members are built in the order declared here, not in the order of the initializer list. The
    // host and the stream have to stay above the map state, which is constructed from them.
    ScriptedHost host;
    std::ostringstream out;
    MapState s;
};

// Joins scripts in the order given, so that a Choose sequence can be followed by the answer to
// whatever it leads to.
std::vector<ScriptStep> Steps(std::initializer_list<std::vector<ScriptStep>> parts) {
    std::vector<ScriptStep> all;
    for (const auto& p : parts) all.insert(all.end(), p.begin(), p.end());
    return all;
}

std::vector<ScriptStep> Keys(std::initializer_list<Keystroke> ks) {
    std::vector<ScriptStep> steps;
    for (auto k : ks) steps.push_back(Key(k));
    return steps;
}

// Game menu item, scenario item (1-based), then the typed number and Enter.
std::vector<ScriptStep> Choose(int item, int scenario, std::string_view number) {
    std::vector<ScriptStep> steps;
    // A menu opens on its first item, so item n takes n - 1 presses of Down. Choose(3, 2, "4")
    // gives Down, Down, Enter for Erase, Down, Enter for the 2950 scenario, then 4 and Enter.
    for (int i = 1; i < item; ++i) steps.push_back(Key(keys::kDown));
    steps.push_back(Key(keys::kEnter));
    for (int i = 1; i < scenario; ++i) steps.push_back(Key(keys::kDown));
    steps.push_back(Key(keys::kEnter));
    // An empty number adds no steps here, which leaves a bare Enter at the number prompt.
    const auto typed = Type(number);
    steps.insert(steps.end(), typed.begin(), typed.end());
    steps.push_back(Key(keys::kEnter));
    return steps;
}

TEST(GameMenu, NewGameCopiesTheBaseFileAndMakesItCurrent) {
    for (const char* typed : {"7", "007"}) {
        SCOPED_TRACE(typed);
        GameDir dir = World();
        // The x is there to be passed over: the question goes on waiting until it gets the y.
        Session run(dir, Steps({Choose(1, 1, typed), {Key('x'), Key('y')}}));
        const auto before = run.host.LastFrame();
        const bool changed = GameMenu(run.s);
        EXPECT_TRUE(changed);
        EXPECT_EQ(dir.Bytes("1650.007"), dir.Bytes("1650.000"));
        EXPECT_EQ(run.s.CurrentGameId(), 1007);
        EXPECT_EQ(run.s.GameFileName(), "1650.007");
        // The question before creating a file is silent, unlike the one before erasing, which
        // rings once.
        EXPECT_EQ(run.host.Bells(), 0);
        // The whole listing is compared, so a leftover temporary file would fail the test as
        // surely as a missing copy.
        EXPECT_EQ(dir.Listing(), (std::vector<std::string>{"1650.000", "1650.007", "2950.000", "Map.Dat"}));
    }
}

// Zero is the number of the base file itself, so accepting it would let Erase name 2950.000. The
// first three menu items all have to treat 0, 000 and an empty entry as a cancelled one.
TEST(GameMenu, NothingTypedOrZeroDoesNothing) {
    for (const char* typed : {"", "0", "000"}) {
        for (int item : {1, 2, 3}) {
            SCOPED_TRACE(::testing::Message() << "item " << item << " typed '" << typed << "'");
            GameDir dir = World();
            // The script holds no key to close a message, so a panel that waited here would end in
            // HostInputEnded instead of a return value.
            Session run(dir, Choose(item, 2, typed));
            const bool changed = GameMenu(run.s);
            EXPECT_FALSE(changed);
            EXPECT_EQ(run.s.GameFileName(), "2950.000");
            EXPECT_EQ(run.host.Bells(), 0) << "no message is shown";
            EXPECT_EQ(dir.Listing().size(), 3u);
        }
    }
}

TEST(GameMenu, NewGameForAnExistingNumberLeavesItUntouched) {
    GameDir dir = World();
    // A constant fill differs from the pattern in the base file, so overwriting this game with a
    // fresh copy would be noticed.
    const std::vector<std::uint8_t> mine(kGameBytes, 0x5A);
    dir.Write("2950.004", mine);
    // A single Enter follows the number, because an existing game leads straight to a message and
    // no question is put.
    Session run(dir, Steps({Choose(1, 2, "4"), {Key(keys::kEnter)}}));
    const bool changed = GameMenu(run.s);
    EXPECT_FALSE(changed);
    EXPECT_EQ(dir.Bytes("2950.004"), mine);
    EXPECT_EQ(run.host.Bells(), 1);
    EXPECT_EQ(run.s.GameFileName(), "2950.000");
}

TEST(GameMenu, NewGameAnsweredNoCreatesNothing) {
    GameDir dir = World();
    // The q is ignored and the n declines. Treating any key other than y as a no would also pass
    // here, which is why the erase test has rows where a yes comes after ignored keys.
    Session run(dir, Steps({Choose(1, 1, "12"), {Key('q'), Key('n')}}));
    const bool changed = GameMenu(run.s);
    EXPECT_FALSE(changed);
    EXPECT_FALSE(dir.Has("1650.012"));
}

TEST(GameMenu, NewGameWhoseBaseFileVanishedReportsTheFailure) {
    GameDir dir = World();
    std::filesystem::remove(dir / "1650.000");
    // The missing base file is not noticed until the copy is tried, so the question is still
    // asked. Y answers it and Enter closes the failure message.
    Session run(dir, Steps({Choose(1, 1, "3"), {Key('Y'), Key(keys::kEnter)}}));
    const bool changed = GameMenu(run.s);
    EXPECT_FALSE(changed);
    // Both the name and the id stay on the old game, since the switch to the new one depends on
    // the copy having succeeded.
    EXPECT_EQ(run.s.GameFileName(), "2950.000");
    EXPECT_EQ(run.s.CurrentGameId(), 2000);
    EXPECT_EQ(run.host.Bells(), 1) << "the failure is shown with the bell";
    EXPECT_EQ(dir.Listing(), (std::vector<std::string>{"2950.000", "Map.Dat"})) << "no game file, no temporary";
}

TEST(GameMenu, NewGameInAReadOnlyDirectoryReportsTheFailure) {
    // The superuser is not held back by permission bits, so under root a directory of mode 0555
    // would still accept the new file. The mode goes back to 0755 afterwards because entries
    // cannot be removed from a directory without write permission.
    RunWithoutPrivileges([] {
        GameDir dir = World();
        ::chmod(dir.Path().c_str(), 0555);
        Session run(dir, Steps({Choose(1, 1, "3"), {Key('Y'), Key(keys::kEnter)}}));
        const bool changed = GameMenu(run.s);
        ::chmod(dir.Path().c_str(), 0755);
        EXPECT_FALSE(changed);
        EXPECT_EQ(run.s.GameFileName(), "2950.000");
        EXPECT_EQ(run.host.Bells(), 1);
        EXPECT_FALSE(dir.Has("1650.003"));
    });
}

TEST(GameMenu, LoadGameMakesAnExistingGameCurrent) {
    GameDir dir = World();
    dir.Write("2950.012", BaseBytes(9));
    // Loading needs no confirmation, so the script ends with the number and its Enter.
    Session run(dir, Choose(2, 2, "12"));
    const bool changed = GameMenu(run.s);
    EXPECT_TRUE(changed);
    EXPECT_EQ(run.s.GameFileName(), "2950.012");
    EXPECT_EQ(run.s.CurrentGameId(), 2012);
}

TEST(GameMenu, LoadOfAMissingGameSaysSo) {
    GameDir dir = World();
    Session run(dir, Steps({Choose(2, 2, "12"), {Key(keys::kEnter)}}));
    const bool changed = GameMenu(run.s);
    EXPECT_FALSE(changed);
    EXPECT_EQ(run.host.Bells(), 1);
    EXPECT_EQ(run.s.GameFileName(), "2950.000");
}

TEST(GameMenu, ADirectoryIsNotAGame) {
    GameDir dir = World();
    // The name exists but is not a regular file. A test for mere existence would accept it and
    // make a directory the current game.
    std::filesystem::create_directory(dir / "1650.005");
    Session run(dir, Steps({Choose(2, 1, "5"), {Key(keys::kEnter)}}));
    const bool changed = GameMenu(run.s);
    EXPECT_FALSE(changed);
    EXPECT_EQ(run.host.Bells(), 1);
}

TEST(GameMenu, TheCurrentGameMayNotBeErased) {
    GameDir dir = World();
    dir.Write("1650.002", BaseBytes(3));
    // The key after the number only closes the refusal. There is no y, because the current game is
    // turned down before any question is asked.
    Session run(dir, Steps({Choose(3, 1, "2"), {Key(keys::kEnter)}}));
    run.s.Game = *GameId::FromFileName("1650.002");
    run.s.Game = *GameId::FromCurrentGameId(1002);
    GameMenu(run.s);
    EXPECT_TRUE(dir.Has("1650.002"));
    EXPECT_EQ(run.host.Bells(), 1);
    EXPECT_EQ(run.s.GameFileName(), "1650.002");
}

TEST(GameMenu, EraseAsksAndIgnoresOtherKeys) {
    struct Case { std::vector<Keystroke> answer; bool erased; };
    const Case kCases[] = {
        {{keys::Char('y')}, true},
        {{keys::Char('a'), keys::kEnter, keys::kEscape, keys::Char('Y')}, true},
        {{keys::Char('n')}, false},
        {{keys::Char('x'), keys::Char('N')}, false},
    };
    for (const auto& c : kCases) {
        GameDir dir = World();
        dir.Write("1650.009", BaseBytes(4));
        auto steps = Choose(3, 1, "9");
        for (auto k : c.answer) steps.push_back(Key(k));
        Session run(dir, steps);
        const bool changed = GameMenu(run.s);
        // The result tells whether the current game changed, not whether a file was touched, so it
        // is false even in the rows where the file is erased.
        EXPECT_FALSE(changed);
        EXPECT_EQ(dir.Has("1650.009"), !c.erased);
        EXPECT_EQ(run.host.Bells(), 1) << "the question comes with the bell";
        EXPECT_EQ(run.s.GameFileName(), "2950.000");
    }
}

// An erased game is kept in varnholt.db first and comes back byte for byte;
// when it cannot be kept, it is not erased.
TEST(GameMenu, EraseKeepsTheGameSoThatItCanBeRestored) {
    GameDir dir = World();
    dir.Write("1650.009", BaseBytes(4));
    Session run(dir, Steps({Choose(3, 1, "9"), {Key('y')}}));
    GameMenu(run.s);
    EXPECT_FALSE(dir.Has("1650.009"));
    EXPECT_EQ(testing::KeptBytes(dir, "1650.009", 1), BaseBytes(4));
    EXPECT_EQ(GameHistory(dir.Path(), "1650.009").List().versions.at(0).label, "erased");
    std::string error;
    ASSERT_TRUE(GameHistory(dir.Path(), "1650.009").WriteBack(1, error)) << error;
    EXPECT_EQ(dir.Bytes("1650.009"), BaseBytes(4));
}

TEST(GameMenu, EraseOfAGameThatCannotBeKeptIsRefused) {
    GameDir dir = World();
    dir.Write("1650.009", BaseBytes(4));
    std::filesystem::create_directory(dir / "varnholt.db-journal");  // the database cannot be made
    Session run(dir, Steps({Choose(3, 1, "9"), {Key('y'), Key(keys::kEnter)}}));
    GameMenu(run.s);
    EXPECT_EQ(dir.Bytes("1650.009"), BaseBytes(4));
    EXPECT_EQ(run.host.Bells(), 2) << "the question's bell, then the failure's";
}

TEST(GameMenu, SetUpDataMakesTheBaseFileCurrentAndRearmsTheWarning) {
    GameDir dir = World();
    Session run(dir, {Key(keys::kDown), Key(keys::kDown), Key(keys::kDown), Key(keys::kEnter), Key(keys::kDown),
                      Key(keys::kEnter)});
    run.s.Game = *GameId::FromFileName("2950.005");
    run.s.Game = *GameId::FromCurrentGameId(2005);
    run.s.BaseEditWarned = true;
    const bool changed = GameMenu(run.s);
    EXPECT_TRUE(changed);
    EXPECT_EQ(run.s.GameFileName(), "2950.000");
    EXPECT_EQ(run.s.CurrentGameId(), 2000);
    EXPECT_FALSE(run.s.BaseEditWarned);
}

TEST(GameMenu, CancelledMenusChangeNothingAndRestoreTheScreen) {
    GameDir dir = World();
    // One script serves two calls: the first takes Enter and Escape, the second takes the
    // remaining Escape.
    Session run(dir, {Key(keys::kEnter), Key(keys::kEscape), Key(keys::kEscape)});
    run.s.screen.FillBox(0, 0, 639, 479, 6);
    EXPECT_FALSE(GameMenu(run.s));  // New Game, scenario menu cancelled
    EXPECT_FALSE(GameMenu(run.s));  // the Game menu itself cancelled
    // Steps of 7 rows and 5 columns share no factor with the 16 by 8 pixel text cell, so the
    // samples fall on every position inside a cell without all 307200 pixels being compared.
    for (int y = 0; y < 480; y += 7)
        for (int x = 0; x < 640; x += 5) ASSERT_EQ(run.s.screen.At(x, y), 6) << x << "," << y;
}

// The dialog text of a row as last shown, read back through the inverted
// glyphs the panels write with.
std::string ShownText(const Session& run, int row, int column, int length) {
    Surface frame;
    frame.EnterGraphicsScreen();
    for (int y = 0; y < kScreenHeight; ++y)
        for (int x = 0; x < kScreenWidth; ++x) frame.SetPixel(x, y, run.host.LastFrameAt(x, y));
    frame.SetGlyphTable(run.s.glyphs.InvertedGlyphTable);
    std::string text;
    for (int c = column; c < column + length; ++c) text.push_back(static_cast<char>(frame.ReadTextCell(row, c)));
    return text;
}

TEST(GameMenu, PanelsShowTheirLinesWhereTheyBelong) {
    struct Line { int row, column; std::string_view text; };
    struct Case {
        const char* what;
        std::vector<ScriptStep> steps;  // the script ends while the panel waits
        std::vector<Line> lines;
    };
    // In the first row the prompt fills columns 31 to 47 and the entry field starts at 49, one
    // cell further on. The row that types 007 expects the panel to say game 7, without the leading
    // zeros.
    const Case cases[] = {
        {"new game number", Keys({keys::kEnter, keys::kEnter}),
         {{15, 31, "New Game Number: "}, {15, 49, "__"}}},
        {"load game number", Keys({keys::kDown, keys::kEnter, keys::kEnter}),
         {{15, 31, "Load Game Number: "}, {15, 50, "__"}}},
        {"erase game number", Keys({keys::kDown, keys::kDown, keys::kEnter, keys::kEnter}),
         {{15, 30, "Erase Game Number: "}, {15, 50, "__"}}},
        {"new game asks", Choose(1, 1, "007"),
         {{14, 28, "A file for game 7, Third"},
          {15, 25, "Age, circa 1650 will be created;"},
          {16, 25, "Create the file? (Press Y or N)."}}},
        {"new game exists", Choose(1, 2, "4"),
         {{14, 28, "A file for game 4, Third"},
          {15, 25, "Age, circa 2950 already exists;"},
          {16, 25, "File creation has been aborted."}}},
        {"load finds none", Choose(2, 2, "12"),
         {{15, 28, "No file for game 12, Third"}, {16, 29, "Age, circa 2950 exists."}}},
        {"erase finds none", Choose(3, 1, "123"),
         {{15, 27, "No file for game 123, Third"}, {16, 29, "Age, circa 1650 exists."}}},
        {"erase of the current game", Choose(3, 2, "4"), {{15, 25, "Active file may not be erased."}}},
        {"erase asks", Choose(3, 1, "9"),
         {{14, 28, "All data for game 9, Third"},
          {15, 26, "Age, circa 1650 will be lost."},
          {16, 28, "Erase this game? (Y or N)"}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        GameDir dir = World();
        dir.Write("2950.004", BaseBytes(5));
        dir.Write("1650.009", BaseBytes(6));
        Session run(dir, c.steps);
        // Every case runs with 2950.004 as the current game. The refusal to erase it needs that,
        // and the other cases only need the two files to exist.
        run.s.Game = *GameId::FromFileName("2950.004");
        run.s.Game = *GameId::FromCurrentGameId(2004);
        // Running out of input is the expected way out, as it leaves the panel in the last frame.
        EXPECT_THROW(GameMenu(run.s), HostInputEnded);
        for (const auto& line : c.lines) {
            EXPECT_EQ(ShownText(run, line.row, line.column, static_cast<int>(line.text.size())), line.text)
                << "row " << line.row << " column " << line.column;
        }
        // No question was answered, so neither file may have been touched.
        EXPECT_TRUE(dir.Has("2950.004") && dir.Has("1650.009"));
    }
}

TEST(GameMenu, QuitLeavesThroughTheOrderlyExit) {
    GameDir dir = World();
    Session run(dir, Steps({Keys({keys::kUp, keys::kEnter})}));
    run.s.Game = *GameId::FromCurrentGameId(1001);
    run.s.Window = MapWindow(12, 20);
    EXPECT_THROW(GameMenu(run.s), ProgramExit);
    EXPECT_EQ(dir.Bytes("MParams.Dat"), testing::Words({1001, 12, 20, 0, 0}));
}

}  // namespace
}  // namespace vh
