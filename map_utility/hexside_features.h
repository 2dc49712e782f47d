// What a hex carries on its six sides: rivers along them, roads from the
// centre toward them, crossings and bridges across them. Each procedure draws
// one hex whose top corner is (x, y), from the record buffers the caller has
// just filled (MapRec, and HexRec for the bridges).
#pragma once

#include <string>

#include "map_utility/map_state.h"

namespace vh {

// Which sides a hex draws its rivers and marks on. In a full window redraw a
// hex draws its NE, E and SE sides only (its neighbours draw the others),
// unless it lies in window column 1 or window row 1 or 11; a hex redrawn alone
// draws all six.
enum class SideRule { WindowPass, AllSides };

void DrawRivers(MapState& s, int x, int y, int column, int row, SideRule rule);
void DrawRoads(MapState& s, int x, int y);
void DrawSideMarks(MapState& s, int x, int y, int column, int row, SideRule rule);

// A number as the program writes it into turtle strings: a leading blank for
// 0 or more, a minus sign otherwise, never a plus.
std::string TurtleNumber(int value);

}  // namespace vh
