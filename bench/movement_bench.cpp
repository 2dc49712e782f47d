// Movement model benchmarks: the two worst cases, a fleet with 14 points in
// the middle of an open sea and cavalry on plains with roads on every side,
// each reported as "x_bfs", a multiple of one plain breadth-first search over
// all 1,716 hexes measured in the same run. Both should stay under 1 ms.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <vector>

#include "map_utility/movement_model.h"
#include "records/hex_grid.h"
#include "records/record_layouts.h"

namespace vh {
namespace {

// Visits every hex of the map from the middle, one ring after the other, and
// returns the sum of the step counts (so nothing is optimised away).
int PlainBreadthFirstSearch() {
    std::array<int, kHexCount + 1> steps;
    steps.fill(-1);
    std::array<int, kHexCount> queue{};
    int head = 0, tail = 0;
    const int start = RecordNumber(22, 20);
    steps[start] = 0;
    queue[tail++] = start;
    int sum = 0;
    while (head < tail) {
        const int k = queue[head++];
        sum += steps[k];
        const int c = RecordColumn(k), r = RecordRow(k);
        for (int d = 0; d < kDirectionCount; ++d) {
            const int n = NeighbourHex(d, c, r);
            if (n == 0) continue;
            const int nk = RecordNumber(HexNumberColumn(n), HexNumberRow(n));
            if (steps[nk] >= 0) continue;
            steps[nk] = steps[k] + 1;
            queue[tail++] = nk;
        }
    }
    return sum;
}

// Seconds one plain search takes here: the best of a few timed batches.
double BreadthFirstSeconds() {
    static const double seconds = [] {
        double best = 1e9;
        for (int batch = 0; batch < 15; ++batch) {
            constexpr int kRuns = 200;
            const auto start = std::chrono::steady_clock::now();
            for (int i = 0; i < kRuns; ++i) benchmark::DoNotOptimize(PlainBreadthFirstSearch());
            const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
            best = std::min(best, took.count() / kRuns);
        }
        return best;
    }();
    return seconds;
}

// Times the loop of a benchmark and reports its cost per iteration as x_bfs.
class BfsRatio {
public:
    explicit BfsRatio(benchmark::State& state)
        : state_(state), baseline_(BreadthFirstSeconds()), start_(std::chrono::steady_clock::now()) {}
    ~BfsRatio() {
        const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start_;
        const double each = took.count() / static_cast<double>(std::max<benchmark::IterationCount>(state_.iterations(), 1));
        state_.counters["x_bfs"] = each / baseline_;
    }
    BfsRatio(const BfsRatio&) = delete;
    BfsRatio& operator=(const BfsRatio&) = delete;

private:
    benchmark::State& state_;
    double baseline_;
    std::chrono::steady_clock::time_point start_;
};

void BM_PlainBreadthFirstBaseline(benchmark::State& state) {
    BfsRatio ratio(state);
    for (auto _ : state) benchmark::DoNotOptimize(PlainBreadthFirstSearch());
}
BENCHMARK(BM_PlainBreadthFirstBaseline);

void runModel(benchmark::State& state, const std::vector<MapRecord>& map, const std::vector<HexRecord>& hexes,
              const MovementOptions& options) {
    const MovementWorld world{map, hexes, 1};
    // Counted before the timing starts, so that this run is not timed with the loop.
    state.counters["hexes"] = static_cast<double>(ComputeMovement(world, options, 22, 20)->Hexes.size());
    BfsRatio ratio(state);
    for (auto _ : state) {
        auto result = ComputeMovement(world, options, 22, 20);
        benchmark::DoNotOptimize(result);
    }
}

void BM_FleetInOpenSea(benchmark::State& state) {
    const std::vector<MapRecord> map(kHexCount, MapRecord{.Terrain = kOpenSea});
    const std::vector<HexRecord> hexes(kHexCount);
    MovementOptions options;
    options.UnitType = kShips;
    runModel(state, map, hexes, options);
}
BENCHMARK(BM_FleetInOpenSea);

void BM_CavalryOnRoadsEverywhere(benchmark::State& state) {
    const std::vector<MapRecord> map(kHexCount, MapRecord{.Terrain = kPlains, .Roads = 63});
    const std::vector<HexRecord> hexes(kHexCount);
    MovementOptions options;
    options.UnitType = kCavalry;
    runModel(state, map, hexes, options);
}
BENCHMARK(BM_CavalryOnRoadsEverywhere);

}  // namespace
}  // namespace vh
