#include "map_utility/game_menu.h"
// Placeholder until the Game menu lands.
namespace vh {
void GameMenu(MapState&, int& changed) { changed = 0; }
void NewGame(MapState&, int& changed) { changed = 0; }
void LoadGame(MapState&, int& changed) { changed = 0; }
void EraseGame(MapState&) {}
void SelectSetupData(MapState&, int& changed) { changed = 0; }
}  // namespace vh
