// The route across the bundled world (1650 scenario, icons on): for each
// unit, from the first hex in record order where it may start to the hex it
// needs the most turns for. Goal: under 2 ms each here; reported, as the
// other benchmarks, as x_baseline (a multiple of one plain frame pass).
#include <benchmark/benchmark.h>

#include <vector>

#include "bench_baseline.h"
#include "bench_world.h"
#include "movement/route.h"
#include "records/hex_grid.h"
#include "records/world.h"

namespace vh {
namespace {

void BM_RouteAcrossTheMap(benchmark::State& state) {
    if (!bench::HaveBundledWorld(state)) return;
    const World records = World::Read(VH_BUNDLED_DATA_DIR, "1650.000");
    const std::vector<MapRecord> map = records.MapRecords();
    const std::vector<HexRecord> hexes = records.HexRecords();
    const MovementWorld world{map, hexes, 1};
    MovementOptions options;
    options.UnitType = static_cast<int>(state.range(0));

    int from = 0;
    for (int k = 1; k <= kHexCount && from == 0; ++k) {
        if (UnitMayStart(world, options, RecordColumn(k), RecordRow(k))) {
            from = HexNumber(RecordColumn(k), RecordRow(k));
        }
    }
    // The target of the most turns, of the most hexes among those.
    int to = 0, turns = -1;
    std::size_t passed = 0;
    for (int k = 1; k <= kHexCount; ++k) {
        const int hex = HexNumber(RecordColumn(k), RecordRow(k));
        const Route route = ComputeRoute(world, options, from, hex);
        if (route.Outcome != RouteOutcome::Found) continue;
        std::size_t n = 0;
        for (const RouteLeg& leg : route.Legs) n += leg.Hexes.size() - 1;
        if (route.Turns() > turns || (route.Turns() == turns && n > passed)) {
            to = hex;
            turns = route.Turns();
            passed = n;
        }
    }
    if (turns < 2) {
        state.SkipWithError("no route of several turns on the bundled world");
        return;
    }
    state.counters["from"] = from;
    state.counters["to"] = to;
    state.counters["turns"] = turns;
    state.counters["hexes"] = static_cast<double>(passed);
    bench::RatioTimer timer(state);
    for (auto _ : state) {
        Route route = ComputeRoute(world, options, from, to);
        benchmark::DoNotOptimize(route);
    }
}
BENCHMARK(BM_RouteAcrossTheMap)
    ->ArgName("unit")
    ->Arg(kCavalry)
    ->Arg(kInfantry)
    ->Arg(kShips)
    ->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace vh
