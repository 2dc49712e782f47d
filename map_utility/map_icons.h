// Map icons: population centres, fortifications, docks, marks and armies.
#pragma once

#include <array>

#include "map_utility/map_state.h"
#include "records/record_layouts.h"

namespace vh {

// Icon (x, y) top-left, copy mode. Icon numbers 0..31; any other draws nothing.
void DrawIcon(MapState& s, int x, int y, int iconNumber);
// (x, y) is a hex's top corner.
void PlaceIcon(MapState& s, int x, int y, int iconNumber);
void DrawHexIcons(MapState& s, int column, int row, int x, int y);
void DrawMapIcons(MapState& s, int leftColumn, int topRow);

// The icons of one hex record in drawing order, each -1 when its field draws
// nothing. A field whose value would give an icon of another group, or a
// number outside 0..31, draws nothing.
std::array<int, 8> IconsOfHex(const HexRecord& h);
// Places the icons of a record already read at the hex with top corner (x, y).
void PlaceHexRecordIcons(MapState& s, const HexRecord& h, int x, int y);

}  // namespace vh
