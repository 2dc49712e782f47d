#include "map_utility/hex_info.h"

#include "map_utility/hex_editor.h"
#include "map_utility/panels.h"
#include "records/file_names.h"
#include "records/hex_grid.h"
#include "records/record_file.h"
#include "world/nation_names.h"

namespace vh {

namespace {

void writeAt(MapState& s, int row, int column, std::string_view text) {
    s.screen.SetTextPosition(row, column);
    s.screen.WriteText(text);
}

// The hex's map record into MapRec and its hex record into HexRec, each file
// opened and closed again. A file that cannot be read leaves an empty record,
// so the panel shows nothing rather than another hex's data.
void readHexRecords(MapState& s, int column, int row) {
    const Hex hex{column, row};
    const World world = World::Read(s.dir, s.GameFileName());
    s.MapRec = world.MapRecordOf(hex);
    s.HexRec = world.GameFileFound() ? world.HexRecordOf(hex) : HexRecord{};
}

}  // namespace

std::string NationName(const MapState& s, int nation) {
    if (nation < 1 || nation > 25) return {};
    return std::string(NationNameOf(s.Game.GetScenario().code, nation));
}

bool ShowHexInfo(MapState& s, int column, int row, HexInfoMode mode) {
    SelectGlyphs(s.screen, s.glyphs.InvertedGlyphTable);
    if (!OnMap(column, row)) return false;
    readHexRecords(s, column, row);
    const HexRecord& h = s.HexRec;

    const bool edit = mode == HexInfoMode::Edit;
    const HexInfoTexts texts = DescribeHexInfo(s.MapRec, h, column, row, NationName(s, h.Nation), edit);
    const bool big = texts.big;
    const int top = edit ? kEditPanelTopRow : big ? 12 : 15;
    const int y1 = 16 * top - 17;
    const int y2 = y1 + (big ? 129 : 33);
    const int x1 = big ? 88 : 216;
    const int x2 = big ? 552 : 416;
    Panel panel(s, {x1, y1, x2, y2});

    if (big) {
        writeAt(s, top, 18, texts.hex);
        writeAt(s, top, 46, texts.terrain);
        for (std::size_t i = 0; i < std::size(kValueLabels); ++i) {
            const LabelAt& l = kValueLabels[i];
            writeAt(s, top + l.value.rowOffset, l.column, texts.values[i]);
        }
    } else {
        const int v = (23 - static_cast<int>(texts.terrain.size())) / 2;
        writeAt(s, top, v + 33, texts.hex);
        writeAt(s, top + 1, v + 29, texts.terrain);
    }

    bool save = false;
    if (edit) {
        save = EditPopulationCenter(s, texts.hex);
    } else {
        s.input.WaitKeyOrClick();
    }
    panel.Close();
    return save;
}

}  // namespace vh
