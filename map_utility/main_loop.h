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
// DrawMapWindow, DrawMapLabels and, with icons on, DrawMapIcons.
void RedrawMap(MapState& s);

}  // namespace vh
