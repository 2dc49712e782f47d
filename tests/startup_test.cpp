#include <gtest/gtest.h>

#include <sstream>

#include "map_utility/startup.h"
#include "records/record_file.h"
#include "surface/scripted_host.h"
#include "loop_rig.h"
#include "support/game_dir.h"

namespace vh {
namespace {

using testing::GameDir;
using testing::Words;

std::vector<std::uint8_t> Zeros(std::size_t n) { return std::vector<std::uint8_t>(n, 0); }

// Data files of the given lengths; 0 leaves the file out.
GameDir DirWith(std::size_t mapBytes, std::size_t base1650, std::size_t base2950, const char* mapName = "Map.Dat") {
    GameDir dir;
    if (mapBytes) dir.Write(mapName, Zeros(mapBytes));
    if (base1650) dir.Write("1650.000", Zeros(base1650));
    if (base2950) dir.Write("2950.000", Zeros(base2950));
    return dir;
}

struct CheckCase {
    const char* what;
    std::size_t map, b1650, b2950;
    const char* mapName;
    const char* message;  // empty: the checks pass
};

constexpr CheckCase kChecks[] = {
    {"nothing at all", 0, 0, 0, "Map.Dat", "Cannot find file MAP.DAT...program terminated."},
    {"map only", 24024, 0, 0, "Map.Dat", "Cannot find file 1650.000...program terminated."},
    {"map one byte short", 19999, 72072, 72072, "Map.Dat", "Cannot find file MAP.DAT...program terminated."},
    {"map exactly at the limit", 20000, 72072, 72072, "Map.Dat", ""},
    {"1650 one byte short", 24024, 59999, 72072, "Map.Dat", "Cannot find file 1650.000...program terminated."},
    {"2950 one byte short", 24024, 72072, 59999, "Map.Dat", "Cannot find file 2950.000...program terminated."},
    {"2950 missing", 24024, 72072, 0, "Map.Dat", "Cannot find file 2950.000...program terminated."},
    {"base files exactly at the limit", 24024, 60000, 60000, "Map.Dat", ""},
    {"lower-case map name", 24024, 72072, 72072, "map.dat", ""},
    {"upper-case map name", 24024, 72072, 72072, "MAP.DAT", ""},
};

TEST(StartUp, DataFileChecksInOrderLeaveTheDirectoryAsItWas) {
    for (const auto& c : kChecks) {
        SCOPED_TRACE(c.what);
        GameDir dir = DirWith(c.map, c.b1650, c.b2950, c.mapName);
        const auto before = dir.Listing();
        ScriptedHost host;
        std::ostringstream console;
        const int status = RunMapUtility(host, dir.Path(), console);
        if (*c.message) {
            EXPECT_NE(status, 0);
            EXPECT_EQ(console.str(), std::string(c.message) + "\n");
            EXPECT_EQ(dir.Listing(), before);
            EXPECT_EQ(host.Polls(), 0u) << "nothing may be shown before the checks pass";
        } else {
            EXPECT_EQ(console.str(), "");
            EXPECT_TRUE(dir.Has("MParams.Dat"));
        }
    }
}

struct ParamsCase {
    const char* what;
    std::vector<std::uint8_t> stored;  // empty vector with `absent` set: no file
    bool absent;
    int gameId, left, top, icons, right;
    const char* fileName;
};

TEST(StartUp, ParametersAndTheirDefaults) {
    const ParamsCase kCases[] = {
        {"first run", {}, true, 2000, 1, 1, 1, 0, "2950.000"},
        {"empty file", {}, false, 2000, 1, 1, 1, 0, "2950.000"},
        {"stored values", Words({1017, 0, 5, 0, 2}), false, 1017, 1, 5, 0, 2, "1650.017"},
        {"game 600 of 1650", Words({1600, 3, 4, 1, 1}), false, 1600, 3, 4, 1, 1, "1650.600"},
        {"icons off kept when the view was stored", Words({2005, 31, 29, 0, 0}), false, 2005, 31, 29, 0, 0,
         "2950.005"},
        {"unknown scenario", Words({3005, 2, 2, 0, 0}), false, 2000, 2, 2, 0, 0, "2950.000"},
        {"negative identifier", Words({-1000, 2, 2, 0, 0}), false, 2000, 2, 2, 0, 0, "2950.000"},
        {"negative origin", Words({1001, -5, -3, 0, 1}), false, 1001, 1, 1, 0, 1, "1650.001"},
        {"short file", {0xD2, 0x07, 4, 0}, false, 2002, 4, 1, 0, 0, "2950.002"},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.what);
        GameDir dir;
        if (!c.absent) dir.Write("MParams.Dat", c.stored);
        ScriptedHost host;
        std::ostringstream console;
        MapState s(host, dir.Path(), console);
        LoadParameters(s);
        EXPECT_EQ(s.CurrentGameId(), c.gameId);
        EXPECT_EQ(s.ViewLeftColumn, c.left);
        EXPECT_EQ(s.ViewTopRow, c.top);
        EXPECT_EQ(s.ShowIcons, c.icons);
        EXPECT_EQ(s.RightButtonAction, c.right);
        EXPECT_EQ(s.GameFileName(), c.fileName);
        EXPECT_TRUE(dir.Has("MParams.Dat"));
        if (!c.absent) {
            EXPECT_EQ(dir.Bytes("MParams.Dat"), c.stored) << "reading changes nothing";
        }
    }
}

TEST(StartUp, ExitProgramSavesTheParametersAndUnwinds) {
    GameDir dir;
    dir.Write("MPARAMS.DAT", Words({2000, 1, 1, 1, 0}));
    ScriptedHost host;
    std::ostringstream console;
    MapState s(host, dir.Path(), console);
    FindRomGlyphs(s.glyphs);
    MakeInvertedGlyphs(s.glyphs);
    s.Game = *GameId::FromCurrentGameId(1007);
    s.ViewLeftColumn = 14;
    s.ViewTopRow = 21;
    s.ShowIcons = 0;
    s.RightButtonAction = 2;
    EXPECT_THROW(ExitProgram(s), ProgramExit);
    EXPECT_EQ(dir.Listing(), std::vector<std::string>{"MPARAMS.DAT"}) << "the existing file is replaced, no twin";
    EXPECT_EQ(dir.Bytes("MPARAMS.DAT"), Words({1007, 14, 21, 0, 2}));
    EXPECT_EQ(s.screen.GlyphTable(), s.glyphs.RomGlyphTable);
}

TEST(StartUp, ARunThatDoesNotExitLeavesTheParametersAsTheyWere) {
    GameDir dir = DirWith(24024, 72072, 72072);
    dir.Write("MParams.Dat", Words({1003, 5, 6, 1, 0}));
    ScriptedHost host;
    std::ostringstream console;
    RunMapUtility(host, dir.Path(), console);
    EXPECT_EQ(dir.Bytes("MParams.Dat"), Words({1003, 5, 6, 1, 0}));
}

TEST(StartUp, ClosingTheWindowExitsLikeF10) {
    GameDir dir = DirWith(24024, 72072, 72072);
    ScriptedHost host{{CloseWindow()}};
    std::ostringstream console;
    EXPECT_EQ(RunMapUtility(host, dir.Path(), console), 0);
    EXPECT_EQ(dir.Bytes("MParams.Dat"), Words({2000, 1, 1, 1, 0}));
}

}  // namespace
}  // namespace vh

namespace vh {
namespace {

using testing::GameDir;
using testing::MenuKeys;
using testing::Script;
using testing::Words;

TEST(StartUp, TheNextRunStartsWhereF10LeftOff) {
    GameDir dir;
    dir.Write("Map.Dat", std::vector<std::uint8_t>(24024, 0));
    dir.Write("1650.000", std::vector<std::uint8_t>(72072, 0));
    dir.Write("2950.000", std::vector<std::uint8_t>(72072, 0));
    // Dismiss the title box, scroll down and right, choose the 1650 set-up
    // data through the Game menu, dismiss its title box, then F10.
    ScriptedHost host(Script({testing::DismissTitle(), MenuKeys({keys::kDown, keys::kRight}), testing::BarClick(8),
                              MenuKeys({keys::kDown, keys::kDown, keys::kDown, keys::kEnter, keys::kEnter}),
                              testing::DismissTitle(), MenuKeys({keys::F(10)})}));
    std::ostringstream console;
    EXPECT_EQ(RunMapUtility(host, dir.Path(), console), 0);
    ASSERT_TRUE(dir.Has("MParams.Dat"));
    const std::vector<std::uint8_t> saved = dir.Bytes("MParams.Dat");

    ScriptedHost next;
    MapState s(next, dir.Path(), console);
    LoadParameters(s);
    EXPECT_EQ(s.GameFileName(), "1650.000");
    EXPECT_EQ(s.CurrentGameId(), 1000);
    EXPECT_GT(s.ViewTopRow, 1) << "the scroll down is kept";
    EXPECT_GT(s.ViewLeftColumn, 1) << "the scroll right is kept";
    EXPECT_EQ(s.ShowIcons, 1);
    EXPECT_EQ(saved, Words({1000, s.ViewLeftColumn, s.ViewTopRow, 1, 0}));
}

}  // namespace
}  // namespace vh
