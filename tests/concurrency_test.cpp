// Programs sharing one game directory: an edit saved in the hex editor while
// another process changed the game during the dialog (another editor, a
// restore with vh-history, a conversion with vh-data, a program holding the
// write lock) keeps every change that does not collide with it, and a
// refusal says why.

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <iostream>
#include <string>
#include <thread>
#include <vector>

#include "data_conversion/conversion.h"
#include "data_conversion/scripted_console.h"
#include "hex_fixture.h"
#include "loop_rig.h"
#include "map_utility/hex_editor.h"
#include "records/directory_lock.h"
#include "records/game_history.h"

namespace vh {
namespace {

using namespace std::chrono_literals;
using testing::Choose;
using testing::GameDir;
using testing::HexWorld;
using testing::HookedHost;
using testing::RecordIn;
using testing::Script;

constexpr const char* kGame = "1650.007";

// The editor's scripts: the Free People or Dark Servant army toggled, or the
// population centre's size set (1 camp .. 5 city), each saved.
std::vector<ScriptStep> freeArmy() { return Script({Choose(1), Choose(1), Choose(4)}); }
std::vector<ScriptStep> darkArmy() { return Script({Choose(1), Choose(2), Choose(4)}); }
std::vector<ScriptStep> size(int n) { return Script({Choose(2), Choose(2), Choose(n), Choose(9)}); }

// Whether another process can take the directory's lock at once.
bool lockFreeElsewhere(const GameDir& dir);

// A scripted host that, at each bell (a refusal panel is up and about to
// wait), notes whether other programs could have the lock meanwhile.
class PanelHost : public HookedHost {
public:
    PanelHost(std::vector<ScriptStep> steps, const GameDir& dir) : HookedHost(std::move(steps)), dir_(dir) {}
    void Bell() override {
        HookedHost::Bell();
        lockFreeAtEveryBell = lockFreeAtEveryBell && lockFreeElsewhere(dir_);
    }
    bool lockFreeAtEveryBell = true;

private:
    const GameDir& dir_;
};

// A map window of its own on `dir` running the editor on one hex.
struct Editor {
    Editor(const GameDir& dir, std::vector<ScriptStep> steps)
        : host(std::move(steps), dir), s(host, dir.Path(), std::cout) {
        PrepareScreen(s);
        s.Game = *GameId::FromFileName(kGame);
    }
    // False when the script ran out inside a dialog (a refusal left open).
    bool Edit(Hex hex) {
        try {
            written = EditHex(s, hex.column, hex.row).written;
            return true;
        } catch (const HostInputEnded&) {
            return false;
        }
    }
    std::string Text(int row, int column, int length) const {
        Surface frame;
        frame.EnterGraphicsScreen();
        for (int y = 0; y < kScreenHeight; ++y)
            for (int x = 0; x < kScreenWidth; ++x) frame.SetPixel(x, y, host.LastFrameAt(x, y));
        return testing::DialogRig::cellText(frame, s.glyphs.InvertedGlyphTable, row, column, length);
    }
    PanelHost host;
    MapState s;
    bool written = false;
};

// Runs `body` in a child process to its end; true when it returned true.
bool inAnotherProcess(const std::function<bool()>& body) {
    const pid_t pid = ::fork();
    if (pid == 0) {
        bool ok = false;
        try {
            ok = body();
        } catch (...) {
        }
        ::_exit(ok ? 0 : 1);
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

bool lockFreeElsewhere(const GameDir& dir) {
    return inAnotherProcess([&] { return DirectoryLock::Acquire(dir.Path(), 0ms).has_value(); });
}

// Another process that takes the directory's write lock and keeps it for
// `hold`, running on while this one goes on; reaped by reapChildren.
void holdLockElsewhere(const GameDir& dir, std::chrono::milliseconds hold) {
    int ready[2];
    ASSERT_EQ(::pipe(ready), 0);
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::close(ready[0]);
        auto lock = DirectoryLock::Acquire(dir.Path(), 0ms);
        (void)!::write(ready[1], lock ? "y" : "n", 1);
        std::this_thread::sleep_for(hold);
        ::_exit(0);
    }
    ::close(ready[1]);
    char held = 'n';
    ASSERT_EQ(::read(ready[0], &held, 1), 1);
    ::close(ready[0]);
    ASSERT_EQ(held, 'y');
}

void reapChildren() {
    while (::waitpid(-1, nullptr, 0) > 0) {
    }
}

// The converted game vh-data makes of the bundled hex.dat as game 7 of the
// first scenario, run to its end in another process.
bool convertElsewhere(const GameDir& dir) {
    return inAnotherProcess([&] {
        std::vector<Keystroke> keys{keys::kEnter};
        for (const Keystroke key : data::TypedKeys("7")) keys.push_back(key);
        keys.push_back(keys::kEnter);
        data::ScriptedConsole console(std::move(keys));
        data::ConversionState state(console, dir.Path());
        return data::RunConversion(state) == data::ConversionOutcome::Converted;
    });
}

constexpr Hex kMine{10, 10};
constexpr Hex kOther{12, 12};

struct ConcurrentCase {
    const char* what;
    std::vector<ScriptStep> mine;  // this window's edit of kMine
    // What other programs do while this window's dialog is up.
    std::function<void(const GameDir&)> meanwhile;
    std::string refusal;  // the refusal's first line after the game's name; empty when saved
    // The game file at the end, given the file before and the one the other
    // programs left (before this window's save).
    std::function<void(const std::vector<std::uint8_t>& start, const std::vector<std::uint8_t>& theirs,
                       const std::vector<std::uint8_t>& end)>
        expect;
};

TEST(ProgramsSharingAGame, NoEditIsLostAndEveryRefusalIsShown) {
    const auto otherEditor = [](Hex hex, std::vector<ScriptStep> steps) {
        return [hex, steps](const GameDir& dir) {
            ASSERT_TRUE(inAnotherProcess([&] {
                Editor other(dir, steps);
                return other.Edit(hex) && other.written;
            }));
        };
    };
    const ConcurrentCase cases[] = {
        {"two editors, one field of one hex: the second is refused", size(3), otherEditor(kMine, size(5)),
         "was changed by",
         [](const auto&, const auto& theirs, const auto& end) { EXPECT_EQ(end, theirs); }},
        {"two editors, different fields of one hex: both kept", freeArmy(), otherEditor(kMine, size(5)), "",
         [](const auto&, const auto&, const auto& end) {
             EXPECT_EQ(RecordIn(end, kMine.column, kMine.row).Size, 5);
             EXPECT_EQ(RecordIn(end, kMine.column, kMine.row).FreeArmy, 1);
         }},
        {"two editors, two hexes: both kept", freeArmy(), otherEditor(kOther, darkArmy()), "",
         [](const auto&, const auto&, const auto& end) {
             EXPECT_EQ(RecordIn(end, kOther.column, kOther.row).DarkArmy, 1);
             EXPECT_EQ(RecordIn(end, kMine.column, kMine.row).FreeArmy, 1);
         }},
        {"vh-history --restore puts a new file in place: the edit goes into it", freeArmy(),
         [](const GameDir& dir) {
             const auto run = testing::RunBuiltProgram(dir, "vh-history", std::string(kGame) + " --restore 1");
             ASSERT_EQ(run.status, 0) << run.err;
         },
         "",
         [](const auto& start, const auto& theirs, const auto& end) {
             EXPECT_NE(theirs, start) << "the restore changed the game";
             EXPECT_EQ(RecordIn(end, kOther.column, kOther.row), RecordIn(theirs, kOther.column, kOther.row));
             EXPECT_EQ(RecordIn(end, kMine.column, kMine.row).FreeArmy, 1);
         }},
        {"vh-data replaces the game: the edit goes into the new one", freeArmy(),
         [](const GameDir& dir) { ASSERT_TRUE(convertElsewhere(dir)); }, "",
         [](const auto& start, const auto& theirs, const auto& end) {
             EXPECT_NE(theirs, start) << "the conversion changed the game";
             HexRecord expected = RecordIn(theirs, kMine.column, kMine.row);
             expected.FreeArmy = 1;
             EXPECT_EQ(RecordIn(end, kMine.column, kMine.row), expected);
             for (int k = 1; k <= kHexCount; ++k) {
                 const Hex h = Hex::FromRecordNumber(k);
                 if (h == kMine) continue;
                 ASSERT_EQ(RecordIn(end, h.column, h.row), RecordIn(theirs, h.column, h.row)) << k;
             }
         }},
        {"another program holds the lock a moment: the save waits for it", freeArmy(),
         [](const GameDir& dir) { holdLockElsewhere(dir, 400ms); }, "",
         [](const auto&, const auto&, const auto& end) {
             EXPECT_EQ(RecordIn(end, kMine.column, kMine.row).FreeArmy, 1);
         }},
        {"another program keeps the lock: the save is refused", freeArmy(),
         [](const GameDir& dir) { holdLockElsewhere(dir, kDirectoryLockWait + 1500ms); }, "is in use by",
         [](const auto&, const auto& theirs, const auto& end) { EXPECT_EQ(end, theirs); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        GameDir dir;
        HexWorld world;
        world.Hex(kMine.column, kMine.row) = testing::Place("Ford", 2, 0);
        world.Hex(kOther.column, kOther.row) = testing::Place("Weir", 1, 0);
        world.WriteTo(dir, kGame);
        dir.Write("hex.dat", testing::BundledBytes("hex.dat"));
        dir.Write("map.dat", world.MapBytes());
        // A version to restore, then a change after it.
        ASSERT_NE(GameHistory(dir.Path(), kGame).KeepGameFile(CurrentKeptTime()).outcome,
                  GameHistory::KeepOutcome::Failed);
        HexWorld later = world;
        later.Hex(kOther.column, kOther.row).Name = PaddedName("Weirmouth");
        dir.Write(kGame, later.HexBytes());
        const auto start = dir.Bytes(kGame);

        std::vector<std::uint8_t> theirs;
        Editor mine(dir, c.mine);
        // The dialog is up, and has read the hex, a few keys into its second menu.
        mine.host.SetHook(10, [&] {
            c.meanwhile(dir);
            theirs = dir.Bytes(kGame);
        });
        const bool ended = mine.Edit(kMine);
        reapChildren();
        ASSERT_FALSE(theirs.empty()) << "the other programs ran";
        EXPECT_EQ(ended, c.refusal.empty());
        if (!c.refusal.empty()) {
            const std::string first = "Game file " + std::string(kGame) + " " + c.refusal;
            EXPECT_EQ(mine.Text(15, 22, static_cast<int>(first.size())), first);
            EXPECT_EQ(mine.Text(16, 22, 37), "another program. Nothing was changed.");
            EXPECT_GE(mine.host.Bells(), 1);
        }
        // Unless another program holds it, the lock is free while a panel waits.
        EXPECT_TRUE(mine.host.lockFreeAtEveryBell || c.refusal == "is in use by");
        c.expect(start, theirs, dir.Bytes(kGame));
    }
}

// A save refused before it writes anything, because the game cannot be kept
// first or is gone, lets the lock go before its panel waits for the player.
TEST(ProgramsSharingAGame, ARefusalBeforeTheWriteLetsTheLockGoWhileItsPanelWaits) {
    struct RefusalCase {
        const char* what;
        std::function<void(const GameDir&)> before, meanwhile;
        std::string first;
    };
    const RefusalCase cases[] = {
        {"the database cannot be made",
         [](const GameDir& dir) { std::filesystem::create_directory(dir / "varnholt.db-journal"); },
         [](const GameDir&) {}, "History of 1650.007 could not be"},
        {"the game file is deleted while the dialog is up", [](const GameDir&) {},
         [](const GameDir& dir) { std::filesystem::remove(dir / kGame); }, "Game file 1650.007 is missing."},
    };
    for (const RefusalCase& c : cases) {
        SCOPED_TRACE(c.what);
        GameDir dir;
        HexWorld{}.WriteTo(dir, kGame);
        c.before(dir);
        Editor mine(dir, freeArmy());
        mine.host.SetHook(10, [&] { c.meanwhile(dir); });
        EXPECT_FALSE(mine.Edit(kMine)) << "the panel waits for a key";
        EXPECT_EQ(mine.Text(15, 25, static_cast<int>(c.first.size())), c.first);
        EXPECT_EQ(mine.host.Bells(), 1);
        EXPECT_TRUE(mine.host.lockFreeAtEveryBell);
    }
}

// vh-data, when another program keeps the lock for all of its wait, says so
// and writes nothing.
TEST(ProgramsSharingAGame, TheConversionSaysWhenTheGameIsInUse) {
    GameDir dir;
    HexWorld world;
    world.WriteTo(dir, kGame);
    dir.Write("hex.dat", testing::BundledBytes("hex.dat"));
    dir.Write("map.dat", world.MapBytes());
    const auto before = dir.Bytes(kGame);
    holdLockElsewhere(dir, kDirectoryLockWait + 1500ms);
    std::vector<Keystroke> keys{keys::kEnter};
    for (const Keystroke key : data::TypedKeys("7")) keys.push_back(key);
    keys.push_back(keys::kEnter);
    data::ScriptedConsole console(std::move(keys));
    data::ConversionState state(console, dir.Path());
    EXPECT_EQ(data::RunConversion(state), data::ConversionOutcome::WriteFailed);
    reapChildren();
    EXPECT_EQ(state.screen.RowText(1).substr(0, 71),
              "Game file 1650.007 is in use by another program; nothing was changed.  ");
    EXPECT_EQ(dir.Bytes(kGame), before);
    EXPECT_FALSE(dir.Has("history"));
}

// Each writer of the records layer waits for another program's lock: the
// other program's write, made at the end of its hold, comes first and this
// one's after it, so this one's is what the file holds at the end.
TEST(ProgramsSharingAGame, TheWritersWaitForTheLock) {
    const std::vector<std::uint8_t> theirs = HexWorld{}.HexBytes();
    std::vector<std::uint8_t> mine = theirs;
    mine[0] = 'M';
    mine[kHexRecordSize] = 'N';
    const auto record = [&](int k) {
        const auto at = mine.begin() + static_cast<std::ptrdiff_t>((k - 1) * kHexRecordSize);
        return RecordWrite{k, {at, at + kHexRecordSize}};
    };
    struct WriterCase {
        const char* what;
        std::function<bool(const GameDir&)> write;
        std::vector<std::uint8_t> expected;
    };
    std::vector<std::uint8_t> firstRecordOnly = theirs;
    firstRecordOnly[0] = 'M';
    const WriterCase cases[] = {
        {"one record in place",
         [&](const GameDir& dir) {
             const RecordWrite w = record(1);
             return WriteRecords(dir.Path(), kGame, kHexRecordSize, std::span(&w, 1));
         },
         firstRecordOnly},
        {"two records together",
         [&](const GameDir& dir) {
             const RecordWrite w[] = {record(1), record(2)};
             return WriteRecords(dir.Path(), kGame, kHexRecordSize, w);
         },
         mine},
        {"a whole file", [&](const GameDir& dir) { return WriteFileAtomically(dir.Path(), kGame, mine); }, mine},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        GameDir dir;
        dir.Write(kGame, std::vector<std::uint8_t>(theirs.size(), 0));
        int ready[2];
        ASSERT_EQ(::pipe(ready), 0);
        const pid_t pid = ::fork();
        if (pid == 0) {
            auto lock = DirectoryLock::Acquire(dir.Path(), 0ms);
            (void)!::write(ready[1], "y", 1);
            std::this_thread::sleep_for(300ms);
            ::_exit(lock && WriteFileAtomically(dir.Path(), kGame, theirs) ? 0 : 1);
        }
        char held = 'n';
        ASSERT_EQ(::read(ready[0], &held, 1), 1);
        ::close(ready[0]);
        ::close(ready[1]);
        EXPECT_TRUE(c.write(dir));
        int status = 1;
        ::waitpid(pid, &status, 0);
        EXPECT_EQ(status, 0);
        EXPECT_EQ(dir.Bytes(kGame), c.expected);
    }
}

}  // namespace
}  // namespace vh
