// Every whole-file write and every change of several records, killed at a
// chosen moment: at the first write of the file, in the middle, at the last
// write and just before the rename into place. A forked child does the work
// and the file layer's step hook ends it with SIGKILL there. Afterwards the
// file is wholly as before or wholly as after, the records of a change agree,
// and the next start of the program leaves no temporary file. Then the same
// with a real kill -9 of a real vh-atlas at moments spread over its run.

#include <gtest/gtest.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "data_conversion/conversion.h"
#include "data_conversion/scripted_console.h"
#include "hex_fixture.h"
#include "map_utility/game_menu.h"
#include "map_utility/hex_editor.h"
#include "map_view/map_drawing.h"
#include "map_utility/options_menu.h"
#include "map_utility/startup.h"
#include "records/file_steps.h"
#include "records/record_file.h"
#include "surface/png_writer.h"
#include "vh_atlas/atlas.h"

namespace vh {
namespace {

namespace fs = std::filesystem;

using testing::Choose;
using testing::Enter;
using testing::GameDir;
using testing::HexWorld;
using testing::Script;
using testing::Session;
using testing::Tap;
using testing::Typed;

using Bytes = std::optional<std::vector<std::uint8_t>>;  // nothing: no such file

fs::path AtlasProgram() { return fs::path(VH_BINARY_DIR) / "bin" / "vh-atlas"; }

// Keeps a missing file apart from an empty one. Two missing files compare equal, so an operation
// that creates its file, such as New Game or the snapshot, can still be held to "nothing has
// changed" after a kill.
Bytes Contents(const GameDir& dir, const std::string& name) {
    if (!fs::exists(dir / name)) return std::nullopt;
    return dir.Bytes(name);
}

std::vector<std::string> Hidden(const GameDir& dir) {
    std::vector<std::string> hidden;
    for (const auto& name : dir.Listing()) {
        if (name.front() == '.') hidden.push_back(name);
    }
    return hidden;
}

// The steps of the file layer that belong to `target`: its own writes, and
// those of its temporary files.
bool Belongs(const fs::path& file, const std::string& target) {
    // Only the file name counts, not the directory. For the target "1650.007" names such as
    // ".1650.007.x" match too, while "1650.000" does not; the dot after the target keeps
    // ".1650.0071.x" out.
    const std::string name = file.filename().string();
    return name == target || name.rfind("." + target + ".", 0) == 0;
}

// Byte i is seed + 11 * i modulo 256, so seed 5 gives 5, 16, 27 and so on. The contents must be
// repeatable, because each run sets up a fresh directory and is compared with the first one.
std::vector<std::uint8_t> Filled(std::size_t n, std::uint8_t seed) {
    std::vector<std::uint8_t> bytes(n);
    for (std::size_t i = 0; i < n; ++i) bytes[i] = static_cast<std::uint8_t>(seed + i * 11);
    return bytes;
}

constexpr const char* kGame = "1650.007";
constexpr int kNation = 23;

void StartMapUtility(const GameDir& dir) {
    ScriptedHost host;
    std::ostringstream console;
    RunMapUtility(host, dir.Path(), console);
}

// Nation 23 in nine hexes, the first and the last record among them.
HexWorld NationWorld() {
    // Records are numbered (row - 1) * 44 + column, so 1,1 is record 1 and 44,39 is record 38 * 44
    // + 44 = 1716, the last. Spread this way, a change to the nation cannot be confined to one
    // part of the file.
    HexWorld w;
    const int hexes[][2] = {{1, 1}, {3, 4}, {9, 9}, {10, 20}, {20, 10}, {30, 30}, {40, 2}, {43, 39}, {44, 39}};
    for (const auto& h : hexes) {
        HexRecord& r = w.Hex(h[0], h[1]);
        r = testing::Place("Holding", 2, 1);
        r.Nation = kNation;
        r.Alliance = 3;
    }
    return w;
}

// The first record of the nation sets the alliance that the later ones must match. A file without
// any such record passes, and the file must hold all kHexCount records, since each one is read.
bool NationAgrees(const std::vector<std::uint8_t>& file) {
    std::optional<int> alliance;
    for (int k = 1; k <= kHexCount; ++k) {
        const HexRecord h = testing::RecordIn(file, RecordColumn(k), RecordRow(k));
        if (h.Nation != kNation) continue;
        if (alliance && *alliance != h.Alliance) return false;
        alliance = h.Alliance;
    }
    return true;
}

// Rivers on the E and SW sides of hex (10, 10); the editor sets a bridge on E.
HexWorld BridgeWorld() {
    HexWorld w;
    w.Map(10, 10).MinorRivers = (SideBit(Direction::E)) | (SideBit(Direction::SW));
    w.Hex(10, 10) = testing::Place("Crossing", 3, 1);
    w.Hex(10, 10).Bridges = SideBit(Direction::SW);  // a bridge across SW already, on both sides
    w.Hex(10, 11).Bridges = SideBit(Direction::NE);
    return w;
}

bool BridgesAgree(const std::vector<std::uint8_t>& file) {
    const HexRecord h = testing::RecordIn(file, 10, 10);
    for (const Direction d : kDirections) {
        const Hex n = *NeighbourHex(d, {10, 10});
        const HexRecord other = testing::RecordIn(file, n.column, n.row);
        const bool here = (h.Bridges & SideBit(d)) != 0;
        const bool there = (other.Bridges & SideBit(OppositeDirection(d))) != 0;
        if (here != there) return false;
    }
    return true;
}

// One change to be interrupted, as data. The functions take only the directory, because they run
// again in a fresh one for each kill point; perform runs in a forked child, so only what it writes
// to disk reaches the test.
struct Operation {
    const char* what;
    std::string file;                              // what it writes, in the directory
    std::function<void(const GameDir&)> setup;     // the state before
    std::function<void(const GameDir&)> perform;   // the change, run in the child
    std::function<void(const GameDir&)> start;     // the program started again
    std::function<bool(const std::vector<std::uint8_t>&)> agrees;  // a multi-record change's records agree
};

std::vector<Operation> Operations() {
    std::vector<Operation> ops;
    ops.push_back({"alliance move", kGame, [](const GameDir& dir) { NationWorld().WriteTo(dir, kGame); },
                   [](const GameDir& dir) {
                       Session session(dir, kGame, Script({Choose(3), Choose(kNation - 20), Choose(2)}));
                       try {
                           OptionsMenu(session.s);
                       } catch (const HostInputEnded&) {
                       }
                   },
                   StartMapUtility, NationAgrees});
    ops.push_back({"bridge edit", kGame, [](const GameDir& dir) { BridgeWorld().WriteTo(dir, kGame); },
                   [](const GameDir& dir) {
                       Session session(dir, kGame, Script({Choose(3), Choose(1), Choose(3)}));
                       try {
                           EditHex(session.s, 10, 10);
                       } catch (const HostInputEnded&) {
                       }
                   },
                   StartMapUtility, BridgesAgree});
    ops.push_back({"New Game", kGame,
                   [](const GameDir& dir) {
                       HexWorld{}.WriteTo(dir, "2950.000");
                       dir.Write("1650.000", Filled(kHexCount * kHexRecordSize, 5));
                   },
                   [](const GameDir& dir) {
                       Session session(dir, "2950.000", Script({Choose(1), Choose(1), Typed("7"), Enter(), Tap('y')}));
                       try {
                           GameMenu(session.s);
                       } catch (const HostInputEnded&) {
                       }
                   },
                   StartMapUtility, nullptr});
    ops.push_back({"MParams.Dat at exit", "MParams.Dat",
                   [](const GameDir& dir) {
                       HexWorld{}.WriteTo(dir, kGame);
                       dir.Write("MParams.Dat", testing::Words({1007, 3, 3, 1, 0}));
                   },
                   [](const GameDir& dir) {
                       Session session(dir, kGame, {});
                       session.s.Game = *GameId::FromCurrentGameId(2005);
                       session.s.Window = MapWindow(12, 20);
                       session.s.ShowIcons = false;
                       session.s.RightButtonAction = RightClick::EditHex;
                       try {
                           ExitProgram(session.s);
                       } catch (const ProgramExit&) {
                       }
                   },
                   StartMapUtility, nullptr});
    ops.push_back({"vh-data's game file", kGame,
                   [](const GameDir& dir) {
                       dir.CopyBundled("hex.dat", "hex.dat");
                       dir.CopyBundled("Map.Dat", "Map.Dat");
                       dir.Write(kGame, Filled(kHexCount * kHexRecordSize, 9));
                   },
                   [](const GameDir& dir) {
                       std::vector<Keystroke> keys = {keys::kEnter};
                       for (const auto key : data::TypedKeys("7")) keys.push_back(key);
                       keys.push_back(keys::kEnter);
                       data::ScriptedConsole console(keys);
                       data::ConversionState s(console, dir.Path());
                       data::RunConversion(s);
                   },
                   [](const GameDir& dir) {
                       data::ScriptedConsole console;
                       data::ConversionState s(console, dir.Path());
                       data::RunConversion(s);
                   },
                   nullptr});
    ops.push_back({"a snapshot", "snap0001.png", [](const GameDir& dir) { HexWorld{}.WriteTo(dir, kGame); },
                   [](const GameDir& dir) {
                       std::vector<std::uint8_t> pixels(640 * 480);
                       for (std::size_t i = 0; i < pixels.size(); ++i) pixels[i] = static_cast<std::uint8_t>((i / 7 + i / 640) % 16);
                       WriteSnapshot(dir.Path(), 640, 480, pixels);
                   },
                   StartMapUtility, nullptr});
    ops.push_back({"vh-atlas's picture", "out.png",
                   [](const GameDir& dir) {
                       BridgeWorld().WriteTo(dir, kGame);
                       dir.Write("out.png", Filled(5000, 3));
                   },
                   [](const GameDir& dir) {
                       std::string error;
                       const auto world = ReadAtlasWorld(dir / kGame, error);
                       if (!world) return;
                       Surface picture;
                       DrawAtlas(picture, AtlasLayout{}, *world, AtlasIcons::Shown);
                       WriteAtlasPicture(dir / "out.png", picture, 2, error);
                   },
                   [](const GameDir& dir) {
                       if (fs::exists(AtlasProgram())) {
                           const std::string command = "'" + AtlasProgram().string() + "' --region 0101-0202 '" +
                                                       (dir / kGame).string() + "' '" + (dir / "again.png").string() +
                                                       "' >/dev/null 2>&1";
                           std::system(command.c_str());
                       } else {
                           RemoveLeftoversBeside(dir / "out.png");
                       }
                   },
                   nullptr});
    return ops;
}

struct ChildEnd {
    bool killed = false;
    int writes = 0;  // steps of the file seen by a child that ran to the end
    bool renamed = false;
};

// Runs the operation in a forked child whose file layer kills it before
// write number `killAtWrite` of the file (0: none) or before its rename.
ChildEnd RunChild(const Operation& op, const GameDir& dir, int killAtWrite, bool killAtRename) {
    int pipeFds[2];
    if (::pipe(pipeFds) != 0) return {};
    // Forking comes before the hook is set, so the hook and the kill exist in the child alone and
    // the test's own file work goes on untouched.
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::close(pipeFds[0]);
        int writes = 0;
        int renamed = 0;
        SetFileStepHook([&](FileStep step, const fs::path& file) {
            // Steps of other files go through uncounted, so write number 3 means the third write
            // of the target however many other files are written in between.
            if (!Belongs(file, op.file)) return StepVerdict::Proceed;
            // The count goes up on each write step, whether or not a kill is wanted. It is at
            // least 1 when compared, so killAtWrite 0 matches no write. SIGKILL cannot be caught,
            // so no destructor gets to tidy up, as with a real kill.
            if (step == FileStep::Write && ++writes == killAtWrite) ::raise(SIGKILL);
            if (step == FileStep::Rename) {
                if (killAtRename) ::raise(SIGKILL);
                renamed = 1;
            }
            return StepVerdict::Proceed;
        });
        op.perform(dir);
        const int report[2] = {writes, renamed};
        // The report is far smaller than a pipe's atomic limit, so it arrives whole. _exit leaves
        // without running the destructors and exit handlers that the child inherited from the test
        // program.
        if (::write(pipeFds[1], report, sizeof report) != static_cast<ssize_t>(sizeof report)) ::_exit(3);
        ::_exit(0);
    }
    ::close(pipeFds[1]);
    ChildEnd end;
    int report[2] = {0, 0};
    // A killed child sends nothing, and the read then meets end of file and returns 0. That works
    // only because the parent has closed its own write end before; with it open the read would
    // wait for good.
    const bool reported = ::read(pipeFds[0], report, sizeof report) == static_cast<ssize_t>(sizeof report);
    ::close(pipeFds[0]);
    int status = 0;
    ::waitpid(pid, &status, 0);
    // Only SIGKILL counts; a child that ended by a crash or by an exit is not taken for a killed
    // one.
    end.killed = WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL;
    if (reported) {
        end.writes = report[0];
        end.renamed = report[1] != 0;
    }
    return end;
}

TEST(KillPoints, EveryFileWhollyOldOrWhollyNewAndNothingLeftBehind) {
    if (!fs::exists(testing::BundledDataDir() / "hex.dat")) GTEST_SKIP() << "no bundled world";
    int runs = 0;
    for (const Operation& op : Operations()) {
        SCOPED_TRACE(op.what);
        Bytes before;
        Bytes after;
        int writes = 0;
        {
            GameDir dir;
            op.setup(dir);
            before = Contents(dir, op.file);
            // The reference run, with no kill. It shows how many writes the operation makes and
            // what the finished file looks like; both are needed before a kill point can be placed
            // or judged.
            const ChildEnd end = RunChild(op, dir, 0, false);
            ASSERT_FALSE(end.killed);
            ASSERT_TRUE(end.renamed) << "the file is written whole and renamed into place";
            ASSERT_GE(end.writes, 1);
            writes = end.writes;
            after = Contents(dir, op.file);
            ASSERT_TRUE(after);
            ASSERT_NE(before, after) << "the operation changes the file";
            if (op.agrees) {
                ASSERT_TRUE(op.agrees(*before));
                ASSERT_TRUE(op.agrees(*after));
            }
        }
        // The middle is rounded up: 5 writes give points 1, 3 and 5, and a single write gives 1
        // three times. Write number 0 marks the point before the rename.
        const struct {
            const char* when;
            int write;
        } points[] = {{"first write", 1}, {"middle write", (writes + 1) / 2}, {"last write", writes}, {"before rename", 0}};
        for (const auto& point : points) {
            SCOPED_TRACE(point.when);
            GameDir dir;
            op.setup(dir);
            const ChildEnd end = RunChild(op, dir, point.write, point.write == 0);
            ++runs;
            EXPECT_TRUE(end.killed) << "the child was killed there";
            const Bytes now = Contents(dir, op.file);
            // The pair tells two failures apart: a torn file fails both checks, a complete new one
            // that came too early only the second.
            EXPECT_TRUE(now == before || now == after) << "wholly old or wholly new";
            EXPECT_EQ(now, before) << "killed before the rename, nothing has changed yet";
            if (op.agrees && now) {
                EXPECT_TRUE(op.agrees(*now));
            }
            op.start(dir);
            EXPECT_EQ(Hidden(dir), std::vector<std::string>{}) << "no temporary file after the next start";
            EXPECT_EQ(Contents(dir, op.file), now) << "the next start leaves the file as it found it";
        }
    }
    // Seven operations with four kill points each.
    EXPECT_EQ(runs, 28);
}

// A game file that appears while New Game's question is open stays as it is;
// the copy is not made and the failure is reported.
class AppearsBeforeTheAnswer : public ScriptedHost {
public:
    AppearsBeforeTheAnswer(std::vector<ScriptStep> steps, const GameDir& dir) : ScriptedHost(std::move(steps)), dir_(dir) {}
    std::optional<HostEvent> NextEvent() override {
        auto e = ScriptedHost::NextEvent();
        if (e && *e == HostEvent{KeyEvent{keys::Char('y')}}) dir_.Write(kGame, testing::Words({42}));
        return e;
    }

private:
    // Held by reference, so the directory has to be declared before the host, as the test does.
    const GameDir& dir_;
};

TEST(KillPoints, NewGameNeverReplacesAFileThatAppearedMeanwhile) {
    GameDir dir;
    HexWorld{}.WriteTo(dir, "2950.000");
    AppearsBeforeTheAnswer host(Script({Choose(1), Choose(1), Typed("7"), Enter(), Tap('y')}), dir);
    MapState s(host, dir.Path(), std::cout);
    s.screen.EnterGraphicsScreen();
    FindRomGlyphs(s.glyphs);
    MakeInvertedGlyphs(s.glyphs);
    s.Game = GameId();
    // Stays false if the script runs out inside GameMenu, so the check below holds for both ways
    // out.
    bool changed = false;
    try {
        changed = GameMenu(s);
    } catch (const HostInputEnded&) {
    }
    EXPECT_EQ(dir.Bytes(kGame), testing::Words({42}));
    EXPECT_FALSE(changed);
    EXPECT_EQ(s.GameFileName(), "2950.000");
    EXPECT_EQ(host.Bells(), 1) << "the failure panel";
    EXPECT_EQ(Hidden(dir), std::vector<std::string>{});
}

// vh-atlas killed with SIGKILL at moments spread over its whole run: the
// picture is the old one or the complete new one, and the next run removes
// any temporary file the killed one left.
TEST(KillPoints, RealKillOfVhAtlas) {
    if (!fs::exists(AtlasProgram())) GTEST_SKIP() << "vh-atlas is not built";
    GameDir dir;
    BridgeWorld().WriteTo(dir, kGame);
    const auto old = Filled(3000, 1);
    const std::vector<std::string> args = {AtlasProgram().string(), "--scale", "3", (dir / kGame).string(),
                                           (dir / "out.png").string()};
    const auto spawn = [&] {
        const pid_t pid = ::fork();
        if (pid == 0) {
            std::vector<char*> argv;
            for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
            argv.push_back(nullptr);
            const int null = ::open("/dev/null", O_WRONLY);
            ::dup2(null, 2);
            ::execv(argv[0], argv.data());
            ::_exit(127);
        }
        return pid;
    };
    // One undisturbed run gives both the time over which the kills are spread and the complete
    // picture. Its exit code must be 0, which also catches the 127 of a program that could not be
    // started.
    const auto started = std::chrono::steady_clock::now();
    int status = 0;
    ::waitpid(spawn(), &status, 0);
    const auto runTime = std::chrono::steady_clock::now() - started;
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    const auto complete = dir.Bytes("out.png");

    constexpr int kRuns = 12;
    constexpr int kWhileWriting = 4;
    int killed = 0, leftTemporary = 0, gotNew = 0;
    for (int i = 0; i < kRuns + kWhileWriting; ++i) {
        SCOPED_TRACE(i);
        // Put back for each round, as an earlier run may have finished and left the new picture.
        dir.Write("out.png", old);
        const pid_t pid = spawn();
        if (i < kRuns) {
            // Delays go from 0 at i = 0 to 1.1 times the run time at i = 11. The last ones may
            // find the program already finished; its pid stays reserved until waitpid, so the kill
            // cannot hit another process.
            std::this_thread::sleep_for(runTime * i / (kRuns - 2));
        } else {
            // The last runs are killed as soon as the temporary file shows.
            const auto limit = std::chrono::steady_clock::now() + 10 * runTime;
            // The time limit ends the wait when the temporary file came and went between two
            // looks.
            while (Hidden(dir).empty() && std::chrono::steady_clock::now() < limit) {
                std::this_thread::sleep_for(std::chrono::microseconds(50));
            }
        }
        ::kill(pid, SIGKILL);
        ::waitpid(pid, &status, 0);
        if (WIFSIGNALED(status)) ++killed;
        const auto now = dir.Bytes("out.png");
        EXPECT_TRUE(now == old || now == complete) << "old or complete, never torn";
        if (now == complete) ++gotNew;
        if (!Hidden(dir).empty()) ++leftTemporary;
        // The next start: a picture of another name in the same directory.
        const std::string again = "'" + args[0] + "' --region 0101-0101 '" + args[3] + "' '" +
                                  (dir / "again.png").string() + "' >/dev/null 2>&1";
        EXPECT_EQ(std::system(again.c_str()), 0);
        EXPECT_EQ(Hidden(dir), std::vector<std::string>{});
    }
    std::cout << "vh-atlas runs: " << kRuns + kWhileWriting << ", killed " << killed << ", left a temporary file "
              << leftTemporary << ", new picture in place " << gotNew << "\n";
    EXPECT_GE(leftTemporary, 1) << "at least one kill met the temporary file";
    // More than 6 of the 16 runs must really have been killed; runs that finished first show
    // nothing.
    EXPECT_GT(killed, kRuns / 2);
}

}  // namespace
}  // namespace vh
