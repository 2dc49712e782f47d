// Entry fields: digits, text with a default, the name box and the hex-number box.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "map_utility/map_state.h"

namespace vh {

// Inverts the cell at the text position (an xor block), showing or hiding the cursor.
void ToggleCursor(RunContext& s);
// Fields type at the text position, in the panels' (inverted) glyphs.
// Digits typed at the text position; "" on Escape.
std::string NumberField(RunContext& s, int minLen, int maxLen);
// Text typed at the text position, or `defaultText` (trailing blanks removed).
std::string TextField(RunContext& s, int minLen, int maxLen, std::string_view defaultText);
std::string NameEntryBox(RunContext& s, const Rect& box, std::string_view name);
// A hex of the map (column 1..44, row 1..39), or nothing when cancelled.
std::optional<Hex> HexNumberEntry(MapState& s, int textCol, int textRow);

}  // namespace vh
