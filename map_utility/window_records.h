// The records of the 14 x 11 hexes of the map window, read row by row from
// one open file: the records of a window row are consecutive in the file.
#pragma once

#include <array>
#include <filesystem>
#include <string_view>

#include "records/record_layouts.h"

namespace vh {

inline constexpr int kWindowColumns = 14;
inline constexpr int kWindowRows = 11;
inline constexpr int kWindowHexes = kWindowColumns * kWindowRows;  // 154

// Index of window cell (column c, row r), both 1-based, in the arrays below.
constexpr int WindowIndex(int c, int r) { return (r - 1) * kWindowColumns + (c - 1); }

// The window's origin as it is drawn: at most column 31 and row 29, so that
// all 14 x 11 hexes exist; at least 1.
constexpr int ClampLeftColumn(int leftColumn) { return leftColumn > 31 ? 31 : (leftColumn < 1 ? 1 : leftColumn); }
constexpr int ClampTopRow(int topRow) { return topRow > 29 ? 29 : (topRow < 1 ? 1 : topRow); }

// One open of the file. A missing file, or records past the end of a short
// one, read as all zeros.
std::array<MapRecord, kWindowHexes> ReadWindowMapRecords(const std::filesystem::path& dir, std::string_view name,
                                                         int leftColumn, int topRow);
std::array<HexRecord, kWindowHexes> ReadWindowHexRecords(const std::filesystem::path& dir, std::string_view name,
                                                         int leftColumn, int topRow);

// One record through one open; zeros when missing.
MapRecord ReadOneMapRecord(const std::filesystem::path& dir, std::string_view name, int column, int row);
HexRecord ReadOneHexRecord(const std::filesystem::path& dir, std::string_view name, int column, int row);

}  // namespace vh
