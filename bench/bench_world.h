// A program state on the bundled world's files, set up as start-up leaves
// it, for the drawing benchmarks.
#pragma once

#include <benchmark/benchmark.h>

#include <filesystem>
#include <iostream>

#include "map_utility/map_state.h"
#include "map_utility/startup.h"
#include "map_view/map_drawing.h"
#include "surface/glyphs.h"
#include "surface/scripted_host.h"

namespace vh::bench {

struct BundledWorld {
    ScriptedHost host;
    MapState s{host, VH_BUNDLED_DATA_DIR, std::cout};
    BundledWorld() {
        s.Game = *GameId::FromFileName("1650.000");
        PrepareScreen(s);
    }
};

// False, with the benchmark marked as skipped, when the world was not built.
inline bool HaveBundledWorld(benchmark::State& state) {
    if (std::filesystem::exists(std::filesystem::path(VH_BUNDLED_DATA_DIR) / "Map.Dat")) return true;
    state.SkipWithError("no bundled world");
    return false;
}

}  // namespace vh::bench
