// The Hex menu: go to a hex, show or edit one, find a place by name.
#pragma once

#include <optional>

#include <array>
#include <string_view>

#include "hex_texts/hex_texts.h"
#include "map_utility/hex_info.h"
#include "map_utility/map_state.h"
#include "records/record_layouts.h"

namespace vh {

// The window to show next, or nothing to keep the window.
std::optional<MapWindow> HexMenu(MapState& s);

// The record number of the first hex of the current game whose name begins
// with `text`, ignoring the case of A-Z, or 0. A stored name that begins with
// a blank never matches.
int LocateName(const MapState& s, std::string_view text);

}  // namespace vh
