#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <functional>
#include <map>
#include <optional>
#include <sstream>

#include "map_utility/startup.h"
#include "records/file_steps.h"
#include "records/record_file.h"
#include "surface/scripted_host.h"
#include "loop_rig.h"
#include "support/game_dir.h"
#include "support/unprivileged.h"

namespace vh {
namespace {

using testing::GameDir;
using testing::RunWithoutPrivileges;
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

// A file counts as found only from a minimum length up, 20000 bytes for the map and 60000 for a
// base file, so a map of 19999 bytes is reported as missing. The checks stop at the first failure
// in the order map, 1650, 2950, which is why "map only" names 1650.000 alone.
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
    // The values expected after loading, not the stored ones, in the order of the words in the
    // file.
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
        {"origin past the last window", Words({2000, 40, 35, 1, 0}), false, 2000, 31, 29, 1, 0, "2950.000"},
        {"origin at the largest word", Words({2000, 32767, 32767, 0, 0}), false, 2000, 31, 29, 0, 0, "2950.000"},
        {"origins summing to 0", Words({2000, -3, 3, 0, 0}), false, 2000, 1, 3, 1, 0, "2950.000"},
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
        EXPECT_EQ(s.Window.LeftColumn(), c.left);
        EXPECT_EQ(s.Window.TopRow(), c.top);
        EXPECT_EQ(s.ShowIcons, c.icons != 0);
        EXPECT_EQ(static_cast<int>(s.RightButtonAction), c.right);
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
    s.Window = MapWindow(14, 21);
    s.ShowIcons = false;
    s.RightButtonAction = RightClick::EditHex;
    EXPECT_THROW(ExitProgram(s), ProgramExit);
    EXPECT_EQ(dir.Listing(), std::vector<std::string>{"MPARAMS.DAT"}) << "the existing file is replaced, no twin";
    EXPECT_EQ(dir.Bytes("MPARAMS.DAT"), Words({1007, 14, 21, 0, 2}));
    EXPECT_EQ(s.screen.GlyphTable(), s.glyphs.RomGlyphTable);
}

// The words of the options go back as they were read when the run left
// them alone: any icons word but 0 is on, a right-button word of no action
// does nothing; only a change writes the word of the new setting.
TEST(StartUp, ExitProgramWritesTheOptionsBackAsRead) {
    struct Case {
        const char* what;
        std::vector<std::uint8_t> stored;
        bool switchIcons;
        std::vector<std::uint8_t> saved;
    };
    const Case kCases[] = {
        {"icons word 7", Words({1005, 3, 4, 7, 1}), false, Words({1005, 3, 4, 7, 1})},
        {"negative words", Words({1005, 3, 4, -1, -2}), false, Words({1005, 3, 4, -1, -2})},
        {"right button past the last action", Words({2000, 3, 4, 0, 3}), false, Words({2000, 3, 4, 0, 3})},
        {"icons word 7 switched off", Words({1005, 3, 4, 7, 1}), true, Words({1005, 3, 4, 0, 1})},
        {"icons switched on", Words({1005, 3, 4, 0, 2}), true, Words({1005, 3, 4, 1, 2})},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.what);
        GameDir dir;
        dir.Write("MParams.Dat", c.stored);
        ScriptedHost host;
        std::ostringstream console;
        MapState s(host, dir.Path(), console);
        FindRomGlyphs(s.glyphs);
        MakeInvertedGlyphs(s.glyphs);
        LoadParameters(s);
        if (c.switchIcons) s.ShowIcons = !s.ShowIcons;
        EXPECT_THROW(ExitProgram(s), ProgramExit);
        EXPECT_EQ(dir.Bytes("MParams.Dat"), c.saved);
    }
}

TEST(StartUp, ARunThatDoesNotExitLeavesTheParametersAsTheyWere) {
    GameDir dir = DirWith(24024, 72072, 72072);
    dir.Write("MParams.Dat", Words({1003, 5, 6, 1, 0}));
    // With an empty script neither F10 nor a closed window reaches the program, so no save is due.
    ScriptedHost host;
    std::ostringstream console;
    RunMapUtility(host, dir.Path(), console);
    EXPECT_EQ(dir.Bytes("MParams.Dat"), Words({1003, 5, 6, 1, 0}));
}

// Parameters that cannot be saved at the exit are said on standard error
// and handed to the host, which shows them to a player without a terminal;
// a file the player made read-only is left alone without a message box.
TEST(StartUp, ParametersThatCannotBeSavedAreHandedToTheHost) {
    const std::string failed = "MParams.Dat could not be written; the settings of this run were not saved.";
    for (const bool readOnly : {false, true}) {
        SCOPED_TRACE(readOnly ? "read-only" : "a write that fails");
        RunWithoutPrivileges([&] {
            GameDir dir = DirWith(24024, 72072, 72072);
            dir.Write("MParams.Dat", Words({1003, 5, 6, 1, 0}));
            if (readOnly) ::chmod((dir / "MParams.Dat").c_str(), 0444);
            SetFileStepHook([](FileStep, const std::filesystem::path& file) {
                return file.filename() == "MParams.Dat" ? StepVerdict::Fail : StepVerdict::Proceed;
            });
            ScriptedHost host{{CloseWindow()}};
            std::ostringstream console, errors;
            EXPECT_EQ(RunMapUtility(host, dir.Path(), console, errors), 0);
            SetFileStepHook({});
            EXPECT_EQ(dir.Bytes("MParams.Dat"), Words({1003, 5, 6, 1, 0}));
            if (readOnly) {
                EXPECT_TRUE(host.FailureMessages().empty());
            } else {
                EXPECT_EQ(errors.str(), "vh_map: " + failed + "\n");
                EXPECT_EQ(host.FailureMessages(), std::vector<std::string>{failed});
            }
        });
    }
}

TEST(StartUp, ClosingTheWindowExitsLikeF10) {
    GameDir dir = DirWith(24024, 72072, 72072);
    ScriptedHost host{{CloseWindow()}};
    std::ostringstream console;
    EXPECT_EQ(RunMapUtility(host, dir.Path(), console), 0);
    // The directory held no parameters file, so the defaults are saved: the 2950 set-up data,
    // origin 1,1, icons on and right button action 0.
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
    EXPECT_GT(s.Window.TopRow(), 1) << "the scroll down is kept";
    EXPECT_GT(s.Window.LeftColumn(), 1) << "the scroll right is kept";
    EXPECT_TRUE(s.ShowIcons);
    EXPECT_EQ(saved, Words({1000, s.Window.LeftColumn(), s.Window.TopRow(), 1, 0}));
}

}  // namespace
}  // namespace vh

// --- Whole runs over parameters files of every shape.

namespace vh {
namespace {

using testing::BarClick;
using testing::ChangeAllTerrain;
using testing::DismissTitle;
using testing::GameDir;
using testing::HeldClick;
using testing::MenuKeys;
using testing::RunWithoutPrivileges;
using testing::Words;

// A scripted host that runs an action right after a marked step was applied,
// while the frame of that poll is the last one presented.
class MarkedHost : public ScriptedHost {
public:
    using ScriptedHost::ScriptedHost;
    void At(std::size_t step, std::function<void()> action) { actions_.emplace(step + 1, std::move(action)); }
    void Pump(const PollState& poll) override {
        ScriptedHost::Pump(poll);
        const std::size_t applied = total_ - StepsLeft();
        if (auto it = actions_.find(applied); it != actions_.end()) {
            auto action = std::move(it->second);
            actions_.erase(it);
            action();
        }
    }
    void Start() { total_ = StepsLeft(); }

private:
    std::size_t total_ = 0;
    std::map<std::size_t, std::function<void()>> actions_;
};

// A script built step by step, with named frames taken on the way.
struct WholeRun {
    std::vector<ScriptStep> steps;
    // Kept here because the host cannot be built until steps is complete. The actions capture a
    // pointer to this WholeRun, so it must not be copied or moved once frame() has been called.
    std::vector<std::pair<std::size_t, std::function<void()>>> marks;
    std::map<std::string, std::vector<std::uint8_t>> frames;
    MarkedHost* host = nullptr;

    WholeRun& add(const std::vector<ScriptStep>& more) {
        steps.insert(steps.end(), more.begin(), more.end());
        return *this;
    }
    WholeRun& keys(std::initializer_list<Keystroke> k) { return add(MenuKeys(k)); }
    // Two quiet polls, then the frame is kept under `name` (and `then` runs).
    WholeRun& frame(const std::string& name, std::function<void()> then = nullptr) {
        add({Idle(), Idle()});
        // The mark is the index of the second idle step: after 4 earlier steps it is 5, and
        // MarkedHost runs it once 6 are applied. Reading goes through host, which must therefore
        // be set before the run.
        marks.emplace_back(steps.size() - 1, [this, name, then] {
            frames[name] = host->LastFrame();
            if (then) then();
        });
        return *this;
    }
};

// The text of `n` cells from (row, column) of a frame, read against a glyph
// table. The bottom pixel row of a cell is not compared: a menu's title row
// carries the separator line there.
std::string TextOf(const std::vector<std::uint8_t>& frame, const std::uint8_t* glyphs, int row, int column, int n) {
    std::string text;
    for (int c = column; c < column + n; ++c) {
        char found = '?';
        // The first code whose 15 pixel rows match wins; a cell that matches none stays '?'.
        for (int code = 32; code < 128 && found == '?'; ++code) {
            bool same = true;
            for (int y = 0; y < 15 && same; ++y) {
                for (int x = 0; x < 8 && same; ++x) {
                    // Rows and columns count from 1 and a cell is 8 by 16 pixels, so cell (17, 30)
                    // starts at pixel 232,256. A non-zero pixel counts as set whatever its colour,
                    // and 0x80 is the leftmost pixel of a glyph row.
                    const bool set = frame[static_cast<std::size_t>(16 * (row - 1) + y) * kScreenWidth +
                                           static_cast<std::size_t>(8 * (c - 1) + x)] != 0;
                    same = set == ((glyphs[code * 16 + y] & (0x80 >> x)) != 0);
                }
            }
            if (same) found = static_cast<char>(code);
        }
        text.push_back(found);
    }
    return text;
}

// The four digits after "Hex: " anywhere on the screen.
std::string HexShown(const std::vector<std::uint8_t>& frame, const std::uint8_t* glyphs) {
    for (int row = 1; row <= 30; ++row) {
        const std::string line = TextOf(frame, glyphs, row, 1, 80);
        if (auto at = line.find("Hex: "); at != std::string::npos) return line.substr(at + 5, 4);
    }
    return "none";
}

std::string Trimmed(std::string text) {
    // A text of spaces becomes empty: the first erase gets npos and clears it, and the second gets
    // npos + 1, which is 0.
    text.erase(0, text.find_first_not_of(' '));
    text.erase(text.find_last_not_of(' ') + 1);
    return text;
}

struct ParamsRun {
    const char* what;
    std::optional<std::vector<std::uint8_t>> stored;  // nothing: no file
    bool readOnly;
    const char* game;  // a game file made from its base file, or nullptr
    // The title box, and the missing-game panel after it.
    const char* age;
    const char* caption;
    bool missingGame;
    // The hex a right click at kClick addresses; an edit of it through the
    // Hex menu must draw it again right there (unless the write is refused).
    const char* clicked;
    // The edit then shows one more box that Enter must dismiss, as in the runs whose game is the
    // set-up data itself.
    bool baseWarning;
    bool editRefused;
    std::vector<std::uint8_t> saved;
    unsigned mode;
    const char* error;  // what standard error says at the exit
};

// Inside window cell (4, 4) whatever the parity of the window's top row.
constexpr int kClickX = 158, kClickY = 176;

TEST(StartUp, ParametersFilesOfEveryShapeInAWholeRun) {
    const ParamsRun kRuns[] = {
        {"3 bytes", std::vector<std::uint8_t>{0xD1, 0x07, 0x05}, false, nullptr, "Third Age, circa 2950", "Game 1",
         true, "0804", false, true, Words({2001, 5, 1, 0, 0}), 0644, ""},
        {"12 bytes", Words({1007, 3, 4, 1, 0, 77}), false, "1650.007", "Third Age, circa 1650", "Game 7", false,
         "0607", false, false, Words({1007, 3, 4, 1, 0, 77}), 0644, ""},
        {"negative origins", Words({2000, -5, -3, 1, 0}), false, nullptr, "Third Age, circa 2950", "Set-up Data",
         false, "0404", true, false, Words({2000, 1, 1, 1, 0}), 0644, ""},
        {"origin 40/35", Words({1007, 40, 35, 1, 0}), false, "1650.007", "Third Age, circa 1650", "Game 7", false,
         "3432", false, false, Words({1007, 31, 29, 1, 0}), 0644, ""},
        {"origin 32767/6", Words({1007, 32767, 6, 0, 0}), false, "1650.007", "Third Age, circa 1650", "Game 7",
         false, "3409", false, false, Words({1007, 31, 6, 0, 0}), 0644, ""},
        {"read-only", Words({1007, 3, 4, 0, 2}), true, "1650.007", "Third Age, circa 1650", "Game 7", false, "0607",
         false, false, Words({1007, 3, 4, 0, 2}), 0444,
         "vh_map: MParams.Dat is read-only and was left as it is; the settings of this run were not saved.\n"},
        {"missing", std::nullopt, false, nullptr, "Third Age, circa 2950", "Set-up Data", false, "0404", true, false,
         Words({2000, 1, 1, 1, 0}), 0644, ""},
    };
    GlyphSets glyphs;
    FindRomGlyphs(glyphs);
    MakeInvertedGlyphs(glyphs);
    const std::uint8_t* text = glyphs.InvertedGlyphTable;
    // Run as a player would, for whom a read-only file cannot be opened for writing.
    RunWithoutPrivileges([&] {
        for (const auto& c : kRuns) {
            SCOPED_TRACE(c.what);
            GameDir dir = GameDir::WithBundledWorld();
            if (c.game) dir.CopyBundled(std::string(c.game).substr(0, 4) + ".000", c.game);
            if (c.stored) dir.Write("MParams.Dat", *c.stored);
            if (c.readOnly) ::chmod((dir / "MParams.Dat").c_str(), 0444);

            WholeRun run;
            run.frame("title").add(DismissTitle());
            if (c.missingGame) run.frame("missing").keys({keys::kEnter});
            // The right button shows hex information, except in the read-only
            // case, whose stored 2 makes it open the hex editor's menu.
            run.add(HeldClick(kClickX, kClickY, Button::Right, 5)).frame("clicked");
            run.keys({c.readOnly ? keys::kEscape : keys::kEnter});
            run.frame("before", [&dir] { ChangeAllTerrain(dir); });
            // Hex, Edit Hex..., the clicked hex; Army/Navy, Dark Servant, Save & Exit.
            run.add(BarClick(60)).keys({keys::kDown, keys::kDown, keys::kEnter});
            for (const char* d = c.clicked; *d; ++d) run.keys({keys::Char(*d)});
            run.keys({keys::kEnter});
            if (c.baseWarning) run.keys({keys::kEnter});
            run.keys({keys::kEnter});
            if (c.editRefused) {
                run.frame("refused").keys({keys::kEnter});
            } else {
                run.keys({keys::kDown, keys::kEnter, keys::kDown, keys::kDown, keys::kDown, keys::kEnter});
            }
            run.frame("after").keys({keys::F(10)});
            run.add(std::vector<ScriptStep>(10, Idle()));  // polls for the exit to be reached

            MarkedHost host(run.steps);
            run.host = &host;
            for (auto& [step, action] : run.marks) host.At(step, action);
            host.Start();
            std::ostringstream console, errors;
            EXPECT_EQ(RunMapUtility(host, dir.Path(), console, errors), 0);
            EXPECT_GE(host.StepsLeft(), 5u) << "the run ended through F10";
            EXPECT_EQ(errors.str(), c.error);
            ASSERT_EQ(run.frames.count("after"), 1u) << "the run went to its end";

            EXPECT_EQ(TextOf(run.frames["title"], text, 17, 30, 21), c.age);
            EXPECT_EQ(Trimmed(TextOf(run.frames["title"], text, 18, 29, 24)), c.caption);
            if (c.missingGame) {
                EXPECT_EQ(TextOf(run.frames["missing"], text, 15, 25, 30), "Game file 2950.001 is missing.");
                EXPECT_EQ(TextOf(run.frames["missing"], text, 16, 25, 22), "Load or create a game.");
            }
            EXPECT_EQ(HexShown(run.frames["clicked"], text), c.clicked);
            if (c.editRefused) {
                // The game file was never there.
                EXPECT_EQ(TextOf(run.frames["refused"], text, 15, 25, 30), "Game file 2950.001 is missing.");
                EXPECT_EQ(TextOf(run.frames["refused"], text, 16, 25, 20), "Nothing was changed.");
            }

            // What the edit drew again: the clicked hex and nothing else.
            const auto& before = run.frames["before"];
            const auto& after = run.frames["after"];
            int changed = 0, outside = 0;
            for (int y = 16; y < kScreenHeight; ++y) {
                for (int x = 0; x < kScreenWidth; ++x) {
                    const std::size_t i = static_cast<std::size_t>(y) * kScreenWidth + x;
                    if (before[i] == after[i]) continue;
                    ++changed;
                    if (std::abs(x - kClickX) > 33 || std::abs(y - kClickY) > 28) ++outside;
                }
            }
            EXPECT_EQ(outside, 0) << "only the edited hex is drawn again";
            if (c.editRefused) {
                EXPECT_EQ(changed, 0);
            } else {
                EXPECT_GT(changed, 200) << "the edited hex is drawn again where it is on the screen";
            }

            EXPECT_EQ(dir.Bytes("MParams.Dat"), c.saved);
            struct stat st{};
            ASSERT_EQ(::stat((dir / "MParams.Dat").c_str(), &st), 0);
            EXPECT_EQ(st.st_mode & 0777, c.mode);
        }
    });
}

}  // namespace
}  // namespace vh
