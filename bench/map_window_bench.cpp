// Map window benchmarks, each reported as "x_baseline", a multiple of one
// plain pass over a 640 x 480 frame, and "x_memset". Goals:
// BM_FullMapRedraw, the main loop's redraw from the bundled world's files
// (grid, terrain, features, labels and icons), at most 5; BM_RedrawHex, one
// hex redrawn after an army edit with what it reads (the hex's map record;
// its hex record is the one the edit wrote), at most 0.2.
// BM_FillMapHexes is the terrain fills of the 154 hexes of the first window,
// as the redraw does them; BM_SeedFillMapHexes the same regions filled by the
// surface's general seed fill.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <filesystem>
#include <iostream>
#include <utility>
#include <vector>

#include "bench_baseline.h"
#include "bench_world.h"
#include "map_utility/hex_editor.h"
#include "map_utility/main_loop.h"
#include "map_view/map_icons.h"
#include "map_utility/map_state.h"
#include "map_view/map_drawing.h"
#include "map_view/map_window.h"
#include "records/hex_grid.h"
#include "records/world.h"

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
        DrawMap(m.s.screen, ReadWorld(m.s), MapWindow(left, top), true);
        benchmark::DoNotOptimize(m.s.screen.Pixels().data());
    }
}
BENCHMARK(BM_FullMapRedraw);

void BM_RedrawHex(benchmark::State& state) {
    if (!HaveBundledWorld(state)) return;
    BenchWorld m;
    const MapWindow window(14, 12);
    const World world = ReadWorld(m.s);
    DrawMapWindow(m.s.screen, world, window);
    // Hexes across the window, so every kind of terrain and feature comes up,
    // each as an army edit leaves it: its record written, the map's to read.
    std::vector<std::pair<Hex, HexEdit>> edits;
    for (int k = 0; k < kWindowHexes; ++k) {
        const Hex hex{14 + k % kWindowColumns, 12 + k / kWindowColumns};
        edits.push_back({hex, HexEdit{.written = true, .records = {{hex, world.HexRecordOf(hex)}}}});
    }
    std::size_t i = 0;
    bench::RatioTimer timer(state);
    for (auto _ : state) {
        const auto& [hex, edit] = edits[i++ % edits.size()];
        RedrawEditedHex(m.s.screen, EditedWorld(m.s, hex, edit), window, hex, edit.changedBridgeSides);
        benchmark::DoNotOptimize(m.s.screen.Pixels().data());
    }
}
BENCHMARK(BM_RedrawHex);

// The first window's frame and 154 outlines on a cleared screen, as the
// redraw has them before its fills, and the window's map records.
struct FirstWindowGrid {
    BenchWorld m;
    World world = World::ReadMap(VH_BUNDLED_DATA_DIR);
    FirstWindowGrid() {
        Surface& g = m.s.screen;
        g.SetClipWindow(0, 16, 639, 476);
        g.ClearClipWindow();
        g.SetClipWindow(0, 0, g.Width() - 1, g.Height() - 1);
        g.DrawBox(0, 32, 609, 476);
        eachHex([this](int x, int y, const MapRecord&) { DrawHexOutline(m.s.screen, x, y); });
    }
    template <typename Draw>
    void eachHex(Draw&& draw) const {
        for (int wr = 1; wr <= kWindowRows; ++wr) {
            for (int wc = 1; wc <= kWindowColumns; ++wc) {
                const Point corner = MapWindow(1, 1).TopCorner(Hex{wc, wr});
                draw(corner.x, corner.y, world.MapRecordOf(Hex{wc, wr}));
            }
        }
    }
};

// Runs `fillAll` in the loop once a second pass of it is seen to leave the
// screen as the first did: no fill colour is an outline's, so every pass
// fills the same regions and the loop repeats the same work.
template <typename FillAll>
void runFills(benchmark::State& state, FirstWindowGrid& grid, FillAll&& fillAll) {
    fillAll();
    const std::vector<std::uint8_t> once(grid.m.s.screen.Pixels().begin(), grid.m.s.screen.Pixels().end());
    fillAll();
    if (!std::ranges::equal(once, grid.m.s.screen.Pixels())) {
        state.SkipWithError("a second pass of fills does not repeat the first");
        return;
    }
    bench::RatioTimer timer(state);
    for (auto _ : state) {
        fillAll();
        benchmark::DoNotOptimize(grid.m.s.screen.Pixels().data());
    }
}

void BM_FillMapHexes(benchmark::State& state) {
    if (!HaveBundledWorld(state)) return;
    FirstWindowGrid grid;
    runFills(state, grid, [&grid] {
        grid.eachHex([&grid](int x, int y, const MapRecord& r) {
            FillHexTerrain(grid.m.s.screen, r.Terrain, r.Coast, r.MajorRivers, x, y);
        });
    });
}
BENCHMARK(BM_FillMapHexes);

void BM_SeedFillMapHexes(benchmark::State& state) {
    if (!HaveBundledWorld(state)) return;
    FirstWindowGrid grid;
    Surface& g = grid.m.s.screen;
    const auto& tiles = grid.m.s.TerrainTiles;
    runFills(state, grid, [&] {
        grid.eachHex([&](int x, int y, const MapRecord& r) {
            // The tile FillHexTerrain takes; the sea in its solid colour.
            if (r.Terrain == kOpenSea) {
                g.FloodFill(x, y + 14, 9, 11);
            } else if (r.Terrain >= kCoastalWater && r.Terrain <= kForest) {
                const bool shore = r.Terrain == kPlains && r.Coast + r.MajorRivers != 0;
                g.TileFill(x, y + 14, tiles[static_cast<std::size_t>(shore ? 8 : r.Terrain)]);
            }
        });
    });
}
BENCHMARK(BM_SeedFillMapHexes);

}  // namespace
}  // namespace vh
