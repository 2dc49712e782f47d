// The Help menu, the title box, the program banner and the shortcut card.
#pragma once

#include "map_utility/map_state.h"

namespace vh {

void HelpMenu(MapState& s);
void ShowTitleBox(RunContext& s, const GameId& game);
void ShowProgramBanner(RunContext& s);
void ShowShortcutKeys(RunContext& s);

}  // namespace vh
