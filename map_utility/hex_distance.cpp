#include "map_utility/hex_distance.h"

#include <array>
#include <string>
#include <string_view>

#include "hex_texts/hex_texts.h"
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

}  // namespace

void HexDistanceCalculator(MapState& s) {
    SelectGlyphs(s.screen, s.glyphs.InvertedGlyphTable);
    constexpr Rect kBox{248, 79, 392, 176};
    Panel panel(s, kBox);
    DrawPanelDivider(s, kBox);
    for (const TextAt& t : kCalculatorTexts) s.screen.WriteTextAt(t.row, t.column, t.text, s.glyphs.InvertedGlyphTable);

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
        if (hex) {
            s.screen.WriteTextAt(choice == 1 ? kOriginRow : kTargetRow, kValueColumn, HexNumberText(column, row),
                                 s.glyphs.InvertedGlyphTable);
        }

        if (originColumn > 0 && targetColumn > 0) {
            const int distance = HexDistance({originColumn, originRow}, {targetColumn, targetRow});
            s.screen.WriteTextAt(kDistanceRow, kValueColumn, "  ", s.glyphs.InvertedGlyphTable);
            s.screen.WriteTextAt(kDistanceRow, kValueColumn, std::to_string(distance), s.glyphs.InvertedGlyphTable);
        }
    }
    panel.Close();
}

}  // namespace vh
