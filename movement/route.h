// The route: how many turns an army or fleet needs to reach a hex, and where
// it stops each night. Each turn is a one-turn move of the movement model
// from where the last one ended, with the full allowance again.
#pragma once

#include <vector>

#include "movement/movement_model.h"

namespace vh {

// One turn of a route: every hex the unit passes, in order, from where the
// turn starts to where it ends, and the points left there.
struct RouteLeg {
    int Turn = 0;
    std::vector<int> Hexes;
    int PointsLeft = 0;
    int From() const { return Hexes.front(); }
    int To() const { return Hexes.back(); }
};

enum class RouteOutcome {
    Found,
    StartRefused,  // the unit may not start in the start hex (the model's start checks)
    NotReached,    // no number of turns gets the unit to the target
};

struct Route {
    RouteOutcome Outcome = RouteOutcome::NotReached;
    // No legs when the target is the start hex.
    std::vector<RouteLeg> Legs;
    int Turns() const { return static_cast<int>(Legs.size()); }
};

// The route from `fromHex` to `toHex` (hex numbers): the fewest turns; among
// those, the most points left at the end of the last turn; among those, at
// every hex the one that comes from the neighbour first in record order
// (tracing back from the target), so that the route is the same wherever it
// is computed. A turn may end anywhere the model reaches, and a stop rule, a
// landing or a port ends it where the model says; the unit must be able to
// start the next turn from there as the model's start checks say. Hexes off
// the map are never reached.
Route ComputeRoute(const MovementWorld& world, const MovementOptions& options, int fromHex, int toHex);

}  // namespace vh
