// The Help menu, the title box, the program banner and the shortcut card.
#pragma once

#include "map_utility/map_state.h"

namespace vh {

void HelpMenu(MapState& s);
void ShowTitleBox(MapState& s);
void ShowProgramBanner(MapState& s);
void ShowShortcutKeys(MapState& s);

}  // namespace vh
