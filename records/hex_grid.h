// Hex addressing of the 44 x 39 map: record numbers, hex numbers, the six
// directions, neighbours, distance and where a hex sits in the map window.
#pragma once

#include <array>
#include <string>
#include <string_view>

namespace vh {

inline constexpr int kMapColumns = 44;
inline constexpr int kMapRows = 39;
inline constexpr int kHexCount = kMapColumns * kMapRows;  // 1,716

// Directions, also the bit numbers of a side mask.
enum Direction : int { kNE = 0, kE = 1, kSE = 2, kSW = 3, kW = 4, kNW = 5 };
inline constexpr int kDirectionCount = 6;

// Label texts of the six sides, as the editor and menus show them.
inline constexpr std::array<std::string_view, 6> kDirectionLabels = {"NE", " E", "SE", "SW", " W", "NW"};
inline constexpr std::array<std::string_view, 6> kDirectionOptionLabels = {"( ) NE", "( ) E",  "( ) SE",
                                                                          "( ) SW", "( ) W",  "( ) NW"};

constexpr bool OnMap(int column, int row) {
    return column >= 1 && column <= kMapColumns && row >= 1 && row <= kMapRows;
}

// (row - 1) * 44 + column. No range check.
constexpr int RecordNumber(int column, int row) { return (row - 1) * kMapColumns + column; }

constexpr int HexNumber(int column, int row) { return column * 100 + row; }
constexpr int HexNumberColumn(int hexNumber) { return hexNumber / 100; }
constexpr int HexNumberRow(int hexNumber) { return hexNumber % 100; }

// Column and row of record number k (1..1716).
constexpr int RecordColumn(int recordNumber) { return (recordNumber - 1) % kMapColumns + 1; }
constexpr int RecordRow(int recordNumber) { return (recordNumber - 1) / kMapColumns + 1; }

// d + 3 or d - 3.
constexpr int OppositeDirection(int d) { return d + 3 <= 5 ? d + 3 : d - 3; }

// Four digits, column first: 0512 for column 5, row 12.
std::string HexNumberText(int column, int row);

// HexNumber of the neighbour in `direction`, or 0 when it is off the map or
// the direction is not 0..5. The row parity is that of the starting hex.
int NeighbourHex(int direction, int column, int row);

// Steps between two hexes; symmetric, 0 for the same hex.
int HexDistance(int column1, int row1, int column2, int row2);

// Pixel y of the top corner of window row 1..11: 39 * windowRow - 7.
constexpr int HexTopY(int windowRow) { return 39 * windowRow - 7; }

// Pixel x of the top corner of the hex in window column/row, the window's
// first row being absolute row `topRow`.
constexpr int HexTopX(int windowColumn, int windowRow, int topRow) {
    const bool odd = ((topRow + windowRow - 1) % 2) != 0;
    return 42 * (windowColumn - 1) + (odd ? 21 : 42);
}

}  // namespace vh
