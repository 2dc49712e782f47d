// The signs of the players' notes and marks on the map: a small block of
// 7 x 7 pixels for each mark of a hex, and one for the text of a note, in the
// four free corners of the hex between its icons (upper left, upper right,
// lower left, lower right). The signs are the program's own art; a mark
// whose name is not known gets a plain square.
#pragma once

#include <span>
#include <string_view>

#include "map_view/map_window.h"
#include "records/hex_facts.h"
#include "surface/image_block.h"
#include "surface/surface.h"

namespace vh {

inline constexpr int kNoteSignSize = 7;

// The sign of a mark by its stored name; a plain square for a name that is
// not one of kHexMarks.
const ImageBlock& MarkSign(std::string_view name);
// The sign of a note's text.
const ImageBlock& NoteTextSign();

// The signs of one note at the hex with top corner (x, y): its marks in
// their order, then the text's sign when the text is not empty, as many as
// the four corners hold (a text beside four marks has no corner left).
void PlaceNoteSigns(Surface& g, int x, int y, const HexNote& note);
// The same for every note of a hex of `area` (notes in any order).
void DrawAreaNoteSigns(Surface& g, const HexArea& area, std::span<const HexNote> notes);

}  // namespace vh
