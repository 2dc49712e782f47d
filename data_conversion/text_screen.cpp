/*
 * Keeps the screen as one row-major array written at a cursor; positions outside it are clamped,
 * dropped or read as blank.
 */
#include "data_conversion/text_screen.h"

#include <algorithm>

namespace vh::data {

namespace {
// Static, because Cell hands out a reference to it.
constexpr TextCell kOutside{};

bool OnScreen(int row, int column) {
    return row >= 1 && row <= kTextRows && column >= 1 && column <= kTextColumns;
}

// Needs a position that passed OnScreen: row 2, column 1 gives 80; row 25, column 80 gives 1999,
// the last cell.
std::size_t IndexOf(int row, int column) {
    return static_cast<std::size_t>((row - 1) * kTextColumns + (column - 1));
}
}  // namespace

TextScreen::TextScreen() { cells_.fill(TextCell{}); }

void TextScreen::Color(int fg, int bg) {
    // Keeps the low four bits, so 17 becomes 1.
    fg_ = fg & 15;
    bg_ = bg & 15;
}

void TextScreen::Cls() {
    cells_.fill(TextCell{' ', static_cast<std::uint8_t>(fg_), static_cast<std::uint8_t>(bg_)});
    row_ = 1;
    column_ = 1;
}

void TextScreen::Locate(int row, int column) {
    row_ = std::clamp(row, 1, kTextRows);
    column_ = std::clamp(column, 1, kTextColumns);
}

void TextScreen::PutChar(std::uint8_t ch) {
    if (OnScreen(row_, column_)) {
        cells_[IndexOf(row_, column_)] = TextCell{ch, static_cast<std::uint8_t>(fg_), static_cast<std::uint8_t>(bg_)};
    }
    // Stops at 81, where OnScreen fails, so further characters are dropped until Locate or Cls
    // moves the cursor.
    if (column_ <= kTextColumns) ++column_;
}

void TextScreen::Print(std::string_view text) {
    for (char c : text) PutChar(static_cast<std::uint8_t>(c));
}

const TextCell& TextScreen::Cell(int row, int column) const {
    if (!OnScreen(row, column)) return kOutside;
    return cells_[IndexOf(row, column)];
}

std::string TextScreen::RowText(int row) const {
    std::string text;
    for (int column = 1; column <= kTextColumns; ++column) text += static_cast<char>(CharAt(row, column));
    return text;
}

}  // namespace vh::data
