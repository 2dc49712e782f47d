// Movement model benchmarks. The worst case is a fleet with forced march (16
// points) in the middle of a map of open sea: it reaches 817 hexes, every hex
// within 16 steps. Goal: BM_MovementWorstCase at most 0.4x the baseline frame
// (x_baseline). The cavalry on roads everywhere is the worst case on land.
// Each is also reported as "x_bfs", a multiple of one plain breadth-first
// search over all 1,716 hexes on record numbers, measured in the same run.
#include <benchmark/benchmark.h>

#include <array>
#include <vector>

#include "bench_baseline.h"
#include "movement/movement_model.h"
#include "records/hex_grid.h"
#include "records/record_layouts.h"

namespace vh {
namespace {

// Each hex's neighbours by record number (index k - 1), 0 off the map: the
// search below needs no hex-number arithmetic at all.
using NeighbourTable = std::array<std::array<int, kDirectionCount>, kHexCount>;

const NeighbourTable& neighbours() {
    static const NeighbourTable table = [] {
        NeighbourTable t{};
        for (int k = 1; k <= kHexCount; ++k) {
            for (const Direction d : kDirections) {
                const auto n = NeighbourHex(d, Hex::FromRecordNumber(k));
                t[k - 1][DirectionIndex(d)] = n ? n->RecordNumber() : 0;
            }
        }
        return t;
    }();
    return table;
}

// Visits every hex of the map from the middle, one ring after the other, and
// returns the sum of the step counts (so nothing is optimised away).
int PlainBreadthFirstSearch() {
    const NeighbourTable& next = neighbours();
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
        for (const int n : next[k - 1]) {
            if (n == 0 || steps[n] >= 0) continue;
            steps[n] = steps[k] + 1;
            queue[tail++] = n;
        }
    }
    return sum;
}

// Seconds one plain search takes here, measured once per run.
double BreadthFirstSeconds() {
    static const double seconds = [] {
        neighbours();
        return bench::BestSecondsPerCall([] { benchmark::DoNotOptimize(PlainBreadthFirstSearch()); });
    }();
    return seconds;
}

void BM_PlainBreadthFirstBaseline(benchmark::State& state) {
    bench::RatioTimer timer(state, {{"x_bfs", BreadthFirstSeconds()}});
    for (auto _ : state) benchmark::DoNotOptimize(PlainBreadthFirstSearch());
}
BENCHMARK(BM_PlainBreadthFirstBaseline);

// Runs the model from 2220 in the loop, after checking that the run reaches
// `expectedHexes` distinct hexes.
void runModel(benchmark::State& state, const std::vector<MapRecord>& map, const std::vector<HexRecord>& hexes,
              const MovementOptions& options, int expectedHexes) {
    const MovementWorld world{map, hexes, 1};
    const auto first = ComputeMovement(world, options, 22, 20);
    int reached = 0;
    if (first) {
        for (const int hex : first->Hexes) reached += hex != 0 ? 1 : 0;
    }
    if (reached != expectedHexes) {
        state.SkipWithError("the run does not reach the hexes it should");
        return;
    }
    state.counters["hexes"] = reached;
    bench::RatioTimer timer(state, {{"x_bfs", BreadthFirstSeconds()}});
    for (auto _ : state) {
        auto result = ComputeMovement(world, options, 22, 20);
        benchmark::DoNotOptimize(result);
    }
}

void BM_MovementWorstCase(benchmark::State& state) {
    const std::vector<MapRecord> map(kHexCount, MapRecord{.Terrain = kOpenSea});
    const std::vector<HexRecord> hexes(kHexCount);
    MovementOptions options;
    options.UnitType = kShips;
    options.ForceMarch = 1;
    runModel(state, map, hexes, options, 817);
}
BENCHMARK(BM_MovementWorstCase);

void BM_CavalryOnRoadsEverywhere(benchmark::State& state) {
    const std::vector<MapRecord> map(kHexCount, MapRecord{.Terrain = kPlains, .Roads = 63});
    const std::vector<HexRecord> hexes(kHexCount);
    MovementOptions options;
    options.UnitType = kCavalry;
    options.ForceMarch = 1;
    runModel(state, map, hexes, options, 631);
}
BENCHMARK(BM_CavalryOnRoadsEverywhere);

}  // namespace
}  // namespace vh
