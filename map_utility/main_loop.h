// The main event loop and the menu bar.
#pragma once

#include <optional>
#include <string>

#include "map_utility/map_state.h"

namespace vh {

// Entered once from start-up; leaves only through ExitProgram.
[[noreturn]] void MainLoop(MapState& s);
void DrawMenuBar(RunContext& s);
void HighlightMenuTitle(RunContext& s, int menuId);
int MenuHit(int y, int x);
int MenuIdFromIndex(int index);
// DrawMapWindow, DrawMapLabels and, with icons on, DrawMapIcons: the whole
// window as the program draws it.
void DrawMap(Surface& g, const World& world, const MapWindow& window, bool icons);
// DrawMap of the current game's files at the stored origin.
void RedrawMap(MapState& s);
// The hex of the window shown at the pixel (x, y): inside the map area and
// the window as drawn, and under no open panel.
std::optional<Hex> HexUnderPointer(const MapState& s, int y, int x);
// "Game 12, circa 2950" (or "Set-up Data, circa 2950"), and " — 0607" with
// the hex under the pointer: what the window's title shows after its name
// (with the F12 hint at the end on a first run).
std::string PointerCaption(const MapState& s, int y, int x);
void ShowPointerInCaption(MapState& s, int y, int x);

}  // namespace vh
