#include "movement/movement_model.h"

#include <array>
#include <cstdint>

#include "records/hex_grid.h"

namespace vh {

namespace {

// Cost of stepping into a hex by its Terrain code, 0 where the unit cannot go.
constexpr int kTerrainCodes = 8;
constexpr std::array<std::array<int, kTerrainCodes>, 3> kTerrainCost = {{
    //  Open Sea, Coastal, Plains, Hills, Mountains, Swamp, Desert, Forest
    {0, 0, 2, 3, 12, 5, 2, 5},  // Cavalry
    {0, 0, 3, 5, 12, 6, 4, 5},  // Infantry
    {1, 1, 1, 1, 1, 1, 1, 1},   // Ships
}};

int terrainCost(int unitType, int terrain) {
    // Codes outside the table do not occur in the map; nobody enters such a hex.
    if (terrain < 0 || terrain >= kTerrainCodes) return 0;
    return kTerrainCost[unitType][terrain];
}

bool has(int mask, int bit) { return (mask & (1 << bit)) != 0; }
bool has(int mask, Direction side) { return (mask & SideBit(side)) != 0; }

const HexRecord kNoHexRecord{};

// Each hex's six neighbours by record index (record number - 1), in the
// order of the directions; -1 where a side is the map's edge.
using NeighbourTable = std::array<std::array<int, kDirectionCount>, kHexCount>;

// Filled when first asked for. The count is read as a volatile so that the
// optimiser cannot work the table out at build time: as a constant it would
// be 41 kB of data in the page's module, which the page carries.
NeighbourTable makeRecordNeighbours() {
    static volatile int hexCount = kHexCount;
    NeighbourTable t{};
    for (int k = 0; k < hexCount; ++k) {
        for (const Direction d : kDirections) {
            const auto n = NeighbourHex(d, Hex::FromRecordNumber(k + 1));
            t[static_cast<std::size_t>(k)][DirectionIndex(d)] = n ? n->RecordNumber() - 1 : -1;
        }
    }
    return t;
}

const NeighbourTable& recordNeighbours() {
    static const NeighbourTable table = makeRecordNeighbours();
    return table;
}

}  // namespace

const HexRecord& MovementHexRecord(const MovementWorld& world, int recordIndex) {
    if (world.ShowIcons == 0 || recordIndex < 0 || recordIndex >= static_cast<int>(world.hexes.size())) {
        return kNoHexRecord;
    }
    return world.hexes[static_cast<std::size_t>(recordIndex)];
}

int MovementAllowance(const MovementOptions& options) {
    int points = options.UnitType == kShips ? 14 : 12;
    if (options.ForceMarch != 0) points += 2;
    if (options.Evasive == 1) points /= 2;
    return points;
}

int DepletedCost(int cost, int depleted) {
    if (depleted == 0) return cost;
    const int a = (4 * cost) / 3;
    return (4 * cost) % 3 != 0 ? a + 1 : a;
}

namespace {

// StepCost for one unit type, so that the expansion's inner loop carries no
// tests of the type.
template <int Unit>
int stepCost(const MapRecord& origin, const MapRecord& destination, int remaining, Direction direction,
             const HexRecord& destinationHex, int stopAtForts, int stopAtArmies, int depleted, int showIcons) {
    const Direction o = OppositeDirection(direction);
    int cost = 0;
    if constexpr (Unit == kShips) {
        const bool originWater = IsWaterTerrain(origin.Terrain);
        const int docks = showIcons != 0 ? destinationHex.Docks : 0;
        if (terrainCost(kShips, destination.Terrain) == 0) return 0;
        if (originWater && destination.Terrain == kPlains && destination.MajorRivers == 0) {
            // Landing on a plains or shore hex ends the move.
            cost = remaining;
        } else {
            cost = terrainCost(kShips, destination.Terrain);
            if (destination.Terrain >= kPlains) {
                if (destination.MajorRivers == 0) {
                    cost = docks != 0 ? remaining : 0;
                } else {
                    // Up a river only across the entry side or the two sides next to it.
                    const int oi = DirectionIndex(o);
                    const int entrySides = (1 << ((oi + 5) % 6)) | (1 << oi) | (1 << ((oi + 1) % 6));
                    if ((destination.MajorRivers & entrySides) == 0) cost = 0;
                }
            }
        }
        if (originWater && docks > 0 && destination.MajorRivers == 0) cost = remaining;
    } else {
        const bool road = has(origin.Roads, direction) && has(destination.Roads, o);
        const int bridges = showIcons != 0 ? destinationHex.Bridges : 0;
        const bool crossing = has(bridges, o) || has(origin.Crossings, direction);
        int riverExtra = 0;
        if (has(origin.MinorRivers, direction)) {
            riverExtra = crossing ? 1 : 2;
        } else if (has(origin.MajorRivers, direction)) {
            if (!crossing) return 0;
            riverExtra = 1;
        }
        const bool bothMountains = origin.Terrain == kMountains && destination.Terrain == kMountains;
        if constexpr (Unit == kCavalry) {
            if (bothMountains) {
                // Raised here and again below: a depleted unit pays 6 along the road.
                cost = road ? DepletedCost(3, depleted) : 0;
            } else {
                cost = terrainCost(kCavalry, destination.Terrain);
                if (road && cost != 0) cost = cost / 4 + (cost % 4 != 0 ? 1 : 0);
            }
        } else {
            if (bothMountains) {
                cost = road ? 6 : 0;
            } else {
                cost = terrainCost(kInfantry, destination.Terrain);
                if (road && cost != 0) cost = cost / 2 + cost % 2;
            }
        }
        if (cost > 0) cost += riverExtra;
    }

    // Ships' "all remaining points" are raised above what is left too, so a
    // depleted fleet never lands on a shore or enters a port from the sea.
    cost = DepletedCost(cost, depleted);

    if (cost > 0 && (stopAtForts != 0 || stopAtArmies != 0) && cost < remaining) {
        const bool army = (has(stopAtArmies, 0) && destinationHex.FreeArmy != 0) ||
                          (has(stopAtArmies, 1) && destinationHex.DarkArmy != 0) ||
                          (has(stopAtArmies, 2) && destinationHex.NeutralArmy != 0);
        const bool fort = destinationHex.Defenses != 0 &&
                          ((destinationHex.Alliance == kFreePeople && has(stopAtForts, 0)) ||
                           (destinationHex.Alliance == kDarkServants && has(stopAtForts, 1)) ||
                           (destinationHex.Alliance == kNeutrals && has(stopAtForts, 2)));
        if (army || fort) cost = remaining;
    }
    return cost > remaining ? 0 : cost;
}

}  // namespace

int StepCost(const MapRecord& origin, const MapRecord& destination, const HexRecord& destinationHex,
             const MovementOptions& options, int remaining, Direction direction, int showIcons) {
    const int stopAtForts = options.StopAtForts;
    const int stopAtArmies = options.StopAtArmies;
    const int depleted = options.Depleted;
    switch (options.UnitType) {
        case kCavalry:
            return stepCost<kCavalry>(origin, destination, remaining, direction, destinationHex, stopAtForts,
                                      stopAtArmies, depleted, showIcons);
        case kInfantry:
            return stepCost<kInfantry>(origin, destination, remaining, direction, destinationHex, stopAtForts,
                                       stopAtArmies, depleted, showIcons);
        case kShips:
            return stepCost<kShips>(origin, destination, remaining, direction, destinationHex, stopAtForts,
                                    stopAtArmies, depleted, showIcons);
        default:
            return 0;
    }
}

bool UnitMayStart(const MovementWorld& world, const MovementOptions& options, int column, int row) {
    if (!OnMap(column, row) || world.map.size() < static_cast<std::size_t>(kHexCount)) return false;
    const int index = RecordNumber(column, row) - 1;
    const MapRecord& m = world.map[index];
    const HexRecord& h = MovementHexRecord(world, index);
    if (options.UnitType == kCavalry || options.UnitType == kInfantry) return !IsWaterTerrain(m.Terrain);
    if (options.UnitType != kShips) return false;
    if (m.Terrain < kPlains) return true;
    return (world.ShowIcons != 0 && h.Docks != 0) || m.MajorRivers != 0 || (m.Terrain == kPlains && m.Coast > 0);
}

namespace {

// Expands the list from its entry 0, the start hex with the allowance, first
// in, first out.
template <int Unit>
void expandList(const MovementWorld& world, int depleted, int stopAtForts, int stopAtArmies, int startIndex,
                MovementResult& result) {
    // The record index of each entry, beside its hex number.
    std::vector<int> indexOf;
    indexOf.reserve(kHexCount);
    indexOf.push_back(startIndex);

    // The index of the live entry of each hex, by record index; -1 while the
    // hex is not in the list. There is never more than one live entry per hex,
    // so this finds what a scan of the list for the first equal entry finds.
    std::array<int, kHexCount> liveEntry;
    liveEntry.fill(-1);
    liveEntry[startIndex] = 0;
    // The points of each hex's live entry, -1 while there is none: one look
    // decides most steps.
    std::array<std::int16_t, kHexCount> livePoints;
    livePoints.fill(-1);
    livePoints[startIndex] = static_cast<std::int16_t>(result.RemainingPoints[0]);

    const NeighbourTable& neighbours = recordNeighbours();
    for (std::size_t i = 0; i < result.Hexes.size(); ++i) {
        if (result.Hexes[i] == 0) continue;
        const int remaining = result.RemainingPoints[i];
        // Every step costs at least one point.
        if (remaining <= 0) continue;
        const int index = indexOf[i];
        const MapRecord& origin = world.map[index];
        for (int side = 0; side < kDirectionCount; ++side) {
            const auto d = static_cast<Direction>(side);
            const int k = neighbours[index][side];
            if (k < 0) continue;
            // No step leaves more than remaining - 1, and equal points keep
            // the older entry: then the cost need not be worked out.
            const int before = livePoints[k];
            if (before >= remaining - 1) continue;
            const int cost = stepCost<Unit>(origin, world.map[k], remaining, d, MovementHexRecord(world, k),
                                            stopAtForts, stopAtArmies, depleted, world.ShowIcons);
            if (cost == 0) continue;
            const int left = remaining - cost;
            if (before >= left) continue;
            if (before >= 0) result.Hexes[static_cast<std::size_t>(liveEntry[k])] = 0;
            liveEntry[k] = static_cast<int>(result.Hexes.size());
            livePoints[k] = static_cast<std::int16_t>(left);
            result.Hexes.push_back(HexNumber(k % kMapColumns + 1, k / kMapColumns + 1));
            result.RemainingPoints.push_back(left);
            indexOf.push_back(k);
        }
    }
}

}  // namespace

std::optional<MovementResult> ComputeMovement(const MovementWorld& world, const MovementOptions& options, int column,
                                              int row) {
    if (!UnitMayStart(world, options, column, row)) return std::nullopt;
    const int stopAtForts = world.ShowIcons != 0 ? options.StopAtForts : 0;
    const int stopAtArmies = world.ShowIcons != 0 ? options.StopAtArmies : 0;

    MovementResult result;
    result.Hexes.reserve(kHexCount);
    result.RemainingPoints.reserve(kHexCount);
    result.Hexes.push_back(HexNumber(column, row));
    result.RemainingPoints.push_back(MovementAllowance(options));
    const int start = RecordNumber(column, row) - 1;
    switch (options.UnitType) {
        case kCavalry:
            expandList<kCavalry>(world, options.Depleted, stopAtForts, stopAtArmies, start, result);
            break;
        case kInfantry:
            expandList<kInfantry>(world, options.Depleted, stopAtForts, stopAtArmies, start, result);
            break;
        default:  // UnitMayStart lets no other type start
            expandList<kShips>(world, options.Depleted, stopAtForts, stopAtArmies, start, result);
            break;
    }
    return result;
}

}  // namespace vh
