// What the tests of the movement model's callers (the route, the page's
// module) give it: the options of a run, and the records of the bundled world
// as a run takes them.
#pragma once

#include <span>
#include <vector>

#include "movement/movement_model.h"
#include "records/world.h"
#include "support/game_dir.h"

namespace vh::testing {

// The options of a run, in the order of their fields.
inline MovementOptions Options(int unit, int forceMarch = 0, int evasive = 0, int depleted = 0, int forts = 0,
                               int armies = 0) {
    MovementOptions o;
    o.UnitType = unit;
    o.ForceMarch = forceMarch;
    o.Evasive = evasive;
    o.Depleted = depleted;
    o.StopAtForts = forts;
    o.StopAtArmies = armies;
    return o;
}

// The records as a run takes them: the hex records count only with the icons on.
inline MovementWorld RunRecords(std::span<const MapRecord> map, std::span<const HexRecord> hexes, int icons) {
    return {map, icons != 0 ? hexes : std::span<const HexRecord>(), icons};
}

// The bundled map and the hex records of the 1650 scenario.
struct BundledRecords {
    BundledRecords() {
        const World world = World::Read(BundledDataDir(), "1650.000");
        map = world.MapRecords();
        hexes = world.HexRecords();
    }
    MovementWorld Run(int icons) const { return RunRecords(map, hexes, icons); }

    std::vector<MapRecord> map;
    std::vector<HexRecord> hexes;
};

}  // namespace vh::testing
