// Map icons: population centres, fortifications, docks, marks and armies.
#pragma once

#include "map_utility/map_state.h"

namespace vh {

// Icon (x, y) top-left, copy mode. Icon numbers 0..31.
void DrawIcon(MapState& s, int x, int y, int iconNumber);
// (x, y) is a hex's top corner.
void PlaceIcon(MapState& s, int x, int y, int iconNumber);
void DrawHexIcons(MapState& s, int column, int row, int x, int y);
void DrawMapIcons(MapState& s, int leftColumn, int topRow);

}  // namespace vh
