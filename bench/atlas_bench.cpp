// The whole-map picture. BM_AtlasWholeMapPng is vh-atlas's whole work at
// scale 1 short of the file: the records read from the bundled world's
// files, the 1,716 hexes drawn, the picture encoded as a PNG in memory.
// Goal: at most 400x the baseline frame (x_baseline). BM_AtlasWholeMap is
// the drawing alone; "atlas_per_window" is its time over a window redraw's,
// both timed here side by side, and the atlas draws 11 times the window's
// 154 hexes.
#include <benchmark/benchmark.h>

#include <chrono>
#include <filesystem>
#include <iostream>

#include "bench_baseline.h"
#include "bench_world.h"
#include "map_utility/main_loop.h"
#include "map_utility/map_state.h"
#include "surface/png_writer.h"
#include "vh_atlas/atlas.h"

namespace vh {
namespace {

using BenchWorld = bench::BundledWorld;
using bench::HaveBundledWorld;

// One full redraw of the window in the middle of the map, as the main loop
// does it: window, labels, icons.
void redrawWindow(MapState& s) {
    DrawMap(s.screen, ReadWorld(s), MapWindow(14, 12), true);
    benchmark::DoNotOptimize(s.screen.Pixels().data());
}

bool drawWholeAtlas(MapState& s) {
    std::string error;
    const auto world = ReadAtlasWorld(std::filesystem::path(VH_BUNDLED_DATA_DIR) / "1650.000", error);
    if (!world) return false;
    DrawAtlas(s.screen, AtlasLayout{}, *world, AtlasIcons::Shown);
    benchmark::DoNotOptimize(s.screen.Pixels().data());
    return true;
}

// The picture vh-atlas writes at scale 1; its size in bytes, 0 when it failed.
std::size_t encodeAtlas(const MapState& s) {
    const auto png = EncodeAtlasPicture(s.screen, 1);
    benchmark::DoNotOptimize(png);
    return png ? png->size() : 0;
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

void BM_AtlasWholeMapPng(benchmark::State& state) {
    if (!HaveBundledWorld(state)) return;
    BenchWorld m;
    if (!drawWholeAtlas(m.s) || encodeAtlas(m.s) == 0) {
        state.SkipWithError("the atlas could not be drawn or encoded");
        return;
    }
    state.counters["png_bytes"] = static_cast<double>(encodeAtlas(m.s));
    bench::RatioTimer timer(state);
    for (auto _ : state) {
        drawWholeAtlas(m.s);
        encodeAtlas(m.s);
    }
}
BENCHMARK(BM_AtlasWholeMapPng)->Unit(benchmark::kMillisecond);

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

}  // namespace
}  // namespace vh
