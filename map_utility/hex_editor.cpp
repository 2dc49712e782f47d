#include "map_utility/hex_editor.h"
// Placeholder until the hex editor lands.
namespace vh {
void EditHex(MapState&, int, int, int& changed) { changed = 0; }
void EditPopulationCenter(MapState&, std::string_view, int& save) { save = 0; }
}  // namespace vh
