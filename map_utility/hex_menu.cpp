#include "map_utility/hex_menu.h"

#include <algorithm>
#include <string>

#include "map_utility/entry_fields.h"
#include "map_utility/hex_editor.h"
#include "map_view/map_drawing.h"
#include "map_utility/panels.h"
#include "records/hex_grid.h"
#include "records/record_file.h"

namespace vh {

namespace {

enum HexMenuChoice { kGoTo = 1, kInfoOn = 2, kEditHex = 3, kLocate = 4 };

const std::string kHexMenuItems[] = {"Go To...", "Info On...", "Edit Hex...", "Locate..."};

void showNoMatch(RunContext& s) {
    Panel panel(s, {256, 223, 392, 240});
    s.screen.WriteTextAt(15, 34, "No match found.", s.glyphs.InvertedGlyphTable);
    s.input.Beep();
    s.input.WaitKeyOrClick();
    panel.Close();
}

}  // namespace

int LocateName(const MapState& s, std::string_view text) {
    if (text.empty() || text.size() > kNameSize) return 0;
    // Whole records only; anything past the map's last hex is not a hex.
    const World world = World::ReadGame(s.dir, s.GameFileName());
    for (int k = 1; k <= world.HexRecordsRead(); ++k) {
        if (NameBeginsWith(world.HexRecordOf(Hex::FromRecordNumber(k)).Name, text)) return k;
    }
    return 0;
}

std::optional<MapWindow> HexMenu(MapState& s) {
    const int choice = PopupMenu(s, 8, 20, 2, kHexMenuItems, "");
    if (choice == 0) return std::nullopt;

    if (choice == kLocate) {
        const std::string text = NameEntryBox(s, {208, 223, 432, 240}, "");
        if (text.empty() || text.front() == ' ') return std::nullopt;
        const int k = LocateName(s, text);
        if (k == 0) {
            showNoMatch(s);
            return std::nullopt;
        }
        return MapWindow::CentreOn(Hex::FromRecordNumber(k));
    }

    const std::optional<Hex> hex = HexNumberEntry(s, 8, 2);
    if (!hex) return std::nullopt;
    const auto [column, row] = *hex;

    switch (choice) {
        case kGoTo: return MapWindow::CentreOn({column, row});
        case kInfoOn: {
            ShowHexInfo(s, column, row, HexInfoMode::Show);
            break;
        }
        case kEditHex: {
            const HexEdit edit = EditHex(s, column, row);
            // Only the edited hex (and a neighbour sharing a changed bridge)
            // is redrawn; the window stays as it is. A hex just outside the window
            // still has its changed bridge drawn in a neighbour inside it.
            if (edit.written && (s.Window.Contains({column, row}) || edit.changedBridgeSides != 0)) {
                RedrawEditedHex(s.screen, EditedWorld(s, {column, row}, edit), s.Window, {column, row},
                                edit.changedBridgeSides);
            }
            break;
        }
        default: break;
    }
    return std::nullopt;
}

}  // namespace vh
