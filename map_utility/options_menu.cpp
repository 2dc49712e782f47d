#include "map_utility/options_menu.h"
// Placeholder until the Options menu lands.
namespace vh {
void OptionsMenu(MapState&) {}
}  // namespace vh
