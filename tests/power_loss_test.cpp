// What a power cut leaves of the game directory at every step of a change.
//
// A forked child makes the change with the file layer's step hook noting each
// step (writes, flushes, renames) and ends itself just before step K. The
// parent then takes away everything the disk was never told to keep: a
// file's data survives only as it was at its last flush, and a rename only
// once its directory was flushed after it. What is left must hold every file
// wholly as it was or wholly as it was written, as it was written once the
// change was reported done, and nothing vh-history --check complains of.
//
// The database is SQLite's to keep whole (rollback journal, full syncs), and
// its writes do not pass the step hook: a keep is killed with SIGKILL at
// moments spread over a run of keeps instead, and each time the database
// must be sound, every version readable, and the next keep must succeed and
// leave no journal.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "records/file_steps.h"
#include "records/game_history.h"
#include "records/hex_grid.h"
#include "records/record_file.h"
#include "records/record_layouts.h"
#include "support/game_dir.h"

namespace vh {
namespace {

namespace fs = std::filesystem;
using testing::GameDir;
using Contents = std::map<std::string, std::vector<std::uint8_t>>;

constexpr const char* kGame = "2950.012";
constexpr std::size_t kGameLength = static_cast<std::size_t>(kHexCount) * kHexRecordSize;

std::vector<std::uint8_t> ReadPlain(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

bool IsDatabaseFile(const std::string& name) { return name.rfind("varnholt.db", 0) == 0; }

// The regular files of the directory but the database's, by name.
Contents FilesOf(const GameDir& dir) {
    Contents files;
    for (const auto& e : fs::directory_iterator(dir.Path())) {
        const std::string name = e.path().filename().string();
        if (e.is_regular_file() && !IsDatabaseFile(name)) files[name] = ReadPlain(e.path());
    }
    return files;
}

struct StepLog {
    std::vector<std::string> lines;  // "W path", "S path N", "R path", then "done 0|1"
    bool reportedDone = false;
};

// Runs `change` in a child that ends itself just before step `crashAt`
// (never, when it is past the last one), noting every step it lets happen
// and the bytes of every file it flushes into `notes`.
StepLog RunUntilStep(const std::function<bool()>& change, int crashAt, const GameDir& notes) {
    const fs::path logPath = notes / "log";
    fs::remove(logPath);
    const pid_t pid = ::fork();
    if (pid == 0) {
        std::ofstream log(logPath);
        int step = 0;
        SetFileStepHook([&](FileStep kind, const fs::path& file) {
            if (step == crashAt) {
                log.flush();
                ::_exit(0);
            }
            const int n = step++;
            if (kind == FileStep::Write) log << "W " << file.string() << "\n";
            if (kind == FileStep::Rename) log << "R " << file.string() << "\n";
            if (kind == FileStep::Sync) {
                log << "S " << file.string() << " " << n << "\n";
                std::error_code ec;
                if (fs::is_regular_file(file, ec)) {
                    fs::copy_file(file, notes / ("synced" + std::to_string(n)), fs::copy_options::overwrite_existing, ec);
                }
            }
            return StepVerdict::Proceed;
        });
        const bool ok = change();
        log << "done " << (ok ? 1 : 0) << "\n";
        log.flush();
        ::_exit(0);
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    StepLog result;
    std::ifstream in(logPath);
    for (std::string line; std::getline(in, line);) {
        if (line == "done 1") result.reportedDone = true;
        result.lines.push_back(line);
    }
    return result;
}

// What the disk holds after a power cut at the end of `log`, when it held
// `before` (by name) at the start.
Contents AfterPowerCut(const Contents& before, const StepLog& log, const fs::path& dir, const GameDir& notes) {
    Contents durable = before;                 // what the directory's flushed entries name
    std::map<std::string, std::vector<std::uint8_t>> flushed;  // a file's data at its last flush, by path
    std::vector<std::pair<std::string, std::string>> renamed;  // temporary name, name; not yet flushed
    std::string lastTemp;
    for (const std::string& line : log.lines) {
        std::istringstream words(line);
        std::string kind, path;
        words >> kind >> path;
        const std::string name = fs::path(path).filename().string();
        if (kind == "W" && name.front() == '.') lastTemp = name;
        if (kind == "S" && fs::path(path) != dir) {
            int n = 0;
            words >> n;
            flushed[name] = ReadPlain(notes / ("synced" + std::to_string(n)));
            if (name.front() == '.') lastTemp = name;
            if (durable.count(name)) durable[name] = flushed[name];  // a file flushed in place
        }
        if (kind == "R") renamed.emplace_back(lastTemp, name);
        if (kind == "S" && fs::path(path) == dir) {
            // The directory flushed: its renames are kept, with what their
            // files' data was when last flushed (nothing, never flushed).
            for (const auto& [temp, target] : renamed) durable[target] = flushed[temp];
            renamed.clear();
        }
    }
    return durable;
}

// Puts `files` in place of every file of the directory but the database's.
void Become(const GameDir& dir, const Contents& files) {
    for (const auto& e : fs::directory_iterator(dir.Path())) {
        if (!IsDatabaseFile(e.path().filename().string())) fs::remove_all(e.path());
    }
    for (const auto& [name, bytes] : files) dir.Write(name, bytes);
}

std::vector<std::uint8_t> GameWith(char tag, int hexes) {
    std::vector<std::uint8_t> bytes;
    for (int k = 1; k <= kHexCount; ++k) {
        HexRecord r;
        if (k <= hexes) r.Name = PaddedName(std::string("p") + tag);
        const auto b = EncodeHexRecord(r);
        bytes.insert(bytes.end(), b.begin(), b.end());
    }
    return bytes;
}

std::vector<RecordWrite> RecordsOf(const std::vector<std::uint8_t>& game, std::initializer_list<int> ks) {
    std::vector<RecordWrite> writes;
    for (int k : ks) {
        const auto at = game.begin() + static_cast<std::ptrdiff_t>((k - 1) * kHexRecordSize);
        writes.push_back({k, {at, at + static_cast<std::ptrdiff_t>(kHexRecordSize)}});
    }
    return writes;
}

TEST(PowerLoss, EveryFileWhollyOldOrNewAtEveryStepAndNewOnceReportedDone) {
    const std::vector<std::uint8_t> oldGame = GameWith('o', 0), newGame = GameWith('n', 3);
    std::vector<std::uint8_t> oneRecord = oldGame;
    std::copy(newGame.begin(), newGame.begin() + kHexRecordSize, oneRecord.begin());
    struct Change {
        const char* what;
        std::vector<std::uint8_t> after;
        std::function<bool(const GameDir&)> make;
        // Whether the change is flushed before it is reported done.
        bool flushedWhenDone;
    };
    const Change changes[] = {
        {"a one-record edit", oneRecord,
         [&](const GameDir& d) { return WriteRecords(d.Path(), kGame, kHexRecordSize, RecordsOf(newGame, {1})); },
         true},
        {"a multi-record edit", newGame,
         [&](const GameDir& d) { return WriteRecords(d.Path(), kGame, kHexRecordSize, RecordsOf(newGame, {1, 2, 3})); },
         true},
        {"a whole-file write", newGame, [&](const GameDir& d) { return WriteFileAtomically(d.Path(), kGame, newGame); },
         true},
        {"a restore of a kept version", newGame,
         [&](const GameDir& d) {
             std::string error;
             return GameHistory(d.Path(), kGame).WriteBack(1, error);
         },
         true},
    };
    for (const Change& c : changes) {
        SCOPED_TRACE(c.what);
        GameDir dir;
        const GameDir notes;
        ASSERT_EQ(GameHistory(dir.Path(), kGame).Keep(newGame, 0).outcome, GameHistory::KeepOutcome::Kept);
        dir.Write(kGame, oldGame);
        const Contents before = FilesOf(dir);
        const auto change = [&] { return c.make(dir); };
        const int steps = static_cast<int>(RunUntilStep(change, 1 << 30, notes).lines.size()) - 1;
        ASSERT_GT(steps, 0);
        for (int crashAt = 0; crashAt <= steps; ++crashAt) {
            SCOPED_TRACE("power cut before step " + std::to_string(crashAt) + " of " + std::to_string(steps));
            Become(dir, before);
            const StepLog log = RunUntilStep(change, crashAt, notes);
            EXPECT_EQ(log.reportedDone, crashAt == steps);
            Become(dir, AfterPowerCut(before, log, dir.Path(), notes));

            const auto now = FilesOf(dir);
            ASSERT_EQ(now.size(), 1u) << "only the game file, no temporary file";
            const auto& game = now.at(kGame);
            EXPECT_TRUE(game == oldGame || game == c.after) << game.size() << " bytes";
            if (log.reportedDone && c.flushedWhenDone) {
                EXPECT_EQ(game, c.after) << "reported done, then lost";
            }
            EXPECT_TRUE(CheckGameDirectory(dir.Path(), false).problems.empty());
        }
    }
}

// The file layer's own checks are reached: a rename into place that fails
// fails the write and leaves nothing behind.
TEST(PowerLoss, AFailedRenameIntoPlaceFailsTheWrite) {
    GameDir dir;
    dir.Write(kGame, GameWith('o', 0));
    SetFileStepHook([&](FileStep step, const fs::path& file) {
        if (step == FileStep::Rename) {
            // A folder that is not empty takes the name: rename itself fails.
            fs::remove(file);
            fs::create_directory(file);
            dir.Write(std::string(kGame) + "/inside", {1});
        }
        return StepVerdict::Proceed;
    });
    const bool written = WriteFileAtomically(dir.Path(), kGame, GameWith('n', 1));
    SetFileStepHook({});
    EXPECT_FALSE(written);
    EXPECT_TRUE(fs::is_directory(dir / kGame));
    EXPECT_EQ(dir.Listing(), std::vector<std::string>{kGame});
}

TEST(PowerLoss, AKeepKilledAtAnyMomentLeavesASoundDatabase) {
    GameDir dir;
    dir.Write(kGame, GameWith('a', 1));
    ASSERT_EQ(GameHistory(dir.Path(), kGame).KeepGameFile(0).outcome, GameHistory::KeepOutcome::Kept);
    for (int round = 0; round < 12; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        const pid_t pid = ::fork();
        if (pid == 0) {
            // Keeps for as long as it lives, each content new.
            const GameHistory h(dir.Path(), kGame);
            for (int n = 0;; ++n) {
                h.Keep(GameWith(static_cast<char>('b' + (n + round) % 20), 1 + n % 50), n, "turn " + std::to_string(n));
            }
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(3 + 7 * round));
        ::kill(pid, SIGKILL);
        ::waitpid(pid, nullptr, 0);

        const HistoryCheck check = CheckGameDirectory(dir.Path(), false);
        EXPECT_TRUE(check.problems.empty()) << ::testing::PrintToString(check.problems);
        const HistoryListing listing = GameHistory(dir.Path(), kGame).List();
        ASSERT_FALSE(listing.versions.empty());
        for (const KeptVersion& v : listing.versions) {
            std::string error;
            EXPECT_TRUE(GameHistory(dir.Path(), kGame).Read(v.number, error)) << error;
        }
    }
    // A journal cut off before its header was written is no hot journal and
    // may stay until the next write, which takes it away.
    EXPECT_EQ(GameHistory(dir.Path(), kGame).Keep(GameWith('z', 9), 0).outcome, GameHistory::KeepOutcome::Kept);
    EXPECT_FALSE(fs::exists(dir / "varnholt.db-journal"));
}

}  // namespace
}  // namespace vh
