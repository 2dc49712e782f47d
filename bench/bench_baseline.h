// The yardstick of the drawing benchmarks: one plain pass over a 640 x 480
// frame that writes every pixel once, with a colour computed from x and y.
// Speed goals are ratios to this, measured in the same run.
#pragma once

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <vector>

namespace vh::bench {

inline constexpr int kFrameWidth = 640;
inline constexpr int kFrameHeight = 480;

// Writes all 307,200 pixels of `pixels` (resized to a frame if needed).
inline void WritePlainFrame(std::vector<std::uint8_t>& pixels) {
    pixels.resize(static_cast<std::size_t>(kFrameWidth) * kFrameHeight);
    std::uint8_t* p = pixels.data();
    for (int y = 0; y < kFrameHeight; ++y) {
        for (int x = 0; x < kFrameWidth; ++x) {
            p[y * kFrameWidth + x] = static_cast<std::uint8_t>((x + y) & 15);
        }
    }
    benchmark::DoNotOptimize(p);
    benchmark::ClobberMemory();
}

// Seconds one WritePlainFrame takes here: the best of a few timed batches,
// measured once per run.
inline double PlainFrameSeconds() {
    static const double seconds = [] {
        std::vector<std::uint8_t> frame;
        WritePlainFrame(frame);
        double best = 1e9;
        for (int batch = 0; batch < 15; ++batch) {
            const auto start = std::chrono::steady_clock::now();
            constexpr int kFrames = 200;
            for (int i = 0; i < kFrames; ++i) {
                WritePlainFrame(frame);
            }
            const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
            best = std::min(best, took.count() / kFrames);
        }
        return best;
    }();
    return seconds;
}

// Times the benchmark's loop as a whole and reports its cost per iteration
// as "x_baseline", a multiple of PlainFrameSeconds(). Use as
//   RatioTimer timer(state); for (auto _ : state) { ... }
// and let the timer go out of scope after the loop.
class RatioTimer {
public:
    explicit RatioTimer(benchmark::State& state) : state_(state), baseline_(PlainFrameSeconds()) {
        start_ = std::chrono::steady_clock::now();
    }
    ~RatioTimer() {
        const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start_;
        const double perIteration = took.count() / static_cast<double>(std::max<std::int64_t>(state_.iterations(), 1));
        state_.counters["x_baseline"] = perIteration / baseline_;
    }
    RatioTimer(const RatioTimer&) = delete;
    RatioTimer& operator=(const RatioTimer&) = delete;

private:
    benchmark::State& state_;
    double baseline_;
    std::chrono::steady_clock::time_point start_;
};

}  // namespace vh::bench
