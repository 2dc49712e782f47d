// The hex information panel: what the current game knows about one hex, shown
// with the texts of hex_texts/.
#pragma once

#include <optional>
#include <string>

#include "hex_texts/hex_texts.h"
#include "map_utility/map_state.h"

namespace vh {

enum class HexInfoMode { Show, Edit };
// Show puts the panel up until a key or click and answers nothing; Edit runs
// the population-centre editor inside it on the hex record as the game file
// holds it now, and answers the edited record when it is to be saved.
std::optional<HexRecord> ShowHexInfo(MapState& s, int column, int row, HexInfoMode mode);
// The name of nation 1..25 of the current scenario; empty otherwise.
std::string NationName(const PlayerView& view, int nation);

}  // namespace vh
