// The hex editor: armies, population centre and bridges of one hex.
#pragma once

#include <optional>
#include <string_view>
#include <vector>

#include "map_utility/map_state.h"

namespace vh {

// What an edit of one hex did: whether the editor wrote the hex's record,
// the sides (bits 0..5) whose bridge it changed, and the records it wrote
// (the hex's, and with a bridge its neighbours'), as the game file holds them.
struct HexEdit {
    bool written = false;
    int changedBridgeSides = 0;
    std::vector<HexWrite> records;
};

HexEdit EditHex(MapState& s, int column, int row);
// What the redraw after an edit of `hex` draws: the map's records of the hex
// and of its neighbours across the changed bridge sides, read now, with the
// hex records the edit wrote (any other read now from the game file).
World EditedWorld(const MapState& s, Hex hex, const HexEdit& edit);
// The population centre of `record` as the player leaves it on "Save and
// Exit"; nothing when the menu is left otherwise.
std::optional<HexRecord> EditPopulationCenter(MapState& s, std::string_view title, HexRecord record);

}  // namespace vh
