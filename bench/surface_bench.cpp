// Drawing-surface benchmarks, as multiples of BM_PlainFrameBaseline
// (x_baseline) and of BM_MemsetFrameBaseline (x_memset): the two yardsticks
// themselves, the general fills over one region as large as the screen, text
// and image blocks. The fills on the map's real hexes are in
// map_window_bench.cpp.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "bench_baseline.h"
#include "surface/glyphs.h"
#include "surface/surface.h"

namespace vh {
namespace {

void BM_PlainFrameBaseline(benchmark::State& state) {
    std::vector<std::uint8_t> frame;
    bench::WritePlainFrame(frame);
    bench::RatioTimer timer(state);
    for (auto _ : state) {
        bench::WritePlainFrame(frame);
    }
}
BENCHMARK(BM_PlainFrameBaseline);

void BM_MemsetFrameBaseline(benchmark::State& state) {
    std::vector<std::uint8_t> frame;
    std::uint8_t colour = 0;
    bench::RatioTimer timer(state);
    for (auto _ : state) {
        bench::MemsetFrame(frame, ++colour & 15);
    }
}
BENCHMARK(BM_MemsetFrameBaseline);

// Each iteration repaints the whole screen in the other colour.
void BM_FloodFillWholeClip(benchmark::State& state) {
    Surface s;
    s.EnterGraphicsScreen();
    int colour = 1;
    bench::RatioTimer timer(state);
    for (auto _ : state) {
        s.FloodFill(320, 240, colour, 11);
        colour = 3 - colour;
        benchmark::DoNotOptimize(s.Pixels().data());
    }
}
BENCHMARK(BM_FloodFillWholeClip);

// The forest and shore terrain tiles in turn over the whole screen.
void BM_TileFillWholeClip(benchmark::State& state) {
    static const std::uint8_t kForest[] = {0, 255, 0, 0,  0, 255, 0, 24,  0, 255, 0, 24,  0, 255, 0, 60,
                                           0, 255, 0, 60, 0, 255, 0, 126, 0, 255, 0, 126, 0, 255, 0, 24,
                                           0, 255, 0, 24, 0, 255, 0, 24,  0, 255, 0, 0};
    static const std::uint8_t kShore[] = {0, 255, 0, 119, 0, 255, 0, 221};
    Surface s;
    s.EnterGraphicsScreen();
    s.SetForegroundColour(11);
    bool forest = true;
    bench::RatioTimer timer(state);
    for (auto _ : state) {
        if (forest) {
            s.TileFill(320, 240, kForest);
        } else {
            s.TileFill(320, 240, kShore);
        }
        forest = !forest;
        benchmark::DoNotOptimize(s.Pixels().data());
    }
}
BENCHMARK(BM_TileFillWholeClip);

// One screen of text: 30 rows of 80 cells.
void BM_WriteTextScreen(benchmark::State& state) {
    Surface s;
    s.EnterGraphicsScreen();
    s.SetForegroundColour(11);
    const std::string line(80, 'W');
    bench::RatioTimer timer(state);
    for (auto _ : state) {
        for (int row = 1; row <= 30; ++row) {
            s.SetTextPosition(row, 1);
            s.WriteText(line);
        }
        benchmark::DoNotOptimize(s.Pixels().data());
    }
}
BENCHMARK(BM_WriteTextScreen);

// Restoring a whole screen from a captured block.
void BM_PutImageWholeScreen(benchmark::State& state) {
    Surface s;
    s.EnterGraphicsScreen();
    for (int y = 0; y < 480; ++y) {
        s.DrawLine(0, y, 639, y, y % 16);
    }
    const ImageBlock block = s.CaptureImage(0, 0, 639, 479);
    bench::RatioTimer timer(state);
    for (auto _ : state) {
        s.PutImage(0, 0, block, PutMode::Xor);
        benchmark::DoNotOptimize(s.Pixels().data());
    }
}
BENCHMARK(BM_PutImageWholeScreen);

}  // namespace
}  // namespace vh
