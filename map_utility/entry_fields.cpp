#include "map_utility/entry_fields.h"
// Placeholder until the entry fields land.
namespace vh {
void ToggleCursor(MapState&) {}
std::string NumberField(MapState&, int, int) { return {}; }
std::string TextField(MapState&, int, int, std::string_view d) { return std::string(d); }
std::string NameEntryBox(MapState&, int, int, int, int, std::string_view n) { return std::string(n); }
void HexNumberEntry(MapState&, int, int, int& c, int& r) { c = 0; r = 0; }
}  // namespace vh
