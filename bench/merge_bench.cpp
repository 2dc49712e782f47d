// vh-merge's preview of two games that differ in every hex: every group of
// every hex stamped on both sides, the ally's newer, so that each is taken
// and listed; the listing made as vh-merge prints it, in memory. Goal: under
// 10 ms; reported as "x_baseline".
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "bench_baseline.h"
#include "records/hex_grid.h"
#include "vh_merge/game_merge.h"

namespace vh {
namespace {

MergeSide WholeMap(int turn, std::int16_t value) {
    MergeSide side;
    side.records.resize(kHexCount);
    for (int k = 1; k <= kHexCount; ++k) {
        HexRecord& r = side.records[static_cast<std::size_t>(k - 1)];
        r.Name = PaddedName("Place " + std::to_string(k + value));
        r.Size = value;
        r.FreeArmy = r.DarkArmy = r.NeutralArmy = value;
        r.Bridges = value;
        for (const FactGroup g : kFactGroups) side.stamps.push_back({k, g, turn, ""});
        side.notes.push_back({k, "seen in turn " + std::to_string(turn), "eye", turn, true, ""});
    }
    return side;
}

void BM_MergeWholeMap(benchmark::State& state) {
    const MergeSide mine = WholeMap(11, 0);
    const MergeSide theirs = WholeMap(12, 1);
    MergeRules rules;
    rules.ally = "elna";
    std::size_t lines = 0;
    {
        bench::RatioTimer timer(state);
        for (auto _ : state) {
            const MergeResult result = MergeGames(mine, theirs, rules, 2);
            const auto listing = MergeListing(result);
            lines = listing.size();
            benchmark::DoNotOptimize(listing.data());
        }
    }
    state.counters["lines"] = static_cast<double>(lines);
}
BENCHMARK(BM_MergeWholeMap)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace vh
