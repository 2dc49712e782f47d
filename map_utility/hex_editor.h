// The hex editor: armies, population centre and bridges of one hex.
#pragma once

#include <string_view>

#include "map_utility/map_state.h"

namespace vh {

// changed := -1 when the editor wrote the hex's record.
void EditHex(MapState& s, int column, int row, int& changed);
// As above; changedBridgeSides := the sides whose bridge the edit changed.
void EditHex(MapState& s, int column, int row, int& changed, int& changedBridgeSides);
void EditPopulationCenter(MapState& s, std::string_view title, int& save);

}  // namespace vh
