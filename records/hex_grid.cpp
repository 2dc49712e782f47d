/*
 * Works out hex number text, neighbours and distances on a map whose even rows sit half a hex to
 * the right of the odd ones, so column steps depend on row parity.
 */
#include "records/hex_grid.h"

#include <cstdlib>
#include <utility>

namespace vh {

std::string HexNumberText(int column, int row) {
    std::string text = std::to_string(column * 100 + row);
    while (text.size() < 4) text.insert(text.begin(), '0');
    return text;
}

namespace {
struct Step { int dcOdd, dcEven, dr; };
// Column step for an odd and an even starting row, and the row step.
constexpr Step kSteps[6] = {
    {0, 1, -1},   // NE
    {1, 1, 0},    // E
    {0, 1, 1},    // SE
    {-1, 0, 1},   // SW
    {-1, -1, 0},  // W
    {-1, 0, -1},  // NW
};
}  // namespace

int NeighbourHex(int direction, int column, int row) {
    if (direction < 0 || direction > 5) return 0;
    const Step& s = kSteps[direction];
    const int c = column + (row % 2 != 0 ? s.dcOdd : s.dcEven);
    const int r = row + s.dr;
    if (!OnMap(c, r)) return 0;
    return HexNumber(c, r);
}

int HexDistance(int column1, int row1, int column2, int row2) {
    if (row2 < row1) {
        std::swap(column1, column2);
        std::swap(row1, row2);
    }
    int dc = std::abs(column2 - column1);
    const bool odd1 = row1 % 2 != 0;
    const bool odd2 = row2 % 2 != 0;
    // The half-hex shift gives one column for free: (5,1) to (3,4) has dc 2 - 1 = 1.
    if (odd1 && !odd2 && column2 < column1) dc -= 1;
    if (!odd1 && odd2 && column2 > column1) dc -= 1;
    const int dr = row2 - row1;
    const int h = dr / 2;
    // Diagonal steps cover h columns on the way, the rest go sideways: (1,1) to (5,3) is 2 - 1 + 4
    // = 5.
    return h >= dc ? dr : dr - h + dc;
}

}  // namespace vh
