#include "records/hex_grid.h"

#include <cstdlib>
#include <utility>

namespace vh {

std::string HexNumberText(int column, int row) {
    std::string text = std::to_string(column * 100 + row);
    while (text.size() < 4) text.insert(text.begin(), '0');
    return text;
}

int HexDistance(Hex from, Hex to) {
    int column1 = from.column, row1 = from.row, column2 = to.column, row2 = to.row;
    if (row2 < row1) {
        std::swap(column1, column2);
        std::swap(row1, row2);
    }
    int dc = std::abs(column2 - column1);
    const bool odd1 = row1 % 2 != 0;
    const bool odd2 = row2 % 2 != 0;
    if (odd1 && !odd2 && column2 < column1) dc -= 1;
    if (!odd1 && odd2 && column2 > column1) dc -= 1;
    const int dr = row2 - row1;
    const int h = dr / 2;
    return h >= dc ? dr : dr - h + dc;
}

}  // namespace vh
