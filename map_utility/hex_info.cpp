#include "map_utility/hex_info.h"

#include "map_utility/hex_editor.h"
#include "map_utility/panels.h"
#include "records/file_names.h"
#include "records/hex_grid.h"
#include "records/record_file.h"
#include "world/nation_names.h"

namespace vh {

namespace {

constexpr std::array<std::string_view, 8> kTerrainTexts = {
    "Open Sea", "Coastal Water", "Plains", "Hills/Rough", "Mountains", "Swamp", "Desert", "Forest",
};

// Labels of the big panel, at rows below its top text row.
struct LabelAt {
    ValueCell value;
    int column;
    std::string_view label;
};
constexpr LabelAt kValueLabels[] = {
    {kNameValue, 17, "Name: "},         {kSizeValue, 49, "Size: "},
    {kDefensesValue, 13, "Defenses: "}, {kDocksValue, 48, "Docks: "},
    {kNationValue, 15, "Nation: "},     {kAllianceValue, 45, "Alliance: "},
    {kCapitalValue, 14, "Capital: "},   {kHiddenValue, 46, "Hidden?: "},
};
// Every label ends where its value begins.
constexpr bool labelsMeetValues() {
    for (const auto& l : kValueLabels) {
        if (l.column + static_cast<int>(l.label.size()) != l.value.column) return false;
    }
    return true;
}
static_assert(labelsMeetValues());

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

std::string_view TerrainText(int terrain, int coast, int majorRivers) {
    if (terrain == kPlains && coast + majorRivers != 0) return "Shore";
    if (terrain < 0 || terrain >= static_cast<int>(kTerrainTexts.size())) return {};
    return kTerrainTexts[static_cast<std::size_t>(terrain)];
}

std::string_view SizeText(int size) {
    return size >= 1 && size <= 5 ? kPlaceTexts[static_cast<std::size_t>(size - 1)] : std::string_view{};
}

std::string_view DefensesText(int defenses) {
    if (defenses == 0) return "None";
    return defenses >= 1 && defenses <= 5 ? kPlaceTexts[static_cast<std::size_t>(defenses + 4)] : std::string_view{};
}

std::string_view DocksText(int docks) {
    if (docks == 0) return "None";
    return docks >= 1 && docks <= 2 ? kDocksTexts[static_cast<std::size_t>(docks - 1)] : std::string_view{};
}

std::string_view AllianceText(int alliance) {
    return alliance >= 1 && alliance <= 3 ? kAllianceTexts[static_cast<std::size_t>(alliance - 1)]
                                          : std::string_view{};
}

std::string_view YesNoText(int flag) { return flag != 0 ? "Yes" : "No"; }

std::string NationName(const PlayerView& view, int nation) {
    if (nation < 1 || nation > 25) return {};
    return std::string(NationNameOf(view.Game.GetScenario().code, nation));
}

HexInfoTexts DescribeHexInfo(const MapRecord& m, const HexRecord& h, int column, int row, std::string_view nation,
                             bool edit) {
    HexInfoTexts texts;
    texts.hex = "Hex: " + HexNumberText(column, row);
    texts.terrain = "Terrain: " + std::string(TerrainText(m.Terrain, m.Coast, m.MajorRivers));
    texts.big = edit || h.Size + h.Defenses != 0;
    if (!texts.big) return texts;
    const std::string name(h.Name.begin(), h.Name.end());
    const std::string_view values[] = {
        name,
        SizeText(h.Size),
        DefensesText(h.Defenses),
        DocksText(h.Docks),
        nation,
        AllianceText(h.Alliance),
        YesNoText(h.Capital),
        YesNoText(h.Hidden),
    };
    static_assert(std::size(values) == std::size(kValueLabels));
    for (std::size_t i = 0; i < std::size(kValueLabels); ++i) {
        texts.values.push_back(std::string(kValueLabels[i].label) + std::string(values[i]));
    }
    return texts;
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
