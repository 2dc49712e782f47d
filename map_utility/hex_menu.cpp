#include "map_utility/hex_menu.h"
// Placeholder until the Hex menu lands.
namespace vh {
void HexMenu(MapState&, int& l, int& t) { l = 0; t = 0; }
void ShowHexInfo(MapState&, int, int, int& e) { e = 0; }
std::string NationName(const MapState&, int) { return {}; }
}  // namespace vh
