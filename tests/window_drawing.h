// The map window drawn from the files of a program state's directory, as the
// program draws it, for the tests that look at whole windows.
#pragma once

#include "map_utility/map_state.h"
#include "map_view/map_drawing.h"
#include "map_view/map_icons.h"

namespace vh {

// The drawing of the window at a stored origin from the files of the state's
// directory, as the program does it; the origin is stored, so that the state's
// Window is the window drawn.
inline void DrawWindowAt(MapState& s, int left, int top) {
    s.Window = MapWindow(left, top);
    DrawMapWindow(s.screen, ReadWorld(s), s.Window);
}
inline void DrawIconsAt(MapState& s, int left, int top) {
    DrawMapIcons(s.screen, ReadWorld(s), MapWindow(left, top));
}
inline void DrawLabelsAt(MapState& s, int left, int top) { DrawMapLabels(s.screen, MapWindow(left, top)); }
inline void RedrawHexAt(MapState& s, int column, int row, int left, int top) {
    RedrawHex(s.screen, World::ReadHex(s.dir, s.GameFileName(), {column, row}), MapWindow(left, top), {column, row});
}

}  // namespace vh
