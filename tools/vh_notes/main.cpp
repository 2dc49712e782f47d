// vh-notes GAMEFILE [HEX]: lists and edits the notes and marks on the hexes of
// a game.
#include <iostream>

#include "vh_notes/notes_command.h"

int main(int argc, char** argv) { return vh::RunNotesCommand(argc, argv, std::cout, std::cerr); }
