// The main event loop and the menu bar.
#pragma once

#include "map_utility/map_state.h"

namespace vh {

// Entered once from start-up; leaves only through ExitProgram.
[[noreturn]] void MainLoop(MapState& s);
void DrawMenuBar(MapState& s);
void HighlightMenuTitle(MapState& s, int menuId);
int MenuHit(int y, int x);
int MenuIdFromIndex(int index);
// DrawMapWindow, DrawMapLabels and, with icons on, DrawMapIcons: the whole
// window as the program draws it.
void DrawMap(Surface& g, const World& world, const MapWindow& window, bool icons);
// DrawMap of the current game's files at the stored origin.
void RedrawMap(MapState& s);
// The hex under the pixel (x, y) of the map window. Points above the first
// row's top edges give the row above the window, points right of an odd
// row's last hex the column right of it; the caller checks the map's bounds.
Hex MapClickToHex(const MapState& s, Point at);

}  // namespace vh
