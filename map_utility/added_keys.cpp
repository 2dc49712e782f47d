#include "map_utility/added_keys.h"

#include <algorithm>
#include <cstdint>
#include <string>

#include "map_utility/panels.h"

namespace vh {

namespace {

constexpr AddedKey kAddedKeys[] = {
    {"F6", "Undo Last Change"},
    {"F7", "Route Over Turns"},
    {"F8", "Begin Next Turn"},
    {"F9", "Note on a Hex"},
    {"F11", "Full Screen"},
    {"F12", "Added Keys"},
    {"Print Screen", "Save the Screen"},
    {"Ctrl+P", "Save the Screen"},
    {"Wheel", "Scroll the Map"},
    {"Shift+Wheel", "Scroll Sideways"},
    {"Click a Hex", "Hex Number in Box"},
    {"Shift+Click", "Mark Hex Seen"},
    {"Shift+Drag", "Mark Hexes Seen"},
    {"N", "Note Signs On/Off"},
};

// The panel's cells: the heading on the top row, a rule under it, a blank
// row, then one row a key; keys from column 24, their actions from 38.
constexpr int kLeftColumn = 22, kRightColumn = 59;
constexpr int kTopRow = 9;
constexpr int kKeyColumn = 24, kActionColumn = 38;
constexpr std::string_view kHeading = "Added Keys";

}  // namespace

std::span<const AddedKey> AddedKeys() { return kAddedKeys; }

void ShowAddedKeys(MapState& s) {
    s.AddedKeysHint = false;
    const int bottomRow = kTopRow + 1 + static_cast<int>(std::size(kAddedKeys));
    const Rect box = CellBoxPixels(kLeftColumn, kRightColumn, kTopRow, bottomRow);
    Panel panel(s, box);
    DrawPanelDivider(s, box);
    const std::uint8_t* const glyphs = s.glyphs.InvertedGlyphTable;
    s.screen.WriteTextAt(kTopRow, (kLeftColumn + kRightColumn + 1 - static_cast<int>(kHeading.size())) / 2, kHeading,
                         glyphs);
    int row = kTopRow + 2;
    for (const AddedKey& k : kAddedKeys) {
        s.screen.WriteTextAt(row, kKeyColumn, k.key, glyphs);
        s.screen.WriteTextAt(row, kActionColumn, k.action, glyphs);
        ++row;
    }
    s.input.WaitRelease();
    s.input.WaitKeyOrClick();
    panel.Close();
}

void ShowSnapshotFailed(RunContext& s, const std::string& file) {
    // It may open in any wait, in the middle of a field or a menu: what they
    // draw with next is theirs again afterwards (the panel selects its glyphs).
    const GlyphTableScope keep(s.screen, s.screen.GlyphTable());
    ShowTwoLinePanel(s, 25, "Snapshot " + file + " could not", "be written. Nothing was saved.");
}

}  // namespace vh
