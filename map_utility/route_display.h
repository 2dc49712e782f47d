// F7: the route of several turns on the map. Asks the start and the target
// in hex-number boxes and the unit's options in the movement model's
// dialogs, then shows the route over the window until another key or click;
// the window can be scrolled along it meanwhile.
#pragma once

#include "map_utility/map_state.h"
#include "map_view/map_window.h"
#include "movement/route.h"
#include "surface/surface.h"

namespace vh {

void RunRouteDisplay(MapState& s);

// Inverts the route's hexes that lie in the window, as the movement model's
// result is shown, and puts each turn's number in the window's digits on the
// hex where that turn ends; a second identical call restores the screen.
void ToggleRouteMarks(Surface& g, const MapWindow& window, const Route& route);

}  // namespace vh
