// Hex addressing of the 44 x 39 map: record numbers, hex numbers, the six
// directions, the hex, its neighbours and the distance between two hexes.
#pragma once

#include <array>
#include <cstddef>
#include <compare>
#include <optional>
#include <string>
#include <string_view>

namespace vh {

inline constexpr int kMapColumns = 44;
inline constexpr int kMapRows = 39;
inline constexpr int kHexCount = kMapColumns * kMapRows;  // 1,716

// The six sides of a hex, clockwise from the top right. A side mask has
// bit 2^d for side d.
enum class Direction : int { NE = 0, E = 1, SE = 2, SW = 3, W = 4, NW = 5 };
inline constexpr int kDirectionCount = 6;
inline constexpr std::array<Direction, kDirectionCount> kDirections = {Direction::NE, Direction::E, Direction::SE,
                                                                       Direction::SW, Direction::W, Direction::NW};

constexpr int DirectionIndex(Direction d) { return static_cast<int>(d); }
// "NE", "E", "SE", "SW", "W", "NW".
constexpr std::string_view DirectionName(Direction d) {
    constexpr std::array<std::string_view, kDirectionCount> kNames = {"NE", "E", "SE", "SW", "W", "NW"};
    return kNames[static_cast<std::size_t>(DirectionIndex(d))];
}
// The bit of side `d` in a side mask.
constexpr int SideBit(Direction d) { return 1 << DirectionIndex(d); }
// d + 3 or d - 3.
constexpr Direction OppositeDirection(Direction d) {
    return static_cast<Direction>(DirectionIndex(d) + 3 <= 5 ? DirectionIndex(d) + 3 : DirectionIndex(d) - 3);
}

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

// Four digits, column first: 0512 for column 5, row 12.
std::string HexNumberText(int column, int row);

// A hex of the map by column and row. Values off the map are representable
// (a stored origin, a click) and answer false to IsOnMap.
struct Hex {
    int column = 0;
    int row = 0;

    static constexpr Hex FromHexNumber(int hexNumber) { return {HexNumberColumn(hexNumber), HexNumberRow(hexNumber)}; }
    static constexpr Hex FromRecordNumber(int recordNumber) {
        return {RecordColumn(recordNumber), RecordRow(recordNumber)};
    }

    constexpr bool IsOnMap() const { return OnMap(column, row); }
    constexpr int HexNumber() const { return vh::HexNumber(column, row); }
    constexpr int RecordNumber() const { return vh::RecordNumber(column, row); }
    // Column first, then row.
    constexpr auto operator<=>(const Hex&) const = default;
};

namespace hex_steps {
// Column step for an odd and an even starting row, and the row step.
struct Step { int dcOdd, dcEven, dr; };
inline constexpr Step kSteps[kDirectionCount] = {
    {0, 1, -1},   // NE
    {1, 1, 0},    // E
    {0, 1, 1},    // SE
    {-1, 0, 1},   // SW
    {-1, -1, 0},  // W
    {-1, 0, -1},  // NW
};
}  // namespace hex_steps

// The neighbour of `hex` across side `direction`, or nothing when it is off
// the map. The row parity is that of the starting hex.
constexpr std::optional<Hex> NeighbourHex(Direction direction, Hex hex) {
    const hex_steps::Step& s = hex_steps::kSteps[DirectionIndex(direction)];
    const Hex n{hex.column + (hex.row % 2 != 0 ? s.dcOdd : s.dcEven), hex.row + s.dr};
    if (!n.IsOnMap()) return std::nullopt;
    return n;
}

// Steps between two hexes; symmetric, 0 for the same hex.
int HexDistance(Hex from, Hex to);

}  // namespace vh
