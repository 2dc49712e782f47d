#include "map_utility/hex_info.h"

#include "map_utility/hex_editor.h"
#include "map_utility/panels.h"
#include "records/file_names.h"
#include "records/hex_grid.h"
#include "records/record_file.h"
#include "world/nation_names.h"

namespace vh {

namespace {

struct HexRecords {
    MapRecord map;
    HexRecord hex;
};

// The hex's map record and its hex record, each file opened and closed
// again. A file that cannot be read gives an empty record, so the panel
// shows nothing rather than another hex's data.
HexRecords readHexRecords(const MapState& s, int column, int row) {
    const Hex hex{column, row};
    const World world = World::Read(s.dir, s.GameFileName());
    return {world.MapRecordOf(hex), world.GameFileFound() ? world.HexRecordOf(hex) : HexRecord{}};
}

}  // namespace

std::string NationName(const PlayerView& view, int nation) {
    if (nation < 1 || nation > 25) return {};
    return std::string(NationNameOf(view.Game.GetScenario().code, nation));
}

std::optional<HexRecord> ShowHexInfo(MapState& s, int column, int row, HexInfoMode mode) {
    SelectGlyphs(s.screen, s.glyphs.InvertedGlyphTable);
    if (!OnMap(column, row)) return std::nullopt;
    const HexRecords records = readHexRecords(s, column, row);
    const HexRecord& h = records.hex;

    const bool edit = mode == HexInfoMode::Edit;
    const HexInfoTexts texts = DescribeHexInfo(records.map, h, column, row, NationName(s, h.Nation), edit);
    const bool big = texts.big;
    const int top = edit ? kEditPanelTopRow : big ? 12 : 15;
    const int y1 = 16 * top - 17;
    const int y2 = y1 + (big ? 129 : 33);
    const int x1 = big ? 88 : 216;
    const int x2 = big ? 552 : 416;
    Panel panel(s, {x1, y1, x2, y2});
    const std::uint8_t* const glyphs = s.glyphs.InvertedGlyphTable;

    if (big) {
        s.screen.WriteTextAt(top, 18, texts.hex, glyphs);
        s.screen.WriteTextAt(top, 46, texts.terrain, glyphs);
        for (std::size_t i = 0; i < std::size(kValueLabels); ++i) {
            const LabelAt& l = kValueLabels[i];
            s.screen.WriteTextAt(top + l.value.rowOffset, l.column, texts.values[i], glyphs);
        }
    } else {
        const int v = (23 - static_cast<int>(texts.terrain.size())) / 2;
        s.screen.WriteTextAt(top, v + 33, texts.hex, glyphs);
        s.screen.WriteTextAt(top + 1, v + 29, texts.terrain, glyphs);
    }

    std::optional<HexRecord> saved;
    if (edit) {
        saved = EditPopulationCenter(s, texts.hex, h);
    } else {
        s.input.WaitKeyOrClick();
    }
    panel.Close();
    return saved;
}

}  // namespace vh
