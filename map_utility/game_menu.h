// The Game menu: new, load and erase games, set-up data and quit.
#pragma once

#include "map_utility/map_state.h"

namespace vh {

// Each answers whether the current game changed.
bool GameMenu(MapState& s);
bool NewGame(MapState& s);
bool LoadGame(MapState& s);
void EraseGame(MapState& s);
bool SelectSetupData(MapState& s);

// Reads keys until Y or N (either case) and answers whether it was Y; the
// mouse is not looked at. Every yes/no question of the program is answered so.
bool AskYesNo(RunContext& s);

// When the current game file is not there, a panel in the look of the Game
// menu's failure panels: "Game file <name> is missing." / "Load or create a
// game.".
void ReportMissingGameFile(MapState& s);

}  // namespace vh
