// The whole-map picture against the map window, each reported as
// "x_baseline": the atlas draws 1,716 hexes, 11 times the window's 154, and
// should cost no more than 12 full window redraws. Both read their records
// from the bundled world's files on every iteration, as the programs do.
// "atlas_per_window" is the atlas's time over the window redraw's, both timed
// here in the same run.
#include <benchmark/benchmark.h>

#include <chrono>
#include <filesystem>
#include <iostream>

#include "bench_baseline.h"
#include "bench_world.h"
#include "map_utility/map_icons.h"
#include "map_utility/map_state.h"
#include "map_utility/map_window.h"
#include "surface/glyphs.h"
#include "surface/scripted_host.h"
#include "vh_atlas/atlas.h"

namespace vh {
namespace {

using BenchWorld = bench::BundledWorld;
using bench::HaveBundledWorld;

// One full redraw of the window in the middle of the map, as the main loop
// does it: window, labels, icons.
void redrawWindow(MapState& s) {
    DrawMapWindow(s, 14, 12);
    DrawMapLabels(s, s.DrawnLeftColumn, s.DrawnTopRow);
    DrawMapIcons(s, 14, 12);
    benchmark::DoNotOptimize(s.screen.Pixels().data());
}

void drawWholeAtlas(MapState& s) {
    std::string error;
    const auto world = ReadAtlasWorld(std::filesystem::path(VH_BUNDLED_DATA_DIR) / "1650.000", error);
    if (!world) return;
    DrawAtlas(s, AtlasLayout{}, *world, AtlasIcons::Shown);
    benchmark::DoNotOptimize(s.screen.Pixels().data());
}

// Seconds per call: the best of a few timed batches.
template <typename Draw>
double bestSeconds(Draw&& draw, int calls) {
    double best = 1e9;
    for (int batch = 0; batch < 7; ++batch) {
        const auto start = std::chrono::steady_clock::now();
        for (int i = 0; i < calls; ++i) draw();
        const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
        best = std::min(best, took.count() / calls);
    }
    return best;
}

void BM_AtlasWholeMap(benchmark::State& state) {
    if (!HaveBundledWorld(state)) return;
    BenchWorld m;
    {
        bench::RatioTimer timer(state);
        for (auto _ : state) drawWholeAtlas(m.s);
    }
    // The window redraw on a 640 x 480 screen and the atlas, measured again
    // side by side so that their ratio comes from the same moment.
    BenchWorld w;
    const double window = bestSeconds([&w] { redrawWindow(w.s); }, 20);
    const double atlas = bestSeconds([&m] { drawWholeAtlas(m.s); }, 2);
    state.counters["atlas_per_window"] = atlas / window;
}
BENCHMARK(BM_AtlasWholeMap)->Unit(benchmark::kMillisecond);

void BM_AtlasWindowRedraw(benchmark::State& state) {
    if (!HaveBundledWorld(state)) return;
    BenchWorld m;
    bench::RatioTimer timer(state);
    for (auto _ : state) redrawWindow(m.s);
}
BENCHMARK(BM_AtlasWindowRedraw)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace vh
