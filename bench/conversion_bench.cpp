// vh-data's whole run on the bundled world's "hex.dat" and "map.dat": the
// scenario chosen, the game number typed, the game file converted and written
// to disk under its temporary name, flushed and renamed into place. Each run
// makes a new game: the one before is deleted first, so that no run keeps a
// replaced game in varnholt.db. Goal: BM_ConvertGameFile at most 25x the
// baseline frame (x_baseline). The two flushes to disk of the atomic write
// (the file, then its directory) take what the disk takes, waiting on it
// with no CPU time; "cpu_x_baseline" is the CPU time of the same iterations
// (the program's own and the kernel's on its behalf) over the baseline.
#include <benchmark/benchmark.h>

#include <stdlib.h>
#include <time.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "bench_baseline.h"
#include "data_conversion/conversion.h"
#include "data_conversion/scripted_console.h"

namespace vh::data {
namespace {

namespace fs = std::filesystem;

// A fresh folder holding copies of the two input files, removed again when
// the object goes.
class ConversionFolder {
public:
    ConversionFolder() {
        std::string pattern = (fs::temp_directory_path() / "vh_bench_XXXXXX").string();
        if (::mkdtemp(pattern.data()) == nullptr) return;
        path_ = pattern;
        const fs::path data = VH_BUNDLED_DATA_DIR;
        std::error_code ec;
        fs::copy_file(data / "hex.dat", path_ / "hex.dat", ec);
        if (!ec) fs::copy_file(data / "Map.Dat", path_ / "map.dat", ec);
        ready_ = !ec;
    }
    ~ConversionFolder() {
        std::error_code ignored;
        if (!path_.empty()) fs::remove_all(path_, ignored);
    }
    ConversionFolder(const ConversionFolder&) = delete;
    ConversionFolder& operator=(const ConversionFolder&) = delete;
    bool Ready() const { return ready_; }
    const fs::path& Path() const { return path_; }

private:
    fs::path path_;
    bool ready_ = false;
};

double threadCpuSeconds() {
    timespec t{};
    ::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

ConversionOutcome convert(const fs::path& dir) {
    std::vector<Keystroke> keys{keys::kEnter};
    for (const Keystroke key : TypedKeys("7")) keys.push_back(key);
    keys.push_back(keys::kEnter);
    ScriptedConsole console(std::move(keys));
    ConversionState s(console, dir);
    return RunConversion(s);
}

void BM_ConvertGameFile(benchmark::State& state) {
    ConversionFolder folder;
    if (!folder.Ready()) {
        state.SkipWithError("no bundled hex.dat and map.dat");
        return;
    }
    if (convert(folder.Path()) != ConversionOutcome::Converted || fs::file_size(folder.Path() / "1650.007") != 72072) {
        state.SkipWithError("the conversion did not write the game file");
        return;
    }
    const fs::path game = folder.Path() / "1650.007";
    const double cpuBefore = threadCpuSeconds();
    {
        bench::RatioTimer timer(state);
        for (auto _ : state) {
            std::error_code ignored;
            fs::remove(game, ignored);
            benchmark::DoNotOptimize(convert(folder.Path()));
        }
    }
    const double cpuPerIteration =
        (threadCpuSeconds() - cpuBefore) / static_cast<double>(std::max<std::int64_t>(state.iterations(), 1));
    state.counters["cpu_x_baseline"] = cpuPerIteration / bench::PlainFrameSeconds();
}
BENCHMARK(BM_ConvertGameFile);

}  // namespace
}  // namespace vh::data
