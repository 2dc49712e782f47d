#include "map_utility/hex_distance.h"

#include <array>
#include <string>
#include <string_view>

#include "map_utility/entry_fields.h"
#include "map_utility/panels.h"
#include "records/hex_grid.h"

namespace vh {

namespace {

struct TextAt {
    int row, column;
    std::string_view text;
};

constexpr std::array<TextAt, 4> kCalculatorTexts = {{
    {6, 35, "Hex Distance"},
    {8, 33, kOriginHexLabel},
    {9, 33, kTargetHexLabel},
    {11, 35, kDistanceLabel},
}};

constexpr int kValueColumn = 45;
constexpr int kOriginRow = 8;
constexpr int kTargetRow = 9;
constexpr int kDistanceRow = 11;

void writeAt(MapState& s, int row, int column, std::string_view text) {
    SelectGlyphs(s.screen, s.glyphs.InvertedGlyphTable);
    s.screen.SetTextPosition(row, column);
    s.screen.WriteText(text);
}

}  // namespace

void HexDistanceCalculator(MapState& s) {
    SelectGlyphs(s.screen, s.glyphs.InvertedGlyphTable);
    constexpr Rect kBox{248, 79, 392, 176};
    Panel panel(s, kBox);
    DrawPanelDivider(s, kBox);
    for (const TextAt& t : kCalculatorTexts) writeAt(s, t.row, t.column, t.text);

    const std::array<std::string, 3> items = {"Enter Origin Hex", "Enter Target Hex", "Exit Calculator"};
    int originColumn = 0, originRow = 0;
    int targetColumn = 0, targetRow = 0;
    for (;;) {
        const int choice = PopupMenu(s, 32, 49, 14, items, "");
        if (choice == 3) break;
        if (choice != 1 && choice != 2) continue;  // Escape or a click outside: the menu opens again

        int& column = choice == 1 ? originColumn : targetColumn;
        int& row = choice == 1 ? originRow : targetRow;
        // A cancelled entry forgets the hex it replaces.
        const std::optional<Hex> hex = HexNumberEntry(s, 32, 15);
        column = hex ? hex->column : 0;
        row = hex ? hex->row : 0;
        if (hex) writeAt(s, choice == 1 ? kOriginRow : kTargetRow, kValueColumn, HexNumberText(column, row));

        if (originColumn > 0 && targetColumn > 0) {
            const int distance = HexDistance({originColumn, originRow}, {targetColumn, targetRow});
            writeAt(s, kDistanceRow, kValueColumn, "  ");
            writeAt(s, kDistanceRow, kValueColumn, std::to_string(distance));
        }
    }
    panel.Close();
}

}  // namespace vh
