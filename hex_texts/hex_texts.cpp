#include "hex_texts/hex_texts.h"

#include "records/ascii_case.h"
#include "records/hex_grid.h"

namespace vh {

namespace {

constexpr std::array<std::string_view, 8> kTerrainTexts = {
    "Open Sea", "Coastal Water", "Plains", "Hills/Rough", "Mountains", "Swamp", "Desert", "Forest",
};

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

bool NameBeginsWith(const std::array<char, kNameSize>& name, std::string_view text) {
    if (text.empty() || text.size() > kNameSize) return false;
    if (static_cast<unsigned char>(name[0]) <= 32) return false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (LowerAscii(name[i]) != LowerAscii(text[i])) return false;
    }
    return true;
}

}  // namespace vh
