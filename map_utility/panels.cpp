#include "map_utility/panels.h"
// Placeholder until the panels land.
namespace vh {
void CellBoxPixels(int, int, int, int, int&, int&, int&, int&) {}
int ImageWords(int, int, int, int) { return 0; }
void DrawPanel(MapState&, int, int, int, int) {}
void HighlightCells(MapState&, int, int, int, int) {}
void MenuTitle(MapState&, int, int, int, std::string_view) {}
int PopupMenu(MapState&, int, int, int, std::span<const std::string>, std::string_view) { return 0; }
Panel::Panel(MapState& s, int x1, int, int y1, int) : s_(s), x1_(x1), y1_(y1) {}
Panel::~Panel() {}
void Panel::Close() {}
}  // namespace vh
