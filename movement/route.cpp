#include "movement/route.h"

#include <algorithm>
#include <array>
#include <vector>

#include "records/hex_grid.h"

namespace vh {

namespace {

// Where a unit can be, as the best of all ways of getting there: the turn it
// is in (1 the first, 0 never reached) and the points left in that turn.
// Fewer turns are better whatever the points, then more points. One label per
// hex is enough: more points never make a step dearer than what they add
// (what a step leaves grows with what the unit had, or stays 0 for a step that
// takes all that is left), and ending a turn anywhere gives the full allowance
// in the next one, which nothing later in the same turn beats.
struct Label {
    int turn = 0;
    int points = 0;
};

bool better(int turn, int points, const Label& than) {
    return than.turn == 0 || turn < than.turn || (turn == than.turn && points > than.points);
}

struct Search {
    const MovementWorld& world;
    const MovementOptions& options;  // the stop sets already cleared with the icons off
    int allowance;
    std::array<Label, kHexCount> labels{};

    // The model's step from record index `from` in `direction` into `to`.
    int stepCost(int from, int to, Direction direction, int remaining) const {
        return StepCost(world.map[static_cast<std::size_t>(from)], world.map[static_cast<std::size_t>(to)],
                        MovementHexRecord(world, to), options, remaining, direction, world.ShowIcons);
    }

    bool mayStart(int index) const {
        return UnitMayStart(world, options, index % kMapColumns + 1, index / kMapColumns + 1);
    }
};

int recordIndex(int hex) { return Hex::FromHexNumber(hex).RecordNumber() - 1; }
int hexOf(int index) { return HexNumber(index % kMapColumns + 1, index / kMapColumns + 1); }

// The neighbour of record index `index` in `direction`, -1 off the map.
int neighbour(int index, Direction direction) {
    const auto n = NeighbourHex(direction, Hex::FromRecordNumber(index + 1));
    return n ? n->RecordNumber() - 1 : -1;
}

// Labels every hex in order of its label, best first, until the target's is
// final; false when the target is never reached. Within a turn the hexes are
// taken by points, most first; a hex from which the unit may start a turn
// also offers the steps of the next turn with the full allowance.
bool labelHexes(Search& search, int start, int target) {
    const int allowance = search.allowance;
    std::vector<std::vector<int>> thisTurn(static_cast<std::size_t>(allowance) + 1);
    std::vector<std::vector<int>> nextTurn(static_cast<std::size_t>(allowance) + 1);
    std::array<bool, kHexCount> done{};
    search.labels[static_cast<std::size_t>(start)] = {1, allowance};
    thisTurn[static_cast<std::size_t>(allowance)].push_back(start);

    const auto offer = [&search](int index, int turn, int points, std::vector<std::vector<int>>& buckets) {
        Label& label = search.labels[static_cast<std::size_t>(index)];
        if (!better(turn, points, label)) return;
        label = {turn, points};
        buckets[static_cast<std::size_t>(points)].push_back(index);
    };

    for (int turn = 1;; ++turn) {
        for (int points = allowance; points >= 0; --points) {
            // Steps only ever go to fewer points, never into this bucket.
            std::vector<int>& bucket = thisTurn[static_cast<std::size_t>(points)];
            for (std::size_t i = 0; i < bucket.size(); ++i) {
                const int k = bucket[i];
                const Label& label = search.labels[static_cast<std::size_t>(k)];
                if (done[static_cast<std::size_t>(k)] || label.turn != turn || label.points != points) continue;
                done[static_cast<std::size_t>(k)] = true;
                if (k == target) return true;
                const bool rests = search.mayStart(k);
                for (const Direction d : kDirections) {
                    const int n = neighbour(k, d);
                    if (n < 0 || done[static_cast<std::size_t>(n)]) continue;
                    if (points > 0) {
                        if (const int cost = search.stepCost(k, n, d, points); cost > 0) {
                            offer(n, turn, points - cost, thisTurn);
                        }
                    }
                    if (rests) {
                        if (const int cost = search.stepCost(k, n, d, allowance); cost > 0) {
                            offer(n, turn + 1, allowance - cost, nextTurn);
                        }
                    }
                }
            }
            bucket.clear();
        }
        // Nothing offered for the next turn: the unit gets no farther.
        if (std::all_of(nextTurn.begin(), nextTurn.end(), [](const auto& b) { return b.empty(); })) return false;
        std::swap(thisTurn, nextTurn);
    }
}

// One hex of the route, and whether the step into it is the first of a new
// turn (the turn before ended in the hex before it).
struct Passage {
    int index;
    bool newTurn;
};

// From the target back to the start: at each hex the neighbour, first in
// record order, whose label leads to this one by one step in the same turn, or
// by the first step of the next turn from a hex where the unit may start.
std::vector<Passage> traceBack(const Search& search, int start, int target) {
    std::vector<Passage> back{{target, false}};
    int k = target;
    while (k != start) {
        const Label here = search.labels[static_cast<std::size_t>(k)];
        int from = -1;
        bool newTurn = false;
        for (const Direction d : kDirections) {
            const int n = neighbour(k, d);
            if (n < 0 || (from >= 0 && n > from)) continue;
            const Label there = search.labels[static_cast<std::size_t>(n)];
            const Direction toHere = OppositeDirection(d);
            if (there.turn == here.turn && there.points > here.points &&
                search.stepCost(n, k, toHere, there.points) == there.points - here.points) {
                from = n;
                newTurn = false;
            } else if (there.turn == here.turn - 1 && there.turn > 0 && search.mayStart(n) &&
                       search.stepCost(n, k, toHere, search.allowance) == search.allowance - here.points) {
                from = n;
                newTurn = true;
            }
        }
        // Every label but the start's was offered by a neighbour as above.
        if (from < 0) return {};
        back.back().newTurn = newTurn;
        back.push_back({from, false});
        k = from;
    }
    std::reverse(back.begin(), back.end());
    return back;
}

}  // namespace

Route ComputeRoute(const MovementWorld& world, const MovementOptions& options, int fromHex, int toHex) {
    Route route;
    const int fromColumn = HexNumberColumn(fromHex), fromRow = HexNumberRow(fromHex);
    if (!UnitMayStart(world, options, fromColumn, fromRow)) {
        route.Outcome = RouteOutcome::StartRefused;
        return route;
    }
    if (!OnMap(HexNumberColumn(toHex), HexNumberRow(toHex))) {
        route.Outcome = RouteOutcome::NotReached;
        return route;
    }
    MovementOptions runOptions = options;
    // As in the model, the stop rules count only with the icons on.
    if (world.ShowIcons == 0) runOptions.StopAtForts = runOptions.StopAtArmies = 0;
    Search search{world, runOptions, MovementAllowance(runOptions)};
    const int start = recordIndex(fromHex);
    const int target = recordIndex(toHex);
    if (!labelHexes(search, start, target)) {
        route.Outcome = RouteOutcome::NotReached;
        return route;
    }
    const std::vector<Passage> passages = traceBack(search, start, target);
    if (passages.empty()) {
        route.Outcome = RouteOutcome::NotReached;
        return route;
    }
    route.Outcome = RouteOutcome::Found;
    for (std::size_t i = 0; i + 1 < passages.size(); ++i) {
        if (i == 0 || passages[i + 1].newTurn) {
            RouteLeg leg;
            leg.Turn = static_cast<int>(route.Legs.size()) + 1;
            leg.Hexes.push_back(hexOf(passages[i].index));
            route.Legs.push_back(std::move(leg));
        }
        RouteLeg& leg = route.Legs.back();
        const int next = passages[i + 1].index;
        leg.Hexes.push_back(hexOf(next));
        leg.PointsLeft = search.labels[static_cast<std::size_t>(next)].points;
    }
    return route;
}

}  // namespace vh
