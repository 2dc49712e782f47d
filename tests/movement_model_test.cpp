// The movement model's computation: step costs, allowances, start checks and
// the expansion of reachable hexes, without a screen.
#include "movement/movement_model.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <optional>
#include <random>
#include <vector>

#include "records/hex_grid.h"
#include "records/record_layouts.h"

namespace vh {
namespace {

// A whole map in memory, every hex of one terrain to begin with.
struct TestWorld {
    explicit TestWorld(int terrain) : map(kHexCount), hexes(kHexCount) {
        for (auto& m : map) m.Terrain = static_cast<std::int16_t>(terrain);
    }
    MapRecord& At(int c, int r) { return map[RecordNumber(c, r) - 1]; }
    HexRecord& Hex(int c, int r) { return hexes[RecordNumber(c, r) - 1]; }
    MovementWorld World(int showIcons) const {
        return MovementWorld{map, showIcons != 0 ? std::span<const HexRecord>(hexes) : std::span<const HexRecord>(),
                             showIcons};
    }
    // A road across the side between (c, r) and its neighbour in direction d.
    void Road(int c, int r, Direction d) {
        const vh::Hex n = *NeighbourHex(d, {c, r});
        At(c, r).Roads |= static_cast<std::int16_t>(SideBit(d));
        At(n.column, n.row).Roads |= static_cast<std::int16_t>(SideBit(OppositeDirection(d)));
    }
    std::vector<MapRecord> map;
    std::vector<HexRecord> hexes;
};

// Live entries by hex number, with their points; fails on a second live entry.
std::map<int, int> LiveEntries(const MovementResult& result) {
    // The map is ordered by hex number, which begins with the column. ReachedColumns relies on
    // this to return its columns in ascending order.
    std::map<int, int> live;
    // The two vectors are parallel: entry i of one belongs to entry i of the other. The loop below
    // indexes both by the size of the first, so the equal length is checked before it.
    EXPECT_EQ(result.Hexes.size(), result.RemainingPoints.size());
    for (std::size_t i = 0; i < result.Hexes.size(); ++i) {
        // A hex number of 0 marks an entry that a better path has replaced. Its points are still
        // in the list but no longer count.
        if (result.Hexes[i] == 0) continue;
        // emplace refuses a key that is already present, so its false result reveals the
        // duplicate. The map then keeps the points of the first entry.
        EXPECT_TRUE(live.emplace(result.Hexes[i], result.RemainingPoints[i]).second)
            << "two live entries for " << result.Hexes[i];
    }
    return live;
}

// Options that are not set here keep the defaults of MovementOptions. Tests add a march, an
// evasive move or stop sets to the returned copy.
MovementOptions Unit(int unitType, int depleted = 0) {
    MovementOptions o;
    o.UnitType = unitType;
    o.Depleted = depleted;
    return o;
}

TEST(MovementModel, DepletedCostRaisesByAThirdRoundingUp) {
    // The raised cost is 4/3 of the cost, rounded up: 4 gives 16/3 and so 6, while 3, 6, 9 and 12
    // come out whole. A cost of 0 has to stay 0, because 0 means the step is impossible.
    const std::pair<int, int> cases[] = {{0, 0}, {1, 2}, {2, 3}, {3, 4}, {4, 6}, {5, 7}, {6, 8}, {12, 16}, {9, 12}};
    for (const auto& [cost, raised] : cases) {
        EXPECT_EQ(DepletedCost(cost, 1), raised) << cost;
        EXPECT_EQ(DepletedCost(cost, 0), cost) << cost;
    }
}

TEST(MovementModel, Allowances) {
    struct Case { int unit, forceMarch, evasive, points; };
    // Land units begin with 12 points and ships with 14, a forced march adds 2, and an evasive
    // move halves the sum. The row with both fixes the order: (12 + 2) / 2 is 7, whereas halving
    // first would give 8.
    const Case cases[] = {
        {kCavalry, 0, 0, 12}, {kInfantry, 0, 0, 12}, {kInfantry, 0, 1, 6}, {kInfantry, 1, 0, 14},
        {kCavalry, 1, 1, 7},  {kShips, 0, 0, 14},    {kShips, 0, 1, 7},
    };
    for (const auto& c : cases) {
        MovementOptions o = Unit(c.unit);
        o.ForceMarch = c.forceMarch;
        o.Evasive = c.evasive;
        EXPECT_EQ(MovementAllowance(o), c.points) << c.unit << " " << c.forceMarch << " " << c.evasive;
    }
}

// Steps east (direction 1) from the origin into the destination; side W (4)
// is the destination's side of the step.
struct StepCase {
    const char* what;
    // Rivers, fixed crossings and one end of the road are read from the origin's east side. The
    // destination supplies the other road end on its west side, its terrain, and the major rivers
    // a ship may enter by.
    MapRecord origin;
    MapRecord destination;
    // This is the icon record of the destination, not of the origin, so a bridge that helps the
    // step stands on its west side.
    HexRecord hex;
    // forts and armies are bit sets of alliances to stop at: 1 for Free People, 2 for Dark
    // Servants, 4 for neutral. A value of 5 therefore selects the first and the last.
    int unit, remaining, depleted, icons, forts, armies;
    // The points the step uses up, or 0 when it cannot be made. A step that ends the move uses all
    // the remaining points, so its expected value equals the remaining column.
    int expected;
};

constexpr std::int16_t E = SideBit(Direction::E);
constexpr std::int16_t W = SideBit(Direction::W);

const StepCase kStepCases[] = {
    {"infantry into plains", {.Terrain = 2}, {.Terrain = 2}, {}, kInfantry, 12, 0, 0, 0, 0, 3},
    {"depleted infantry into plains", {.Terrain = 2}, {.Terrain = 2}, {}, kInfantry, 12, 1, 0, 0, 0, 4},
    {"cavalry into forest", {.Terrain = 2}, {.Terrain = 7}, {}, kCavalry, 12, 0, 0, 0, 0, 5},
    {"cavalry along a road into plains", {.Terrain = 2, .Roads = E}, {.Terrain = 2, .Roads = W}, {}, kCavalry, 12, 0, 0, 0, 0, 1},
    {"cavalry along a road into forest", {.Terrain = 2, .Roads = E}, {.Terrain = 7, .Roads = W}, {}, kCavalry, 12, 0, 0, 0, 0, 2},
    {"infantry along a road into plains", {.Terrain = 2, .Roads = E}, {.Terrain = 2, .Roads = W}, {}, kInfantry, 12, 0, 0, 0, 0, 2},
    {"a road on one side only is no road", {.Terrain = 2, .Roads = E}, {.Terrain = 2}, {}, kCavalry, 12, 0, 0, 0, 0, 2},
    {"cavalry into mountains", {.Terrain = 2}, {.Terrain = 4}, {}, kCavalry, 12, 0, 0, 0, 0, 12},
    {"infantry into mountains short of points", {.Terrain = 3}, {.Terrain = 4}, {}, kInfantry, 11, 0, 0, 0, 0, 0},
    {"cavalry between mountains without road", {.Terrain = 4}, {.Terrain = 4}, {}, kCavalry, 12, 0, 0, 0, 0, 0},
    {"cavalry between mountains along a road", {.Terrain = 4, .Roads = E}, {.Terrain = 4, .Roads = W}, {}, kCavalry, 12, 0, 0, 0, 0, 3},
    {"depleted cavalry between mountains pays 6", {.Terrain = 4, .Roads = E}, {.Terrain = 4, .Roads = W}, {}, kCavalry, 12, 1, 0, 0, 0, 6},
    {"infantry between mountains without road", {.Terrain = 4}, {.Terrain = 4}, {}, kInfantry, 12, 0, 0, 0, 0, 0},
    {"infantry between mountains along a road", {.Terrain = 4, .Roads = E}, {.Terrain = 4, .Roads = W}, {}, kInfantry, 12, 0, 0, 0, 0, 6},
    {"depleted infantry between mountains", {.Terrain = 4, .Roads = E}, {.Terrain = 4, .Roads = W}, {}, kInfantry, 12, 1, 0, 0, 0, 8},
    {"infantry into open sea", {.Terrain = 2}, {.Terrain = 0}, {}, kInfantry, 12, 0, 0, 0, 0, 0},
    {"cavalry into coastal water", {.Terrain = 2}, {.Terrain = 1}, {}, kCavalry, 12, 0, 0, 0, 0, 0},
    {"major river without crossing", {.Terrain = 2, .MajorRivers = E}, {.Terrain = 2}, {}, kInfantry, 12, 0, 1, 0, 0, 0},
    {"major river with a fixed crossing", {.Terrain = 2, .MajorRivers = E, .Crossings = E}, {.Terrain = 2}, {}, kInfantry, 12, 0, 0, 0, 0, 4},
    {"major river with a bridge", {.Terrain = 2, .MajorRivers = E}, {.Terrain = 2}, {.Bridges = W}, kInfantry, 12, 0, 1, 0, 0, 4},
    {"a bridge is ignored with icons off", {.Terrain = 2, .MajorRivers = E}, {.Terrain = 2}, {.Bridges = W}, kInfantry, 12, 0, 0, 0, 0, 0},
    {"a bridge on another side does not help", {.Terrain = 2, .MajorRivers = E}, {.Terrain = 2}, {.Bridges = E}, kInfantry, 12, 0, 1, 0, 0, 0},
    {"major river on another side", {.Terrain = 2, .MajorRivers = SideBit(Direction::NE)}, {.Terrain = 2}, {}, kInfantry, 12, 0, 1, 0, 0, 3},
    {"minor river", {.Terrain = 2, .MinorRivers = E}, {.Terrain = 2}, {}, kInfantry, 12, 0, 0, 0, 0, 5},
    {"minor river with a crossing", {.Terrain = 2, .MinorRivers = E, .Crossings = E}, {.Terrain = 2}, {}, kInfantry, 12, 0, 0, 0, 0, 4},
    {"minor river with a bridge", {.Terrain = 2, .MinorRivers = E}, {.Terrain = 2}, {.Bridges = W}, kCavalry, 12, 0, 1, 0, 0, 3},
    {"minor river is tested before major", {.Terrain = 2, .MajorRivers = E, .MinorRivers = E}, {.Terrain = 2}, {}, kInfantry, 12, 0, 0, 0, 0, 5},
    {"depleted minor river", {.Terrain = 2, .MinorRivers = E}, {.Terrain = 2}, {}, kInfantry, 12, 1, 0, 0, 0, 7},
    {"river extra along a road", {.Terrain = 2, .MinorRivers = E, .Roads = E}, {.Terrain = 2, .Roads = W}, {}, kCavalry, 12, 0, 0, 0, 0, 3},
    {"no river extra into impassable terrain", {.Terrain = 2, .MinorRivers = E}, {.Terrain = 0}, {}, kInfantry, 12, 0, 0, 0, 0, 0},
    {"ship at sea", {.Terrain = 0}, {.Terrain = 1}, {}, kShips, 14, 0, 0, 0, 0, 1},
    {"depleted ship at sea", {.Terrain = 0}, {.Terrain = 0}, {}, kShips, 14, 1, 0, 0, 0, 2},
    {"ship ignores rivers at sea", {.Terrain = 0, .MajorRivers = E}, {.Terrain = 0}, {}, kShips, 14, 0, 0, 0, 0, 1},
    {"fleet lands on plains", {.Terrain = 1}, {.Terrain = 2}, {}, kShips, 9, 0, 0, 0, 0, 9},
    {"depleted fleet cannot land", {.Terrain = 1}, {.Terrain = 2}, {}, kShips, 9, 1, 0, 0, 0, 0},
    {"fleet cannot land on hills", {.Terrain = 1}, {.Terrain = 3}, {}, kShips, 9, 0, 1, 0, 0, 0},
    {"fleet enters a port", {.Terrain = 1}, {.Terrain = 3}, {.Docks = 1}, kShips, 9, 0, 1, 0, 0, 9},
    {"docks ignored with icons off", {.Terrain = 1}, {.Terrain = 3}, {.Docks = 1}, kShips, 9, 0, 0, 0, 0, 0},
    {"depleted fleet cannot enter a port", {.Terrain = 1}, {.Terrain = 3}, {.Docks = 1}, kShips, 9, 1, 1, 0, 0, 0},
    {"ship from a port onto plains", {.Terrain = 2}, {.Terrain = 2}, {}, kShips, 9, 0, 1, 0, 0, 0},
    {"ship from a port into another port", {.Terrain = 2}, {.Terrain = 3}, {.Docks = 1}, kShips, 9, 0, 1, 0, 0, 9},
    {"ship up a river on the entry side", {.Terrain = 1}, {.Terrain = 3, .MajorRivers = W}, {}, kShips, 9, 0, 0, 0, 0, 1},
    {"ship up a river on the side SW of entry", {.Terrain = 1}, {.Terrain = 5, .MajorRivers = SideBit(Direction::SW)}, {}, kShips, 9, 0, 0, 0, 0, 1},
    {"ship up a river on the side NW of entry", {.Terrain = 0}, {.Terrain = 2, .MajorRivers = SideBit(Direction::NW)}, {}, kShips, 9, 0, 0, 0, 0, 1},
    {"river on the far sides only", {.Terrain = 1}, {.Terrain = 3, .MajorRivers = (SideBit(Direction::NE)) | E | (SideBit(Direction::SE))}, {}, kShips, 9, 0, 0, 0, 0, 0},
    {"river hex with docks takes the river rule", {.Terrain = 1}, {.Terrain = 3, .MajorRivers = E}, {.Docks = 1}, kShips, 9, 0, 1, 0, 0, 0},
    {"depleted ship up a river", {.Terrain = 1}, {.Terrain = 3, .MajorRivers = W}, {}, kShips, 9, 1, 0, 0, 0, 2},
    {"stop at a Dark Servants army", {.Terrain = 2}, {.Terrain = 2}, {.DarkArmy = 1}, kInfantry, 10, 0, 1, 0, 2, 10},
    {"army of an alliance not selected", {.Terrain = 2}, {.Terrain = 2}, {.DarkArmy = 1}, kInfantry, 10, 0, 1, 0, 5, 3},
    {"stop at a neutral army", {.Terrain = 2}, {.Terrain = 2}, {.NeutralArmy = 3}, kCavalry, 10, 0, 1, 0, 4, 10},
    {"stop at a Free People fort", {.Terrain = 2}, {.Terrain = 2}, {.Alliance = 1, .Defenses = 1}, kInfantry, 10, 0, 1, 1, 0, 10},
    {"fort of an alliance not selected", {.Terrain = 2}, {.Terrain = 2}, {.Alliance = 3, .Defenses = 1}, kInfantry, 10, 0, 1, 3, 0, 3},
    {"forts set does not stop at armies", {.Terrain = 2}, {.Terrain = 2}, {.FreeArmy = 1}, kInfantry, 10, 0, 1, 1, 0, 3},
    {"no fort without defenses", {.Terrain = 2}, {.Terrain = 2}, {.Alliance = 2}, kInfantry, 10, 0, 1, 2, 0, 3},
    {"stop still needs the cost", {.Terrain = 2}, {.Terrain = 7}, {.DarkArmy = 1}, kInfantry, 4, 0, 1, 0, 2, 0},
    {"stop applies after depletion", {.Terrain = 0}, {.Terrain = 0}, {.DarkArmy = 1}, kShips, 5, 1, 1, 0, 2, 5},
    {"exact cost is paid", {.Terrain = 2}, {.Terrain = 2}, {}, kInfantry, 3, 0, 0, 0, 0, 3},
    {"one point short", {.Terrain = 2}, {.Terrain = 2}, {}, kInfantry, 2, 0, 0, 0, 0, 0},
    {"unknown terrain code", {.Terrain = 2}, {.Terrain = 9}, {}, kShips, 9, 0, 0, 0, 0, 0},
};

TEST(MovementModel, StepCosts) {
    for (const StepCase& c : kStepCases) {
        SCOPED_TRACE(c.what);
        MovementOptions o;
        o.UnitType = c.unit;
        o.Depleted = c.depleted;
        o.StopAtForts = c.forts;
        o.StopAtArmies = c.armies;
        EXPECT_EQ(StepCost(c.origin, c.destination, c.hex, o, c.remaining, Direction::E, c.icons), c.expected);
    }
}

TEST(MovementModel, InfantryOnOpenPlainsReachesFourSteps) {
    TestWorld w(kPlains);
    const auto result = ComputeMovement(w.World(0), Unit(kInfantry), 22, 20);
    ASSERT_TRUE(result);
    EXPECT_EQ(result->LastIndex(), 60);
    const auto live = LiveEntries(*result);
    EXPECT_EQ(live.size(), 61u);
    for (const auto& [hex, points] : live) {
        const int d = HexDistance({22, 20}, vh::Hex::FromHexNumber(hex));
        EXPECT_LE(d, 4) << hex;
        EXPECT_EQ(points, 12 - 3 * d) << hex;
    }
    EXPECT_EQ(result->Hexes[0], 2220);
}

TEST(MovementModel, CavalryFollowsARoadTwelveSteps) {
    TestWorld w(kPlains);
    for (int c = 5; c < 30; ++c) w.Road(c, 20, Direction::E);
    const auto result = ComputeMovement(w.World(0), Unit(kCavalry), 5, 20);
    ASSERT_TRUE(result);
    const auto live = LiveEntries(*result);
    for (int k = 1; k <= 12; ++k) {
        ASSERT_TRUE(live.count(HexNumber(5 + k, 20))) << k;
        EXPECT_EQ(live.at(HexNumber(5 + k, 20)), 12 - k) << k;
    }
    EXPECT_FALSE(live.count(HexNumber(18, 20)));
    // Off the road the plains cost 2 again: from (15,20) with 2 points one
    // step north-east, and no further.
    EXPECT_EQ(live.at(HexNumber(16, 19)), 0);
    EXPECT_FALSE(live.count(HexNumber(17, 19)));
}

// A corridor of plains along row 20 from column 20 to 27, sea everywhere else.
TestWorld Corridor() {
    // Infantry cannot enter the sea, so it can only move along the row and the reached columns
    // describe the whole result. The eight plains hexes are more than the five that 12 points can
    // cover, start included.
    TestWorld w(kOpenSea);
    for (int c = 20; c <= 27; ++c) w.At(c, 20).Terrain = kPlains;
    return w;
}

std::vector<int> ReachedColumns(const MovementResult& result) {
    std::vector<int> columns;
    // A hex reached in another row would add its column a second time or out of place, so
    // comparing with the plain column list also catches a step off the corridor.
    for (const auto& [hex, points] : LiveEntries(result)) columns.push_back(HexNumberColumn(hex));
    return columns;
}

TEST(MovementModel, DarkServantsArmyStopsTheUnit) {
    TestWorld w = Corridor();
    w.Hex(22, 20).DarkArmy = 1;
    MovementOptions o = Unit(kInfantry);
    // The value 2 is the Dark Servants bit, matching the DarkArmy set above.
    o.StopAtArmies = 2;
    auto result = ComputeMovement(w.World(1), o, 20, 20);
    ASSERT_TRUE(result);
    EXPECT_EQ(ReachedColumns(*result), (std::vector<int>{20, 21, 22}));
    // Column 21 is entered with 12 - 3 = 9 points left. The step into the army's hex then takes
    // all 9 instead of 3, so the hex itself is reached but nothing beyond it.
    EXPECT_EQ(LiveEntries(*result).at(2220), 0);

    o.StopAtArmies = 1 | 4;  // the other alliances only
    result = ComputeMovement(w.World(1), o, 20, 20);
    ASSERT_TRUE(result);
    EXPECT_EQ(ReachedColumns(*result), (std::vector<int>{20, 21, 22, 23, 24}));

    // With the icons off no stop rule applies, whatever the sets hold.
    o.StopAtArmies = 2;
    result = ComputeMovement(w.World(0), o, 20, 20);
    ASSERT_TRUE(result);
    EXPECT_EQ(ReachedColumns(*result), (std::vector<int>{20, 21, 22, 23, 24}));
}

TEST(MovementModel, IconsOffIgnoresBridgesAndDocks) {
    TestWorld w = Corridor();
    // The river is recorded on the east side of column 21 and the bridge on the west side of
    // column 22. Both name the same hex side, each seen from its own hex, which is how a step east
    // looks them up.
    w.At(21, 20).MajorRivers = E;
    w.Hex(22, 20).Bridges = W;
    auto on = ComputeMovement(w.World(1), Unit(kInfantry), 20, 20);
    auto off = ComputeMovement(w.World(0), Unit(kInfantry), 20, 20);
    ASSERT_TRUE(on && off);
    // 3 into column 21, 3 + 1 across the bridge, 3 more: 1 point left.
    EXPECT_EQ(ReachedColumns(*on), (std::vector<int>{20, 21, 22, 23}));
    // Without the bridge the major river cannot be crossed, so the unit stops in column 21
    // although it still has 9 points.
    EXPECT_EQ(ReachedColumns(*off), (std::vector<int>{20, 21}));

    // A fixed crossing of the map counts either way.
    w.At(21, 20).Crossings = E;
    // The result is recomputed after the map was changed. The crossing costs the same 1 point as
    // the bridge: 3 + 4 + 3 = 10, and the 2 points left do not pay for column 24.
    off = ComputeMovement(w.World(0), Unit(kInfantry), 20, 20);
    ASSERT_TRUE(off);
    EXPECT_EQ(ReachedColumns(*off), (std::vector<int>{20, 21, 22, 23}));

    // A fleet enters a hills port only while the docks count.
    TestWorld sea(kOpenSea);
    sea.At(11, 10).Terrain = kHills;
    sea.Hex(11, 10).Docks = 1;
    on = ComputeMovement(sea.World(1), Unit(kShips), 10, 10);
    off = ComputeMovement(sea.World(0), Unit(kShips), 10, 10);
    ASSERT_TRUE(on && off);
    EXPECT_EQ(LiveEntries(*on).count(1110), 1u);
    // Entering the port uses up whatever the fleet has left, here all 14 points, so the entry is
    // live with 0 points.
    EXPECT_EQ(LiveEntries(*on).at(1110), 0);
    EXPECT_EQ(LiveEntries(*off).count(1110), 0u);
}

TEST(MovementModel, FleetLandsOnPlainsUnlessDepleted) {
    TestWorld w(kOpenSea);
    w.At(11, 10).Terrain = kPlains;
    // Landing on plains depends on the terrain alone, so the outcome has to be the same with the
    // icons on and off.
    for (int icons : {0, 1}) {
        auto result = ComputeMovement(w.World(icons), Unit(kShips), 10, 10);
        ASSERT_TRUE(result);
        auto live = LiveEntries(*result);
        ASSERT_EQ(live.count(1110), 1u) << icons;
        EXPECT_EQ(live.at(1110), 0);
        // A landing costs all remaining points, and depletion raises that cost above what is
        // there: 14 becomes 19. A depleted fleet therefore cannot pay for it at any number of
        // points.
        result = ComputeMovement(w.World(icons), Unit(kShips, 1), 10, 10);
        ASSERT_TRUE(result);
        live = LiveEntries(*result);
        EXPECT_EQ(live.count(1110), 0u) << icons;
        // Depletion raises the cost of steps and leaves the allowance alone, so the start still
        // shows 14.
        EXPECT_EQ(live.at(1010), 14);
        EXPECT_EQ(live.at(1210), 14 - 3 * 2) << "three steps round the plains hex at 2 points a step";
    }
}

TEST(MovementModel, FleetEntersARiverOnlyAcrossTheEntrySides) {
    // Column 11 row 10 is a hills hex with the river on its west side; the
    // fleet comes from the west (entry side W) or from the east (entry side E).
    TestWorld w(kOpenSea);
    w.At(11, 10).Terrain = kHills;
    // A ship may enter a river hex when the river lies on the side it crosses or on one of the two
    // sides next to that. A river on W thus admits entry across W, NW and SW, but not across E,
    // whose neighbours are NE and SE.
    w.At(11, 10).MajorRivers = W;
    auto result = ComputeMovement(w.World(0), Unit(kShips), 10, 10);
    ASSERT_TRUE(result);
    // River entry costs a single point, not the whole remainder as a landing does, so 13 of the 14
    // are left.
    EXPECT_EQ(LiveEntries(*result).at(1110), 13);
    result = ComputeMovement(w.World(0), Unit(kShips), 12, 10);
    ASSERT_TRUE(result);
    // From the east it has to sail round to a side next to the river: NW or SW
    // neighbours are two steps away, then one into the river hex.
    EXPECT_EQ(LiveEntries(*result).at(1110), 14 - 3);
}

TEST(MovementModel, StartChecks) {
    struct Case { const char* what; int terrain, coast, majorRivers, docks, unit, icons; bool starts; };
    // Land units may start anywhere except on terrain 0 and 1. Ships start on those two, on a hex
    // with docks while icons are on, on a hex with any major river, or on plains with a coast. The
    // last row shows that a coast on other land terrain is not enough.
    const Case cases[] = {
        {"infantry at sea", 0, 0, 0, 0, kInfantry, 1, false},
        {"cavalry on coastal water", 1, 0, 0, 0, kCavalry, 1, false},
        {"cavalry on hills", 3, 0, 0, 0, kCavalry, 0, true},
        {"ships at sea", 0, 0, 0, 0, kShips, 0, true},
        {"ships on hills", 3, 0, 0, 0, kShips, 1, false},
        {"ships in a hills port", 3, 0, 0, 1, kShips, 1, true},
        {"docks ignored with icons off", 3, 0, 0, 1, kShips, 0, false},
        {"ships on a major river", 5, 0, 2, 0, kShips, 0, true},
        {"ships on a shore", 2, 3, 0, 0, kShips, 0, true},
        {"ships on inland plains", 2, 0, 0, 0, kShips, 0, false},
        {"ships on a desert coast", 6, 1, 0, 0, kShips, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TestWorld w(kPlains);
        // The whole record is replaced, so fields that are not named return to their initial
        // values. The surrounding hexes stay plains, which does not matter because only the start
        // is judged.
        w.At(5, 5) = MapRecord{.Terrain = static_cast<std::int16_t>(c.terrain),
                               .Coast = static_cast<std::int16_t>(c.coast),
                               .MajorRivers = static_cast<std::int16_t>(c.majorRivers)};
        w.Hex(5, 5).Docks = static_cast<std::int16_t>(c.docks);
        EXPECT_EQ(UnitMayStart(w.World(c.icons), Unit(c.unit), 5, 5), c.starts);
        // ComputeMovement must apply the same start check: it returns no result at all for a
        // refused start, which differs from a result that holds only the start hex.
        EXPECT_EQ(ComputeMovement(w.World(c.icons), Unit(c.unit), 5, 5).has_value(), c.starts);
    }
}

TEST(MovementModel, ARunReachingNothingEndsAtTheStart) {
    TestWorld w(kOpenSea);
    // The infantry may start on the hills, but all the hexes around are sea. A valid start with
    // nowhere to go must give a result with one entry and not an empty optional.
    w.At(10, 10).Terrain = kHills;
    const auto result = ComputeMovement(w.World(0), Unit(kInfantry), 10, 10);
    ASSERT_TRUE(result);
    EXPECT_EQ(result->LastIndex(), 0);
    EXPECT_EQ(result->Hexes, (std::vector<int>{1010}));
}

TEST(MovementModel, FleetOnOpenSeaReachesEveryHexWithinFourteenSteps) {
    TestWorld w(kOpenSea);
    const auto result = ComputeMovement(w.World(1), Unit(kShips), 22, 20);
    ASSERT_TRUE(result);
    const auto live = LiveEntries(*result);
    int within = 0;
    for (int r = 1; r <= kMapRows; ++r) {
        for (int c = 1; c <= kMapColumns; ++c) {
            const int d = HexDistance({22, 20}, {c, r});
            if (d > 14) {
                EXPECT_FALSE(live.count(HexNumber(c, r)));
                continue;
            }
            ++within;
            ASSERT_TRUE(live.count(HexNumber(c, r))) << HexNumberText(c, r);
            EXPECT_EQ(live.at(HexNumber(c, r)), 14 - d);
        }
    }
    EXPECT_EQ(within, 631);
    // More than the 451 entries a fixed list would hold; none is lost.
    EXPECT_EQ(static_cast<int>(live.size()), within);
    EXPECT_GT(result->LastIndex(), 450);
}

TEST(MovementModel, BetterPathsSupersedeEarlierEntries) {
    // The forest east of the start is reached first straight across (7 points
    // left) and then, one pass later, along a road through its NE neighbour
    // (9 left): the older entry becomes 0 and the hex is expanded again.
    TestWorld w(kPlains);
    w.At(11, 10).Terrain = kForest;
    w.Road(10, 10, Direction::NE);
    w.Road(11, 9, Direction::SE);
    const auto result = ComputeMovement(w.World(0), Unit(kCavalry), 10, 10);
    ASSERT_TRUE(result);
    ASSERT_GE(result->LastIndex(), 2);
    EXPECT_EQ(result->Hexes[2], 0) << "the straight step into the forest was superseded";
    EXPECT_EQ(result->RemainingPoints[2], 7) << "a superseded entry keeps its points";
    const auto live = LiveEntries(*result);
    EXPECT_EQ(live.at(1110), 9);
    const auto zeros = std::count(result->Hexes.begin(), result->Hexes.end(), 0);
    EXPECT_EQ(static_cast<std::size_t>(result->LastIndex() + 1), live.size() + static_cast<std::size_t>(zeros));
}

// ---- The list as the rules build it, entry by entry ----

// The expansion done literally: a map record per expanded entry, a step cost
// for every neighbour, and a scan of the list for the first equal entry.
MovementResult LiteralList(const MovementWorld& world, const MovementOptions& o, int c0, int r0) {
    const HexRecord none{};
    MovementOptions stops = o;
    if (world.ShowIcons == 0) stops.StopAtForts = stops.StopAtArmies = 0;
    MovementResult list;
    list.Hexes.push_back(HexNumber(c0, r0));
    list.RemainingPoints.push_back(MovementAllowance(o));
    for (std::size_t i = 0; i < list.Hexes.size(); ++i) {
        if (list.Hexes[i] == 0) continue;
        const int c = HexNumberColumn(list.Hexes[i]), r = HexNumberRow(list.Hexes[i]);
        const int remaining = list.RemainingPoints[i];
        for (const Direction d : kDirections) {
            const auto neighbour = NeighbourHex(d, {c, r});
            if (!neighbour) continue;
            const int n = neighbour->HexNumber();
            const int k = neighbour->RecordNumber() - 1;
            const HexRecord& h = world.ShowIcons != 0 ? world.hexes[k] : none;
            const int cost = StepCost(world.map[RecordNumber(c, r) - 1], world.map[k], h, stops, remaining, d,
                                      world.ShowIcons);
            if (cost == 0) continue;
            const auto found = std::find(list.Hexes.begin(), list.Hexes.end(), n);
            if (found != list.Hexes.end()) {
                const std::size_t at = static_cast<std::size_t>(found - list.Hexes.begin());
                if (list.RemainingPoints[at] >= remaining - cost) continue;
                list.Hexes[at] = 0;
            }
            list.Hexes.push_back(n);
            list.RemainingPoints.push_back(remaining - cost);
        }
    }
    return list;
}

// Whole lists, superseded entries and their order included, on the largest
// runs: every hex reached many times over, or once each.
TEST(MovementModel, ListsAreThoseOfTheLiteralExpansion) {
    TestWorld sea(kOpenSea);
    TestWorld roads(kPlains);
    for (auto& m : roads.map) m.Roads = 63;
    // Plains and forest in stripes with a road along every other row: many
    // hexes are reached first across country and later, better, by road.
    TestWorld mixed(kPlains);
    for (int r = 1; r <= kMapRows; ++r) {
        for (int c = 1; c <= kMapColumns; ++c) {
            if ((c + r) % 3 == 0) mixed.At(c, r).Terrain = kForest;
            if (r % 2 == 0 && c < kMapColumns) mixed.Road(c, r, Direction::E);
        }
    }
    struct Case {
        const char* name;
        const TestWorld& world;
        int unit, forceMarch, depleted;
    } const cases[] = {
        {"fleet on open sea, forced march", sea, kShips, 1, 0},
        {"depleted fleet on open sea", sea, kShips, 0, 1},
        {"cavalry on roads everywhere, forced march", roads, kCavalry, 1, 0},
        {"cavalry on striped country", mixed, kCavalry, 0, 0},
        {"infantry on striped country, forced march", mixed, kInfantry, 1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MovementOptions o = Unit(c.unit, c.depleted);
        o.ForceMarch = c.forceMarch;
        const auto result = ComputeMovement(c.world.World(1), o, 22, 20);
        ASSERT_TRUE(result);
        const MovementResult literal = LiteralList(c.world.World(1), o, 22, 20);
        EXPECT_EQ(result->Hexes, literal.Hexes);
        EXPECT_EQ(result->RemainingPoints, literal.RemainingPoints);
    }
}

// ---- An independent search from the rules, for the property test ----

// The cost of entering a hex of terrain t for unit u, 0 where it cannot go.
int RefTerrainCost(int u, int t) {
    if (t < 0 || t > 7) return 0;
    // For ships this value says only that the terrain code is known. RefStep works out what
    // entering land really costs them.
    if (u == kShips) return 1;
    if (t <= 1) return 0;
    // Both tables are indexed by the terrain code. The entries for 0 and 1 are not used, as water
    // has already returned.
    static const int cavalry[8] = {0, 0, 2, 3, 12, 5, 2, 5};
    static const int infantry[8] = {0, 0, 3, 5, 12, 6, 4, 5};
    return u == kCavalry ? cavalry[t] : infantry[t];
}

// Adding 2 before the integer division by 3 rounds up: a cost of 4 gives 18 / 3 = 6, and 3 gives
// 14 / 3 = 4.
int RefRaise(int cost, bool depleted) { return depleted ? (4 * cost + 2) / 3 : cost; }

bool Bit(int mask, int d) { return ((mask >> d) & 1) != 0; }

// Points left after the step from a hex with `points`, or -1 when impossible.
int RefStep(const MapRecord& a, const MapRecord& b, const HexRecord& bh, const MovementOptions& o, int icons, int d,
            int points) {
    // The same hex side as seen from the destination, so direction 1 becomes 4.
    const int back = (d + 3) % 6;
    const bool dep = o.Depleted == 1;
    const bool aWater = a.Terrain == 0 || a.Terrain == 1;
    const bool road = Bit(a.Roads, d) && Bit(b.Roads, back);
    // A fixed crossing is read from the origin's map record on side d, a bridge from the
    // destination's icon record on the opposite side. Either one is enough.
    const bool crossed = Bit(a.Crossings, d) || (icons != 0 && Bit(bh.Bridges, back));
    const int docks = icons != 0 ? bh.Docks : 0;
    int cost;
    // This has to come before the river extra is added. Otherwise a river on the side would turn
    // the 0 of impassable terrain into a payable cost of 1 or 2.
    if (RefTerrainCost(o.UnitType, b.Terrain) == 0) return -1;
    if (o.UnitType == kShips) {
        const bool land = b.Terrain >= 2;
        const bool river = b.MajorRivers != 0;
        // The order matters: a land hex with a major river follows the river rule alone, so
        // neither plains nor docks let a ship in from a wrong side. The sides beside the entry
        // side are back + 1 and back + 5, taken modulo 6.
        if (!land) cost = 1;
        else if (river) cost = (Bit(b.MajorRivers, back) || Bit(b.MajorRivers, (back + 1) % 6) || Bit(b.MajorRivers, (back + 5) % 6)) ? 1 : 0;
        else if (aWater && b.Terrain == 2) cost = points;
        else cost = docks != 0 ? points : 0;
        // From water, docks take all the points even when the destination is itself a water hex,
        // which the chain above priced at 1.
        if (aWater && docks > 0 && !river) cost = points;
        if (cost == 0) return -1;
        // A cost equal to all the points grows beyond them here, so the final comparison returns
        // -1. That is why a depleted ship can neither land nor enter a port.
        cost = RefRaise(cost, dep);
    } else {
        int extra = 0;
        // The minor river is tested first, so a side that carries both kinds costs 2 without a
        // crossing and is not blocked as a major river would be.
        if (Bit(a.MinorRivers, d)) extra = crossed ? 1 : 2;
        else if (Bit(a.MajorRivers, d)) {
            if (!crossed) return -1;
            extra = 1;
        }
        if (a.Terrain == 4 && b.Terrain == 4) {
            // Between two mountain hexes the road is required, and its cost replaces the usual 12.
            // A depleted cavalry unit gets 3 raised to 4 here, and the common raise at the end
            // makes that 6.
            if (!road) return -1;
            // Cavalry's mountain road cost is raised twice when depleted.
            cost = o.UnitType == kCavalry ? RefRaise(3, dep) : 6;
        } else {
            cost = RefTerrainCost(o.UnitType, b.Terrain);
            // Cavalry pays a quarter on a road and infantry half, both rounded up: a terrain cost
            // of 5 becomes 2 and 3.
            if (road) cost = o.UnitType == kCavalry ? (cost + 3) / 4 : (cost + 1) / 2;
        }
        cost = RefRaise(cost + extra, dep);
    }
    // A stop only increases a cost that can be paid with points to spare. If the cost is above the
    // points it stays so and the step is refused, so an army never makes an unaffordable hex
    // reachable.
    if (icons != 0 && cost < points) {
        // A fort needs defenses as well as an alliance from 1 to 3, which maps to the bits 1, 2
        // and 4. Any other alliance gives no bit and cannot match the set.
        const int fortBit = bh.Defenses != 0 && bh.Alliance >= 1 && bh.Alliance <= 3 ? 1 << (bh.Alliance - 1) : 0;
        const int armyBits = (bh.FreeArmy != 0 ? 1 : 0) | (bh.DarkArmy != 0 ? 2 : 0) | (bh.NeutralArmy != 0 ? 4 : 0);
        if ((o.StopAtForts & fortBit) != 0 || (o.StopAtArmies & armyBits) != 0) cost = points;
    }
    // Arriving with exactly 0 points is a valid step, so an impossible one needs a different
    // value, -1. StepCost can use 0 for that because it returns the cost and not the remainder.
    return cost > points ? -1 : points - cost;
}

bool RefMayStart(const MapRecord& m, const HexRecord& h, const MovementOptions& o, int icons) {
    const bool water = m.Terrain == 0 || m.Terrain == 1;
    // Land units are judged by terrain alone; docks, rivers and coast count only for ships.
    if (o.UnitType != kShips) return !water;
    return water || (icons != 0 && h.Docks != 0) || m.MajorRivers != 0 || (m.Terrain == 2 && m.Coast > 0);
}

// The most points left with which each hex can be reached (-1: not reached),
// by relaxing every hex until nothing changes.
std::vector<int> RefBestPoints(const TestWorld& w, const MovementOptions& o, int icons, int c0, int r0) {
    std::vector<int> best(kHexCount + 1, -1);
    int allowance = (o.UnitType == kShips ? 14 : 12) + (o.ForceMarch != 0 ? 2 : 0);
    if (o.Evasive == 1) allowance /= 2;
    best[RecordNumber(c0, r0)] = allowance;
    const HexRecord empty{};
    for (bool changed = true; changed;) {
        changed = false;
        for (int k = 1; k <= kHexCount; ++k) {
            if (best[k] < 0) continue;
            const int c = RecordColumn(k), r = RecordRow(k);
            for (const Direction d : kDirections) {
                const auto n = NeighbourHex(d, {c, r});
                if (!n) continue;
                const int nk = n->RecordNumber();
                const int left = RefStep(w.map[k - 1], w.map[nk - 1], icons != 0 ? w.hexes[nk - 1] : empty, o, icons,
                                         DirectionIndex(d), best[k]);
                if (left > best[nk]) {
                    best[nk] = left;
                    changed = true;
                }
            }
        }
    }
    return best;
}

TEST(MovementModel, AgreesWithAnIndependentSearchOnRandomMaps) {
    std::mt19937 rng(20260923);
    auto chance = [&](int percent) { return static_cast<int>(rng() % 100) < percent; };
    auto pick = [&](int n) { return static_cast<int>(rng() % static_cast<unsigned>(n)); };
    int runs = 0, reachedMany = 0;
    for (int trial = 0; trial < 400; ++trial) {
        // A small island world in the map's corner: a 9 x 9 patch of random
        // terrain and features, open sea around it.
        TestWorld w(kOpenSea);
        const int c1 = 1 + pick(4), r1 = 1 + pick(4);
        const int seaShare = pick(50);
        for (int c = c1; c < c1 + 9; ++c) {
            for (int r = r1; r < r1 + 9; ++r) {
                MapRecord& m = w.At(c, r);
                m.Terrain = static_cast<std::int16_t>(chance(seaShare) ? pick(2) : 2 + pick(6));
                if (chance(30)) m.Coast = static_cast<std::int16_t>(1 + pick(63));
                if (chance(20)) m.MajorRivers = static_cast<std::int16_t>(1 << pick(6));
                if (chance(20)) m.MinorRivers = static_cast<std::int16_t>(1 << pick(6));
                if (chance(15)) m.Crossings = static_cast<std::int16_t>(pick(64));
                for (const Direction d : kDirections) {
                    if (chance(25) && NeighbourHex(d, {c, r})) w.Road(c, r, d);
                }
                if (chance(5)) m.Roads ^= static_cast<std::int16_t>(1 << pick(6));  // a road end without its pair
                HexRecord& h = w.Hex(c, r);
                if (chance(15)) h.Bridges = static_cast<std::int16_t>(pick(64));
                if (chance(15)) h.Docks = 1;
                if (chance(15)) h.Defenses = static_cast<std::int16_t>(1 + pick(3));
                h.Alliance = static_cast<std::int16_t>(pick(4));
                if (chance(10)) h.FreeArmy = 1;
                if (chance(10)) h.DarkArmy = 1;
                if (chance(10)) h.NeutralArmy = 1;
            }
        }
        MovementOptions o;
        o.UnitType = pick(3);
        o.ForceMarch = o.UnitType == kShips ? 0 : pick(2);
        o.Evasive = pick(2);
        o.Depleted = pick(2);
        o.StopAtForts = pick(8);
        o.StopAtArmies = pick(8);
        const int icons = pick(2);
        const int c0 = c1 + pick(9), r0 = r1 + pick(9);
        SCOPED_TRACE(::testing::Message() << "trial " << trial << " unit " << o.UnitType << " fm " << o.ForceMarch
                                        << " ev " << o.Evasive << " dep " << o.Depleted << " forts " << o.StopAtForts
                                        << " armies " << o.StopAtArmies << " icons " << icons << " start "
                                        << HexNumberText(c0, r0));

        const HexRecord& startHex = w.Hex(c0, r0);
        const bool starts = RefMayStart(w.At(c0, r0), startHex, o, icons);
        MovementOptions asked = o;
        if (icons == 0) asked.StopAtForts = asked.StopAtArmies = 0;
        const auto result = ComputeMovement(w.World(icons), o, c0, r0);
        ASSERT_EQ(result.has_value(), starts);
        if (!starts) continue;
        ++runs;
        const std::vector<int> best = RefBestPoints(w, asked, icons, c0, r0);
        const auto live = LiveEntries(*result);
        int expectedCount = 0;
        for (int k = 1; k <= kHexCount; ++k) {
            const int hex = HexNumber(RecordColumn(k), RecordRow(k));
            if (best[k] < 0) {
                EXPECT_EQ(live.count(hex), 0u) << HexNumberText(RecordColumn(k), RecordRow(k));
                continue;
            }
            ++expectedCount;
            ASSERT_EQ(live.count(hex), 1u) << HexNumberText(RecordColumn(k), RecordRow(k));
            EXPECT_EQ(live.at(hex), best[k]) << HexNumberText(RecordColumn(k), RecordRow(k));
        }
        EXPECT_EQ(static_cast<int>(live.size()), expectedCount);
        EXPECT_EQ(result->Hexes[0], HexNumber(c0, r0));
        const MovementResult literal = LiteralList(w.World(icons), o, c0, r0);
        EXPECT_EQ(result->Hexes, literal.Hexes);
        EXPECT_EQ(result->RemainingPoints, literal.RemainingPoints);
        if (expectedCount > 10) ++reachedMany;
    }
    // The random worlds must exercise the search, not just the start checks.
    EXPECT_GT(runs, 150);
    EXPECT_GT(reachedMany, 60);
}

}  // namespace
}  // namespace vh
