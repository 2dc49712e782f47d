// The players' notes and marks in the map window: F9 writes, changes or
// clears the note of a hex, and the N key shows or hides the signs of the
// notes on the map (off at start, so that the map looks as it always has
// until the player asks for them).
#pragma once

#include <optional>
#include <string>

#include "map_utility/map_state.h"
#include "records/hex_facts.h"
#include "surface/keystroke.h"

namespace vh {

// F9: asks the hex (typed, or a click on it), then shows its note in a panel
// over the map with a menu: Text (typed in the panel's glyphs), Marks (up to
// four), Shared or private, Clear Note, Save & Exit. Escape leaves without a
// change. Saved under the directory's write lock as one step that F6 takes
// back; when another program changed the hex's note meanwhile, nothing is
// written and the panel says so.
void EditHexNote(MapState& s);

// The key that shows or hides the note signs: N, in either case, which the
// main loop otherwise passes over.
bool IsNoteSignsKey(const Keystroke& key);
void ToggleNoteSigns(MapState& s);

// While the signs are shown: draws the signs of the notes of the window's
// hexes over the map as it is now (a full redraw of the window calls this).
void DrawNoteSigns(MapState& s);
// While the signs are shown, after the map may have changed under them:
// redraws the hexes whose signs are no longer right and draws the signs
// again when anything changed, or always with `mapRedrawn`.
void RefreshNoteSigns(MapState& s, bool mapRedrawn);

// A note's text as the panel shows it in the program's glyphs: printable
// ASCII as it is, every other character as "?", cut to `cells`, the last
// cell ">" when it was longer.
std::string NoteTextShown(const std::string& text, std::size_t cells);

}  // namespace vh
