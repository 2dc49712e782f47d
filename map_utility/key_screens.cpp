#include "map_utility/key_screens.h"

#include "map_view/key_screens.h"
#include "map_utility/panels.h"

namespace vh {

namespace {

// A panel over the saved rectangle, the key screen drawn on it, a wait for a
// fresh key or click, the pixels back.
void showKeyScreen(RunContext& s, MapKeyScreen key) {
    Panel panel(s, KeyScreenPanel(key));
    DrawKeyScreenContents(s.screen, key, s.glyphs.InvertedGlyphTable, s.TerrainTiles);
    s.input.WaitRelease();
    s.input.WaitKeyOrClick();
}

}  // namespace

void ShowIconKey(RunContext& s) { showKeyScreen(s, MapKeyScreen::Icons); }

void ShowPopCentreKey(RunContext& s) { showKeyScreen(s, MapKeyScreen::PopCentres); }

void ShowTerrainKey(RunContext& s) { showKeyScreen(s, MapKeyScreen::Terrain); }

}  // namespace vh
