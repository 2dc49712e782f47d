// The window host's share of showing a frame. Goal: converting one frame of
// colour indices to the window's 32-bit pixels at most 3x BM_PlainFrameBaseline
// (the x_baseline counter). The 2x and 16-bit conversions and the search for
// changed rows are reported alongside; what the display then costs is measured
// on a real display by `host_probe bench`.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "bench_baseline.h"
#include "surface/palette.h"
#include "surface/window_frame.h"

namespace vh {
namespace {

// A frame with the variety of a map screen: every colour, changing often
// along a row.
std::vector<std::uint8_t> busyFrame() {
    std::vector<std::uint8_t> f(static_cast<std::size_t>(bench::kFrameWidth) * bench::kFrameHeight);
    std::uint32_t seed = 12345;
    for (auto& p : f) {
        seed = seed * 1103515245u + 12345u;
        p = static_cast<std::uint8_t>((seed >> 16) & 15);
    }
    return f;
}

PixelLut32 xrgbLut() {
    PixelLut32 lut{};
    for (std::size_t i = 0; i < lut.size(); ++i) {
        lut[i] = 0xFF000000u | std::uint32_t{kVgaPalette[i].r} << 16 | std::uint32_t{kVgaPalette[i].g} << 8 |
                 kVgaPalette[i].b;
    }
    return lut;
}

void BM_ConvertFrame32(benchmark::State& state) {
    const int scale = static_cast<int>(state.range(0));
    const auto frame = busyFrame();
    const PixelLut32 lut = xrgbLut();
    const int pitch = bench::kFrameWidth * scale * 4;
    std::vector<std::uint8_t> window(static_cast<std::size_t>(pitch) * bench::kFrameHeight * scale);
    bench::RatioTimer timer(state);
    for (auto _ : state) {
        ConvertFrame(frame, bench::kFrameWidth, 0, bench::kFrameHeight - 1, lut, scale, window.data(), pitch);
        benchmark::DoNotOptimize(window.data());
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_ConvertFrame32)->Arg(1)->Arg(2)->Arg(3);

void BM_ConvertFrame16(benchmark::State& state) {
    const int scale = static_cast<int>(state.range(0));
    const auto frame = busyFrame();
    PixelLut16 lut{};
    for (std::size_t i = 0; i < lut.size(); ++i) lut[i] = static_cast<std::uint16_t>(0x0841 * i);
    const int pitch = bench::kFrameWidth * scale * 2;
    std::vector<std::uint8_t> window(static_cast<std::size_t>(pitch) * bench::kFrameHeight * scale);
    bench::RatioTimer timer(state);
    for (auto _ : state) {
        ConvertFrame(frame, bench::kFrameWidth, 0, bench::kFrameHeight - 1, lut, scale, window.data(), pitch);
        benchmark::DoNotOptimize(window.data());
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_ConvertFrame16)->Arg(1)->Arg(2);

// Equal frames: the whole comparison runs before it finds nothing changed.
void BM_ChangedRowsOfEqualFrames(benchmark::State& state) {
    const auto a = busyFrame();
    const auto b = a;
    bench::RatioTimer timer(state);
    for (auto _ : state) {
        benchmark::DoNotOptimize(ChangedRows(a, b, bench::kFrameWidth));
    }
}
BENCHMARK(BM_ChangedRowsOfEqualFrames);

}  // namespace
}  // namespace vh
