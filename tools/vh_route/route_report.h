// A unit's route for the whole-map tools: the route over a game's records
// with the icons' setting deciding as in the program, told as lines of text
// or as JSON, and drawn on an atlas picture.
#pragma once

#include <optional>
#include <string>

#include "movement/route.h"
#include "records/world.h"
#include "surface/surface.h"
#include "vh_atlas/atlas.h"
#include "vh_page/reach.h"

namespace vh {

// A finished route and what it was asked for: the options as the run took
// them (the stop sets cleared with the icons off).
struct RouteReport {
    int fromHex = 0;
    int toHex = 0;
    MovementOptions options;
    int showIcons = 0;
    Route route;
};

// "HEX" given as four digits of a hex on the map; nothing, with the reason
// (naming `what`, "target hex") in `error`, otherwise.
std::optional<int> ParseHexArgument(std::string_view text, std::string_view what, std::string& error);

// The route from the request's start hex to `toHex` over the world.
RouteReport ComputeRouteReport(const World& world, int showIcons, const ReachRequest& request, int toHex);

// Why there is no route ("the unit cannot start in hex 1010", "2020 is never
// reached"); empty when there is one.
std::string RouteProblem(const RouteReport& report);

// One line a turn, "Turn 1: 1010 to 1214, 2 points left", and the summary
// line, "Cavalry from 1010, supplied: 2020 in 3 turns, 2 points left"; with
// no route, the reason in place of both.
std::string RouteText(const RouteReport& report);

// {"from": 1010, "to": 2020, "turns": 3, "legs": [{"turn": 1, "from": 1010,
// "to": 1214, "hexes": [1010, ..., 1214], "points_left": 2}, ...]}; with no
// route "turns" is null, "legs" empty and "reason" tells why.
std::string RouteJson(const RouteReport& report);

// Inverts the inside of every hex of the route, as the map window shows the
// movement model's result, and writes each turn's number in the window's
// digits on the hex where that turn ends.
void ShadeRoute(Surface& g, const AtlasLayout& layout, const Route& route);

}  // namespace vh
