// The Game menu: new, load and erase games, set-up data and quit.
#pragma once

#include "map_utility/map_state.h"

namespace vh {

// changed := nonzero when the current game changed.
void GameMenu(MapState& s, int& changed);
void NewGame(MapState& s, int& changed);
void LoadGame(MapState& s, int& changed);
void EraseGame(MapState& s);
void SelectSetupData(MapState& s, int& changed);

// When the current game file is not there, a panel in the look of the Game
// menu's failure panels: "Game file <name> is missing." / "Load or create a
// game.".
void ReportMissingGameFile(MapState& s);

}  // namespace vh
