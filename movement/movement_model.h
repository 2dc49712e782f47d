// The movement model: how far an army or fleet gets in one turn, as pure
// functions over the records in memory. The window's run of it, with its
// dialogs and its display, is in map_utility/movement_model.h; the tools and
// the page link this library alone.
#pragma once

#include <optional>
#include <span>
#include <vector>

#include "records/hex_grid.h"
#include "records/record_layouts.h"

namespace vh {

// Unit types of a run.
enum UnitKind : int { kCavalry = 0, kInfantry = 1, kShips = 2 };

// The six run options the dialogs produce. The stop sets hold the alliance
// bits 1 Free People, 2 Dark Servants, 4 Neutrals.
struct MovementOptions {
    int UnitType = kCavalry;
    int ForceMarch = 0;
    int Evasive = 0;
    int Depleted = 0;
    int StopAtForts = 0;
    int StopAtArmies = 0;
};

// The records a run looks at, in memory: `map` holds the 1,716 map records
// in record-number order (record k at index k - 1); `hexes` holds the hex
// records of the game file in the same order, or is empty when the icons
// are off (then no hex record counts: no bridges, docks, forts or armies).
struct MovementWorld {
    std::span<const MapRecord> map;
    std::span<const HexRecord> hexes;
    int ShowIcons = 0;
};

// The list a run builds. Entry 0 is the start hex; an entry set to 0 was
// superseded by a later entry for the same hex. RemainingPoints[i] is what
// is left on arriving in Hexes[i]. The list grows as far as a run needs.
struct MovementResult {
    std::vector<int> Hexes;
    std::vector<int> RemainingPoints;
    // The index of the last used entry.
    int LastIndex() const { return static_cast<int>(Hexes.size()) - 1; }
};

// The hex record of record index `recordIndex` (record number - 1) as a run
// sees it: an empty record with the icons off or past the records held.
const HexRecord& MovementHexRecord(const MovementWorld& world, int recordIndex);

// 12 for land units, 14 for ships; 2 more with force march; halved when evasive.
int MovementAllowance(const MovementOptions& options);

// cost raised by a third to the next whole number when depleted is 1.
int DepletedCost(int cost, int depleted);

// The points needed to step in `direction` from the origin into the
// destination with `remaining` points left in the origin: 1..remaining, or 0
// when the step is impossible. Of `options` the unit type, the depleted rule
// and the stop sets count, the stop sets as they are (a run clears them with
// the icons off). `destinationHex` is the destination's hex record; with the
// icons off pass an empty record.
int StepCost(const MapRecord& origin, const MapRecord& destination, const HexRecord& destinationHex,
             const MovementOptions& options, int remaining, Direction direction, int showIcons);

// True when the unit may start in the hex (a land unit on land; a ship at sea,
// or on land with docks, a major river, or on a coastal plains hex).
bool UnitMayStart(const MovementWorld& world, const MovementOptions& options, int column, int row);

// Expands every hex reachable from (column, row), first in, first out. Nothing
// when the start checks refuse the hex.
std::optional<MovementResult> ComputeMovement(const MovementWorld& world, const MovementOptions& options, int column,
                                              int row);

}  // namespace vh
