// The yardsticks of the benchmarks, both measured in the same run: one plain
// pass over a 640 x 480 frame that writes every pixel once, with a colour
// computed from x and y (speed goals are ratios to this, "x_baseline"), and
// one memset of such a frame, the least that touching every pixel can cost
// ("x_memset").
#pragma once

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <string>
#include <utility>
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

// Sets all 307,200 pixels of `pixels` (resized to a frame if needed) to `colour`.
inline void MemsetFrame(std::vector<std::uint8_t>& pixels, std::uint8_t colour) {
    pixels.resize(static_cast<std::size_t>(kFrameWidth) * kFrameHeight);
    std::memset(pixels.data(), colour, pixels.size());
    benchmark::DoNotOptimize(pixels.data());
    benchmark::ClobberMemory();
}

// Seconds one call of `pass` takes here: the best of 15 timed batches of 200.
template <typename Pass>
double BestSecondsPerCall(Pass&& pass) {
    pass();
    double best = 1e9;
    for (int batch = 0; batch < 15; ++batch) {
        constexpr int kCalls = 200;
        const auto start = std::chrono::steady_clock::now();
        for (int i = 0; i < kCalls; ++i) pass();
        const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
        best = std::min(best, took.count() / kCalls);
    }
    return best;
}

// Seconds one WritePlainFrame takes here, measured once per run.
inline double PlainFrameSeconds() {
    static const double seconds = [] {
        std::vector<std::uint8_t> frame;
        return BestSecondsPerCall([&frame] { WritePlainFrame(frame); });
    }();
    return seconds;
}

// Seconds one MemsetFrame takes here, measured once per run; the colour
// changes from call to call so that every pass really writes.
inline double MemsetFrameSeconds() {
    static const double seconds = [] {
        std::vector<std::uint8_t> frame;
        std::uint8_t colour = 0;
        return BestSecondsPerCall([&frame, &colour] { MemsetFrame(frame, ++colour & 15); });
    }();
    return seconds;
}

// A further yardstick of a benchmark: the counter's name and the seconds of
// one pass of it.
using Yardstick = std::pair<std::string, double>;

// Times the benchmark's loop as a whole and reports its cost per iteration
// as "x_baseline", a multiple of PlainFrameSeconds(), as "x_memset", a
// multiple of MemsetFrameSeconds(), and against each further yardstick
// given. Use as
//   RatioTimer timer(state); for (auto _ : state) { ... }
// and let the timer go out of scope after the loop.
class RatioTimer {
public:
    explicit RatioTimer(benchmark::State& state, std::initializer_list<Yardstick> more = {})
        : state_(state), yardsticks_{{"x_baseline", PlainFrameSeconds()}, {"x_memset", MemsetFrameSeconds()}} {
        yardsticks_.insert(yardsticks_.end(), more.begin(), more.end());
        start_ = std::chrono::steady_clock::now();
    }
    ~RatioTimer() {
        const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start_;
        const double perIteration = took.count() / static_cast<double>(std::max<std::int64_t>(state_.iterations(), 1));
        for (const auto& [name, seconds] : yardsticks_) state_.counters[name] = perIteration / seconds;
    }
    RatioTimer(const RatioTimer&) = delete;
    RatioTimer& operator=(const RatioTimer&) = delete;

private:
    benchmark::State& state_;
    std::vector<Yardstick> yardsticks_;
    std::chrono::steady_clock::time_point start_;
};

}  // namespace vh::bench
