// The game's turn in the map window: F8 begins the next one, Shift+click and
// Shift+drag mark hexes as seen this turn, and the window's title says the
// turn and how old the facts of the hex under the pointer are.
#pragma once

#include <optional>

#include "map_utility/map_state.h"
#include "records/hex_grid.h"

namespace vh {

// F8: a panel asks "Game file 2950.012: turn 14." / "Begin turn 15? (Press
// Y or N)."; on Y, under the directory's write lock, the game file is kept
// as a version labelled "turn 14" and the game's turn becomes 15. Set-up data
// has no turns: the bell, and nothing else.
void BeginNextTurn(MapState& s);

// Shift+click (`from` and `to` the same hex) and Shift+drag: every group of
// every hex of the rectangle from `from` to `to` is stamped with the game's
// turn by the player, and nothing else is written; one step for F6. The hexes
// show inverted until the next key or click.
void MarkSeen(MapState& s, Hex from, Hex to);

// The turn of the oldest stamped group of `hex` in the shown game; nothing
// when none of its groups was ever stamped.
std::optional<int> HexAsOf(const MapState& s, Hex hex);

}  // namespace vh
