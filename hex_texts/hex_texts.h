// The texts of a hex's coded fields, and the lines of the hex information
// panel as the map utility shows them and the tools repeat them.
#pragma once

#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "records/record_layouts.h"

namespace vh {

// "Camp" .. "City" (size 1..5), then "Tower" .. "Citadel" (defences 1..5).
inline constexpr std::array<std::string_view, 10> kPlaceTexts = {
    "Camp", "Village", "Town", "Major Town", "City", "Tower", "Fort", "Castle", "Keep", "Citadel",
};
inline constexpr std::array<std::string_view, 3> kAllianceTexts = {"Free People", "Dark Servants", "Neutrals"};
inline constexpr std::array<std::string_view, 2> kDocksTexts = {"Harbor", "Port"};

// Texts of the coded fields as the panel shows them; empty for a code the
// table does not hold.
std::string_view TerrainText(int terrain, int coast, int majorRivers);
std::string_view SizeText(int size);
std::string_view DefensesText(int defenses);
std::string_view DocksText(int docks);
std::string_view AllianceText(int alliance);
std::string_view YesNoText(int flag);

// The texts the panel shows for a hex, each label with its value: the hex
// and terrain lines, then, on the big panel only, the eight value lines in
// the order Name, Size, Defenses, Docks, Nation, Alliance, Capital, Hidden.
struct HexInfoTexts {
    std::string hex;
    std::string terrain;
    bool big = false;
    std::vector<std::string> values;
};
HexInfoTexts DescribeHexInfo(const MapRecord& m, const HexRecord& h, int column, int row, std::string_view nation,
                             bool edit = false);

// True when the stored name begins with `text`, ignoring the case of A-Z; a
// name that begins with a blank (or a control code) never does, nor does an
// empty text or one longer than the name field.
bool NameBeginsWith(const std::array<char, kNameSize>& name, std::string_view text);

// The hex distance calculator's labels.
inline constexpr std::string_view kOriginHexLabel = "Origin Hex:";
inline constexpr std::string_view kTargetHexLabel = "Target Hex:";
inline constexpr std::string_view kDistanceLabel = "Distance:";

// The top text row of the panel in edit mode, and where each value of the big
// panel starts, as rows below the top text row and text columns. The hex
// editor rewrites single values at these cells.
inline constexpr int kEditPanelTopRow = 3;
struct ValueCell {
    int rowOffset;
    int column;
};
inline constexpr ValueCell kNameValue{2, 23};
inline constexpr ValueCell kSizeValue{2, 55};
inline constexpr ValueCell kDefensesValue{3, 23};
inline constexpr ValueCell kDocksValue{3, 55};
inline constexpr ValueCell kNationValue{5, 23};
inline constexpr ValueCell kAllianceValue{5, 55};
inline constexpr ValueCell kCapitalValue{7, 23};
inline constexpr ValueCell kHiddenValue{7, 55};

// Labels of the big panel, at rows below its top text row.
struct LabelAt {
    ValueCell value;
    int column;
    std::string_view label;
};
inline constexpr LabelAt kValueLabels[] = {
    {kNameValue, 17, "Name: "},         {kSizeValue, 49, "Size: "},
    {kDefensesValue, 13, "Defenses: "}, {kDocksValue, 48, "Docks: "},
    {kNationValue, 15, "Nation: "},     {kAllianceValue, 45, "Alliance: "},
    {kCapitalValue, 14, "Capital: "},   {kHiddenValue, 46, "Hidden?: "},
};
// Every label ends where its value begins.
constexpr bool LabelsMeetValues() {
    for (const auto& l : kValueLabels) {
        if (l.column + static_cast<int>(l.label.size()) != l.value.column) return false;
    }
    return true;
}
static_assert(LabelsMeetValues());

}  // namespace vh
