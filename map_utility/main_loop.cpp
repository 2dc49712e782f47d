#include "map_utility/main_loop.h"
// Placeholder until the main loop lands.
namespace vh {
void MainLoop(MapState& s) { for (;;) s.input.WaitKeystroke(); }
void DrawMenuBar(MapState&) {}
void HighlightMenuTitle(MapState&, int) {}
int MenuHit(int, int) { return 0; }
int MenuIdFromIndex(int) { return 0; }
void RedrawMap(MapState&) {}
}  // namespace vh
