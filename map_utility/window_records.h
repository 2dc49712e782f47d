// The 14 x 11 hexes of the map window and the clamping of its origin.
#pragma once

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

}  // namespace vh
