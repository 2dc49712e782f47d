// vh-page on the bundled world with a long history: the kept versions read
// and compared, and the page made, for 50 and 500 versions kept turn by turn,
// each a few hexes on from the one before. Reported as "x_baseline" and in
// milliseconds, with the page's size ("page_bytes").
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "bench_baseline.h"
#include "bench_world.h"
#include "records/game_history.h"
#include "records/record_layouts.h"
#include "vh_page/page.h"

namespace vh {
namespace {

namespace fs = std::filesystem;

// A game directory holding the bundled world and `count` kept versions.
class HistoryDir {
public:
    explicit HistoryDir(int count) {
        std::string pattern = (fs::temp_directory_path() / "vh-page-bench-XXXXXX").string();
        if (::mkdtemp(pattern.data()) == nullptr) return;
        path_ = pattern;
        const fs::path data(VH_BUNDLED_DATA_DIR);
        fs::copy_file(data / "Map.Dat", path_ / "Map.Dat");
        fs::copy_file(data / "2950.000", path_ / "2950.000");
        const GameHistory history(path_, "2950.000");
        std::vector<std::uint8_t> game = readAll(path_ / "2950.000");
        // Each turn moves armies and grows a town: three hexes change.
        for (int turn = 1; turn <= count; ++turn) {
            for (int i = 0; i < 3; ++i) {
                const std::size_t k = static_cast<std::size_t>((turn * 37 + i * 571) % kHexCount);
                const std::size_t at = k * kHexRecordSize;
                HexRecord h =
                    DecodeHexRecord(std::span<const std::uint8_t, kHexRecordSize>(game.data() + at, kHexRecordSize));
                if (i == 0) h.FreeArmy = static_cast<std::int16_t>(1 - h.FreeArmy);
                if (i == 1) h.DarkArmy = static_cast<std::int16_t>(1 - h.DarkArmy);
                if (i == 2) h.Size = static_cast<std::int16_t>((h.Size + 1) % 6);
                const auto b = EncodeHexRecord(h);
                std::copy(b.begin(), b.end(), game.begin() + static_cast<std::ptrdiff_t>(at));
            }
            history.Keep(game, 1'798'000'000 + turn * 86'400, "turn " + std::to_string(turn));
        }
        writeAll(path_ / "2950.000", game);
    }
    ~HistoryDir() {
        std::error_code ec;
        if (!path_.empty()) fs::remove_all(path_, ec);
    }
    const fs::path& Path() const { return path_; }

private:
    static std::vector<std::uint8_t> readAll(const fs::path& p) {
        std::vector<std::uint8_t> out(static_cast<std::size_t>(fs::file_size(p)));
        FILE* f = std::fopen(p.c_str(), "rb");
        if (f != nullptr) {
            out.resize(std::fread(out.data(), 1, out.size(), f));
            std::fclose(f);
        }
        return out;
    }
    static void writeAll(const fs::path& p, const std::vector<std::uint8_t>& bytes) {
        FILE* f = std::fopen(p.c_str(), "wb");
        if (f == nullptr) return;
        std::fwrite(bytes.data(), 1, bytes.size(), f);
        std::fclose(f);
    }
    fs::path path_;
    std::string error_;
};

void BM_PageWithKeptVersions(benchmark::State& state) {
    if (!bench::HaveBundledWorld(state)) return;
    const HistoryDir dir(static_cast<int>(state.range(0)));
    const fs::path game = dir.Path() / "2950.000";
    std::string error;
    const auto world = ReadPageWorld(game, error);
    if (!world) {
        state.SkipWithError(error.c_str());
        return;
    }
    std::size_t bytes = 0, versions = 0;
    double reading = 0, building = 0;
    {
        bench::RatioTimer timer(state);
        for (auto _ : state) {
            PageSource source;
            source.gameFileName = "2950.000";
            source.world = &*world;
            const auto start = std::chrono::steady_clock::now();
            source.versions = ReadPageVersions(game, *world);
            const auto read = std::chrono::steady_clock::now();
            versions = source.versions.size();
            const std::string page = BuildPage(source);
            reading += std::chrono::duration<double, std::milli>(read - start).count();
            building += std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - read).count();
            bytes = page.size();
            benchmark::DoNotOptimize(page.data());
        }
    }
    // GameHistory::Read lists the whole folder for every version it reads,
    // so reading them all costs this times the versions.
    const auto listStart = std::chrono::steady_clock::now();
    benchmark::DoNotOptimize(GameHistory(dir.Path(), "2950.000").List().versions.size());
    state.counters["one_list_ms"] =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - listStart).count();
    state.counters["page_bytes"] = static_cast<double>(bytes);
    state.counters["versions"] = static_cast<double>(versions);
    // Where the time goes: the kept versions read and compared, and the page made.
    state.counters["read_ms"] = reading / static_cast<double>(state.iterations());
    state.counters["build_ms"] = building / static_cast<double>(state.iterations());
}
BENCHMARK(BM_PageWithKeptVersions)->Arg(50)->Arg(500)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace vh
