#include "map_utility/help_screens.h"
// Placeholder until the help screens land.
namespace vh {
void HelpMenu(MapState&) {}
void ShowTitleBox(MapState&) {}
void ShowProgramBanner(MapState&) {}
void ShowShortcutKeys(MapState&) {}
}  // namespace vh
