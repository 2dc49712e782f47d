// The Hex menu and the hex information panel.
#pragma once

#include <string>

#include "map_utility/map_state.h"

namespace vh {

// The window origin to show next, or 0 and 0 to keep the window.
void HexMenu(MapState& s, int& newLeft, int& newTop);
// editMode 0 shows the panel until a key or click; nonzero runs the editor
// inside it and returns its save answer there.
void ShowHexInfo(MapState& s, int column, int row, int& editMode);
// The name of nation 1..25 of the current scenario; empty otherwise.
std::string NationName(const MapState& s, int nation);

}  // namespace vh
