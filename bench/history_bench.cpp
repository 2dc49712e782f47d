// vh-history's listing of a game with many kept versions, run in-process as
// the command runs: the database opened, the versions listed without their
// bytes, the newest one read and checked against the game file now. Goal: 500
// versions listed in under 100 ms; reported as "x_baseline" and, for the
// growth with the number of versions, at 50 and 500 versions.
#include <benchmark/benchmark.h>

#include <stdlib.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "bench_baseline.h"
#include "records/game_history.h"
#include "records/hex_grid.h"
#include "records/record_file.h"
#include "records/record_layouts.h"
#include "vh_history/history_command.h"

namespace vh {
namespace {

namespace fs = std::filesystem;

constexpr const char* kGame = "2950.012";

// A game directory whose game has `count` kept versions, each one hex apart
// from the one before; made once a run for each count (at most 1,715).
struct MadeDirectories {
    std::map<int, fs::path> byCount;
    ~MadeDirectories() {
        std::error_code ec;
        for (const auto& [count, dir] : byCount) fs::remove_all(dir, ec);
    }
};

const fs::path& DirectoryWithVersions(int count) {
    static MadeDirectories made;
    auto& dir = made.byCount[count];
    if (!dir.empty()) return dir;
    std::string pattern = (fs::temp_directory_path() / "vh_bench_XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) return dir;
    dir = pattern;
    std::vector<std::uint8_t> game(static_cast<std::size_t>(kHexCount) * kHexRecordSize, 0);
    const GameHistory history(dir, kGame);
    for (int n = 1; n <= count; ++n) {
        game[static_cast<std::size_t>(n) * kHexRecordSize] = 1;  // hex n + 1 changes
        history.Keep(game, 1'800'000'000 + n * 60, "turn " + std::to_string(n));
    }
    WriteFileAtomically(dir, kGame, game);
    return dir;
}

void BM_HistoryListing(benchmark::State& state) {
    const int count = static_cast<int>(state.range(0));
    const fs::path& dir = DirectoryWithVersions(count);
    const std::string game = (dir / kGame).string();
    const char* argv[] = {"vh-history", game.c_str()};
    std::size_t lines = 0;
    {
        bench::RatioTimer timer(state);
        for (auto _ : state) {
            std::ostringstream out, err;
            benchmark::DoNotOptimize(RunHistoryCommand(2, argv, out, err, 1'900'000'000));
            const std::string listing = out.str();
            lines = static_cast<std::size_t>(std::count(listing.begin(), listing.end(), '\n'));
        }
    }
    state.counters["lines"] = static_cast<double>(lines);
}
BENCHMARK(BM_HistoryListing)->Arg(50)->Arg(500)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace vh
