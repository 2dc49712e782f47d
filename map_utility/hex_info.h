// The hex information panel: what the current game knows about one hex, shown
// with the texts of hex_texts/.
#pragma once

#include <string>

#include "hex_texts/hex_texts.h"
#include "map_utility/map_state.h"

namespace vh {

enum class HexInfoMode { Show, Edit };
// Show puts the panel up until a key or click and answers false; Edit runs
// the population-centre editor inside it and answers whether to save.
bool ShowHexInfo(MapState& s, int column, int row, HexInfoMode mode);
// The name of nation 1..25 of the current scenario; empty otherwise.
std::string NationName(const MapState& s, int nation);

}  // namespace vh
