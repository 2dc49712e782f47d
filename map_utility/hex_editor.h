// The hex editor: armies, population centre and bridges of one hex.
#pragma once

#include <string_view>

#include "map_utility/map_state.h"

namespace vh {

// What an edit of one hex did: whether the editor wrote the hex's record,
// and the sides (bits 0..5) whose bridge it changed.
struct HexEdit {
    bool written = false;
    int changedBridgeSides = 0;
};

HexEdit EditHex(MapState& s, int column, int row);
// Answers true on "Save and Exit", false when the menu is left otherwise.
bool EditPopulationCenter(MapState& s, std::string_view title);

}  // namespace vh
