// The vh-notes command: lists the notes and marks of a game's hexes, shows
// one hex's, and writes, changes or clears it. Exit status 0 done, 1 nothing
// (no notes, or nothing to change), 2 trouble; the listing goes to `out`,
// every message to `err`.
#pragma once

#include <iosfwd>
#include <string>

#include "records/hex_facts.h"

namespace vh {

int RunNotesCommand(int argc, const char* const* argv, std::ostream& out, std::ostream& err);

// One line of the listing: the hex, the place in it (20 characters, "-" for
// none), the turn, "shared" or "private", the marks ("-" for none), the text
// in quotes, and whose map it came from when it is not the player's:
//   1406  Merrowford            turn 11  shared   flag,star  "dark army seen moving north"
std::string NoteLine(const HexNote& note, std::string_view place);

}  // namespace vh
