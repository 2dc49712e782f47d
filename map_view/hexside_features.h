// What a hex carries on its six sides: rivers along them, roads from the
// centre toward them, crossings and bridges across them. Each procedure draws
// one hex whose top corner is (x, y) from its map record (and its hex record
// for the bridges).
#pragma once

#include <string>

#include "records/record_layouts.h"
#include "surface/surface.h"

namespace vh {

// Which sides a hex draws its rivers and marks on. In a full window redraw a
// hex draws its NE, E and SE sides only (its neighbours draw the others),
// unless it lies in the window's first column or its first or last row; a
// hex redrawn alone draws all six.
enum class SideRule { WindowPass, AllSides };

void DrawRivers(Surface& g, const MapRecord& map, int x, int y, SideRule rule);
void DrawRoads(Surface& g, const MapRecord& map, int x, int y);
void DrawSideMarks(Surface& g, const MapRecord& map, const HexRecord& hex, int x, int y, SideRule rule);

// A number as the program writes it into turtle strings: a leading blank for
// 0 or more, a minus sign otherwise, never a plus.
std::string TurtleNumber(int value);

}  // namespace vh
