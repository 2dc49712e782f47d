// The route of several turns, checked against a search of its own: turn by
// turn over the movement model's one-turn reach sets, on small maps that
// show one rule each and on the bundled world.
#include "movement/route.h"

#include <gtest/gtest.h>

#include <array>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "records/hex_grid.h"
#include "records/record_layouts.h"
#include "records/world.h"
#include "support/game_dir.h"
#include "support/movement_fixture.h"

namespace vh {
namespace {

using testing::Options;

struct Map {
    explicit Map(int terrain) : map(kHexCount), hexes(kHexCount) {
        for (auto& m : map) m.Terrain = static_cast<std::int16_t>(terrain);
    }
    MapRecord& At(int c, int r) { return map[static_cast<std::size_t>(RecordNumber(c, r) - 1)]; }
    HexRecord& Hex(int c, int r) { return hexes[static_cast<std::size_t>(RecordNumber(c, r) - 1)]; }
    MovementWorld World(int showIcons) const {
        return testing::RunRecords(map, hexes, showIcons);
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

int Index(int hex) { return RecordNumber(HexNumberColumn(hex), HexNumberRow(hex)) - 1; }

// Turn by turn: the hexes first reached in turn t are those in the reach set
// of some hex first reached in turn t - 1 (the start in turn 0) that were not
// reached before; with them, the most points left on arriving there in turn t.
struct Reference {
    std::array<int, kHexCount> turns;   // 0 the start, -1 never reached
    std::array<int, kHexCount> points;  // points left at the end of the last turn
};

std::optional<Reference> SearchTurnByTurn(const MovementWorld& world, const MovementOptions& options, int from) {
    if (!ComputeMovement(world, options, HexNumberColumn(from), HexNumberRow(from))) return std::nullopt;
    Reference ref;
    ref.turns.fill(-1);
    ref.points.fill(-1);
    ref.turns[static_cast<std::size_t>(Index(from))] = 0;
    std::vector<int> layer{from};
    for (int turn = 1; !layer.empty(); ++turn) {
        std::map<int, int> reached;  // hex number -> most points left
        for (const int hex : layer) {
            const auto run = ComputeMovement(world, options, HexNumberColumn(hex), HexNumberRow(hex));
            if (!run) continue;  // a hex the unit may end a turn in but not start one from
            for (std::size_t i = 0; i < run->Hexes.size(); ++i) {
                const int h = run->Hexes[i];
                if (h == 0 || ref.turns[static_cast<std::size_t>(Index(h))] >= 0) continue;
                auto [it, added] = reached.emplace(h, run->RemainingPoints[i]);
                if (!added) it->second = std::max(it->second, run->RemainingPoints[i]);
            }
        }
        layer.clear();
        for (const auto& [h, left] : reached) {
            ref.turns[static_cast<std::size_t>(Index(h))] = turn;
            ref.points[static_cast<std::size_t>(Index(h))] = left;
            layer.push_back(h);
        }
    }
    return ref;
}

// Each leg starts where the one before ended, with the full allowance, from a
// hex where the model lets the unit start; it is a chain of the model's steps
// between neighbours, and ends with the points it says.
void ExpectLegalLegs(const MovementWorld& world, const MovementOptions& options, const Route& route, int from, int to) {
    ASSERT_FALSE(route.Legs.empty());
    EXPECT_EQ(route.Legs.front().From(), from);
    EXPECT_EQ(route.Legs.back().To(), to);
    MovementOptions o = options;
    if (world.ShowIcons == 0) o.StopAtForts = o.StopAtArmies = 0;
    const HexRecord none{};
    for (std::size_t l = 0; l < route.Legs.size(); ++l) {
        const RouteLeg& leg = route.Legs[l];
        SCOPED_TRACE(::testing::Message() << "turn " << leg.Turn);
        EXPECT_EQ(leg.Turn, static_cast<int>(l) + 1);
        if (l > 0) {
            EXPECT_EQ(leg.From(), route.Legs[l - 1].To());
        }
        ASSERT_GE(leg.Hexes.size(), 2u);
        EXPECT_TRUE(UnitMayStart(world, o, HexNumberColumn(leg.From()), HexNumberRow(leg.From())));
        int remaining = MovementAllowance(o);
        for (std::size_t i = 0; i + 1 < leg.Hexes.size(); ++i) {
            const int a = leg.Hexes[i], b = leg.Hexes[i + 1];
            std::optional<Direction> direction;
            for (const Direction d : kDirections) {
                if (NeighbourHex(d, Hex::FromHexNumber(a)) == Hex::FromHexNumber(b)) direction = d;
            }
            ASSERT_TRUE(direction) << a << " and " << b << " are not neighbours";
            const HexRecord& bh = world.ShowIcons != 0 ? world.hexes[static_cast<std::size_t>(Index(b))] : none;
            const int cost = StepCost(world.map[static_cast<std::size_t>(Index(a))],
                                      world.map[static_cast<std::size_t>(Index(b))], bh, o, remaining, *direction,
                                      world.ShowIcons);
            ASSERT_GT(cost, 0) << "no step from " << a << " to " << b << " with " << remaining;
            remaining -= cost;
        }
        EXPECT_EQ(remaining, leg.PointsLeft);
    }
}

// The route to every hex of the map against the turn-by-turn search.
void ExpectRoutesAgree(const MovementWorld& world, const MovementOptions& options, int from) {
    const auto ref = SearchTurnByTurn(world, options, from);
    ASSERT_TRUE(ref);
    int found = 0;
    for (int k = 1; k <= kHexCount; ++k) {
        const int to = HexNumber(RecordColumn(k), RecordRow(k));
        SCOPED_TRACE(::testing::Message() << "to " << to);
        const Route route = ComputeRoute(world, options, from, to);
        const int turns = ref->turns[static_cast<std::size_t>(k - 1)];
        if (turns < 0) {
            EXPECT_EQ(route.Outcome, RouteOutcome::NotReached);
            continue;
        }
        ASSERT_EQ(route.Outcome, RouteOutcome::Found);
        ++found;
        ASSERT_EQ(route.Turns(), turns);
        if (turns == 0) continue;
        EXPECT_EQ(route.Legs.back().PointsLeft, ref->points[static_cast<std::size_t>(k - 1)]);
        ExpectLegalLegs(world, options, route, from, to);
        if (::testing::Test::HasFailure()) return;
    }
    EXPECT_GT(found, 1);
}

// Coastal water in columns 1-5, plains elsewhere; a major river along row 20
// from the coast to column 25, on the sides towards its neighbours on the row.
Map CoastAndRiver() {
    Map m(kPlains);
    for (int r = 1; r <= kMapRows; ++r) {
        for (int c = 1; c <= 5; ++c) m.At(c, r).Terrain = kCoastalWater;
        m.At(6, r).Coast = 1;
    }
    for (int c = 6; c <= 25; ++c) {
        m.At(c, 20).MajorRivers = static_cast<std::int16_t>((SideBit(Direction::W)) | (c < 25 ? SideBit(Direction::E) : 0));
    }
    return m;
}

// Plains with mountains in columns 20 to 20 + thickness - 1, every row.
Map MountainWall(int thickness) {
    Map m(kPlains);
    for (int r = 1; r <= kMapRows; ++r) {
        for (int c = 20; c < 20 + thickness; ++c) m.At(c, r).Terrain = kMountains;
    }
    return m;
}

// Plains with a Dark Servants fort in every hex of column 20.
Map FortWall() {
    Map m(kPlains);
    for (int r = 1; r <= kMapRows; ++r) {
        m.Hex(20, r).Alliance = kDarkServants;
        m.Hex(20, r).Defenses = 1;
    }
    return m;
}

// Open sea with an island of plains of radius 1 around 1010.
Map Island() {
    Map m(kOpenSea);
    m.At(10, 10).Terrain = kPlains;
    for (const Direction d : kDirections) {
        const Hex n = *NeighbourHex(d, {10, 10});
        m.At(n.column, n.row).Terrain = kPlains;
    }
    return m;
}

// Open sea split by a strip of plains down column 20, a coast or not.
Map Isthmus(int coast) {
    Map m(kOpenSea);
    for (int r = 1; r <= kMapRows; ++r) {
        m.At(20, r).Terrain = kPlains;
        m.At(20, r).Coast = static_cast<std::int16_t>(coast);
    }
    return m;
}

struct Leg {
    int from, to, pointsLeft;
};

struct FixtureCase {
    const char* what;
    Map (*make)();
    int icons;
    MovementOptions options;
    int from, to;
    RouteOutcome outcome;
    std::vector<Leg> legs;  // checked where given
};

const FixtureCase kFixtureCases[] = {
    // 29 rows down the coast: 14 steps a turn, in the column first in record order.
    {"a fleet along the coast", CoastAndRiver, 0, Options(kShips), 301, 530, RouteOutcome::Found,
     {{301, 115, 0}, {115, 529, 0}, {529, 530, 13}}},
    {"a fleet up the river", CoastAndRiver, 0, Options(kShips), 310, 2520, RouteOutcome::Found,
     {{310, 920, 0}, {920, 2320, 0}, {2320, 2520, 12}}},
    {"a depleted fleet up the river, 2 points a step", CoastAndRiver, 0, Options(kShips, 0, 0, 1), 310, 2520,
     RouteOutcome::Found, {{310, 417, 0}, {417, 920, 0}, {920, 1620, 0}, {1620, 2320, 0}, {2320, 2520, 10}}},
    {"a fleet lands on the shore and ends its turn", CoastAndRiver, 0, Options(kShips), 510, 610,
     RouteOutcome::Found, {{510, 610, 0}}},
    {"a fleet does not go inland off the river", CoastAndRiver, 0, Options(kShips), 510, 710,
     RouteOutcome::NotReached, {}},
    // A fleet lands on the strip and ends its turn there; it may start the
    // next one from a coastal plains hex only.
    {"a fleet over a coastal strip", [] { return Isthmus(1); }, 0, Options(kShips), 1510, 2510, RouteOutcome::Found,
     {{1510, 2010, 0}, {2010, 2510, 9}}},
    {"a fleet stranded on a strip without coast", [] { return Isthmus(0); }, 0, Options(kShips), 1510, 2510,
     RouteOutcome::NotReached, {}},
    {"infantry into a mountain wall and out", [] { return MountainWall(1); }, 0, Options(kInfantry), 1910, 2110,
     RouteOutcome::Found, {{1910, 2010, 0}, {2010, 2110, 9}}},
    {"infantry stopped by two mountains without a road", [] { return MountainWall(2); }, 0, Options(kInfantry),
     1910, 2210, RouteOutcome::NotReached, {}},
    {"infantry over two mountains along a road",
     [] {
         Map m = MountainWall(2);
         m.Road(20, 10, Direction::E);
         return m;
     },
     0, Options(kInfantry), 1910, 2210, RouteOutcome::Found, {{1910, 2010, 0}, {2010, 2210, 3}}},
    {"cavalry through the forts in one turn without stops", FortWall, 1, Options(kCavalry), 1810, 2310,
     RouteOutcome::Found, {{1810, 2310, 2}}},
    {"stop at dark forts: the wall takes a turn", FortWall, 1, Options(kCavalry, 0, 0, 0, 2), 1810, 2310,
     RouteOutcome::Found, {{1810, 2010, 0}, {2010, 2310, 6}}},
    {"with the icons off no fort stops the unit", FortWall, 0, Options(kCavalry, 0, 0, 0, 2), 1810, 2310,
     RouteOutcome::Found, {{1810, 2310, 2}}},
    {"stop at free forts does not stop at dark ones", FortWall, 1, Options(kCavalry, 0, 0, 0, 1), 1810, 2310,
     RouteOutcome::Found, {{1810, 2310, 2}}},
    {"no way off the island", Island, 0, Options(kInfantry), 1010, 3030, RouteOutcome::NotReached, {}},
    {"infantry may not start at sea", Island, 0, Options(kInfantry), 2020, 1010, RouteOutcome::StartRefused, {}},
    {"the start is the target", Island, 0, Options(kCavalry), 1010, 1010, RouteOutcome::Found, {}},
};

TEST(Route, SmallMapsShowEachRule) {
    for (const FixtureCase& c : kFixtureCases) {
        SCOPED_TRACE(c.what);
        const Map m = c.make();
        const MovementWorld world = m.World(c.icons);
        const Route route = ComputeRoute(world, c.options, c.from, c.to);
        ASSERT_EQ(route.Outcome, c.outcome);
        if (!c.legs.empty()) {
            ASSERT_EQ(route.Turns(), static_cast<int>(c.legs.size()));
            for (std::size_t i = 0; i < c.legs.size(); ++i) {
                EXPECT_EQ(route.Legs[i].From(), c.legs[i].from) << i;
                EXPECT_EQ(route.Legs[i].To(), c.legs[i].to) << i;
                EXPECT_EQ(route.Legs[i].PointsLeft, c.legs[i].pointsLeft) << i;
            }
        }
        if (c.outcome == RouteOutcome::StartRefused) continue;
        ExpectRoutesAgree(world, c.options, c.from);
    }
}

TEST(Route, AFleetUpTheRiverKeepsToIt) {
    const Map m = CoastAndRiver();
    const Route route = ComputeRoute(m.World(0), Options(kShips), 310, 2520);
    ASSERT_EQ(route.Outcome, RouteOutcome::Found);
    for (const RouteLeg& leg : route.Legs) {
        for (const int hex : leg.Hexes) {
            if (HexNumberColumn(hex) > 5) {
                EXPECT_EQ(HexNumberRow(hex), 20) << hex;
            }
        }
    }
}

// Of two routes of as many turns and points, the one through the hex first in
// record order: around a single mountain both ways cost the same.
TEST(Route, TiesGoToTheHexFirstInRecordOrder) {
    Map m(kPlains);
    m.At(21, 10).Terrain = kMountains;
    const Route route = ComputeRoute(m.World(0), Options(kInfantry), 2010, 2210);
    ASSERT_EQ(route.Turns(), 1);
    const std::vector<int>& hexes = route.Legs[0].Hexes;
    ASSERT_EQ(hexes.size(), 4u);
    EXPECT_EQ(route.Legs[0].PointsLeft, 3);
    // Row 9 comes before row 11.
    EXPECT_EQ(HexNumberRow(hexes[1]), 9);
    EXPECT_EQ(HexNumberRow(hexes[2]), 9);
}

struct WorldCase {
    const char* what;
    int icons;
    MovementOptions options;
    int from;
};

const WorldCase kWorldCases[] = {
    {"cavalry from the north-west", 0, Options(kCavalry), 505},
    {"infantry in the middle", 0, Options(kInfantry), 2012},
    {"depleted infantry, force march, from the south-east", 0, Options(kInfantry, 1, 0, 1), 4130},
    {"evasive cavalry stopping at every fort and army", 1, Options(kCavalry, 0, 1, 0, 7, 7), 2012},
    {"ships from the north-west corner", 1, Options(kShips), 101},
    {"depleted ships stopping at dark armies", 1, Options(kShips, 0, 0, 1, 0, 2), 101},
};

TEST(Route, AgreesWithTheTurnByTurnSearchOnTheBundledWorld) {
    const testing::BundledRecords records;
    for (const WorldCase& c : kWorldCases) {
        SCOPED_TRACE(c.what);
        ExpectRoutesAgree(records.Run(c.icons), c.options, c.from);
    }
}

}  // namespace
}  // namespace vh
