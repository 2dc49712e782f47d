// The bundled world's page, made whole as vh-page makes it: records read,
// the map drawn and packed as PNG, every hex's facts, the search and distance
// tables, the key screens. Reported in milliseconds and as "x_baseline";
// "page_per_atlas" is its time over the atlas drawing alone, both timed in
// the same run.
#include <benchmark/benchmark.h>

#include <chrono>
#include <filesystem>

#include "bench_baseline.h"
#include "bench_world.h"
#include "vh_atlas/atlas.h"
#include "vh_page/page.h"

namespace vh {
namespace {

std::string makePage() {
    std::string error;
    const auto world = ReadAtlasWorld(std::filesystem::path(VH_BUNDLED_DATA_DIR) / "2950.000", error);
    if (!world) return {};
    PageSource source;
    source.gameFileName = "2950.000";
    source.world = &*world;
    return BuildPage(source);
}

void BM_PageOfTheBundledWorld(benchmark::State& state) {
    if (!bench::HaveBundledWorld(state)) return;
    std::size_t bytes = 0;
    {
        bench::RatioTimer timer(state);
        for (auto _ : state) {
            const std::string page = makePage();
            bytes = page.size();
            benchmark::DoNotOptimize(page.data());
        }
    }
    state.counters["page_bytes"] = static_cast<double>(bytes);
    bench::BundledWorld w;
    std::string error;
    const auto world = ReadAtlasWorld(std::filesystem::path(VH_BUNDLED_DATA_DIR) / "2950.000", error);
    const auto time = [](auto&& f) {
        double best = 1e9;
        for (int i = 0; i < 5; ++i) {
            const auto start = std::chrono::steady_clock::now();
            f();
            best = std::min(best, std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
        }
        return best;
    };
    const double atlas = time([&] { DrawAtlas(w.s.screen, AtlasLayout{}, *world, AtlasIcons::Shown); });
    const double page = time([] { benchmark::DoNotOptimize(makePage().size()); });
    state.counters["page_per_atlas"] = page / atlas;
}
BENCHMARK(BM_PageOfTheBundledWorld)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace vh
