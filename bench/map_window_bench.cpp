// Map window benchmarks, each reported as "x_baseline", a multiple of one
// plain pass over a 640 x 480 frame: the whole window redrawn from the bundled
// world's files (grid, terrain, features, labels and icons), and one hex
// redrawn after an edit, its two file reads included.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <iostream>
#include <utility>

#include "bench_baseline.h"
#include "bench_world.h"
#include "map_utility/map_icons.h"
#include "map_utility/map_state.h"
#include "map_utility/map_window.h"
#include "surface/glyphs.h"
#include "surface/scripted_host.h"

namespace vh {
namespace {

// Window origins visited in turn: a corner, the middle and the far corner.
constexpr std::pair<int, int> kOrigins[] = {{1, 1}, {14, 12}, {31, 29}, {20, 5}};

using BenchWorld = bench::BundledWorld;
using bench::HaveBundledWorld;

void BM_FullMapRedraw(benchmark::State& state) {
    if (!HaveBundledWorld(state)) return;
    BenchWorld m;
    std::size_t i = 0;
    bench::RatioTimer timer(state);
    for (auto _ : state) {
        const auto [left, top] = kOrigins[i++ % std::size(kOrigins)];
        DrawMapWindow(m.s, left, top);
        DrawMapLabels(m.s, m.s.DrawnLeftColumn, m.s.DrawnTopRow);
        DrawMapIcons(m.s, left, top);
        benchmark::DoNotOptimize(m.s.screen.Pixels().data());
    }
}
BENCHMARK(BM_FullMapRedraw);

void BM_RedrawHex(benchmark::State& state) {
    if (!HaveBundledWorld(state)) return;
    BenchWorld m;
    DrawMapWindow(m.s, 14, 12);
    std::size_t i = 0;
    bench::RatioTimer timer(state);
    for (auto _ : state) {
        // Hexes across the window, so every kind of terrain and feature comes up.
        const int k = static_cast<int>(i++ % 154);
        RedrawHex(m.s, 14 + k % 14, 12 + k / 14, 14, 12);
        benchmark::DoNotOptimize(m.s.screen.Pixels().data());
    }
}
BENCHMARK(BM_RedrawHex);

}  // namespace
}  // namespace vh
