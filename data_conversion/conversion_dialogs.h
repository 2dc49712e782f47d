// The text-mode dialogs of the conversion program: a framed list with a
// moving highlight bar, a line box, its drop shadow, a digit entry field and
// the error tones. Rows 1 to 25, columns 1 to 80.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "data_conversion/console.h"

namespace vh::data {

// Colours of the dialogs, foreground on background.
inline constexpr int kDialogFg = 0, kDialogBg = 3;        // black on cyan
inline constexpr int kHighlightFg = 15, kHighlightBg = 0;  // white on black
inline constexpr int kShadowFg = 8, kShadowBg = 0;         // dark grey on black

// Code page 437 line characters.
inline constexpr std::uint8_t kTopLeft = 218, kTopRight = 191, kBottomLeft = 192, kBottomRight = 217;
inline constexpr std::uint8_t kHorizontal = 196, kVertical = 179, kLeftTee = 195, kRightTee = 180;
// The style code that asks TextBox for single lines.
inline constexpr int kSingleLineStyle = 179;

// Presents the screen and waits for a key.
Keystroke WaitKey(ConversionState& s);

// Shows items[1..n] framed below the title items[0], one per row from
// firstRow, and lets the user move the bar and pick one. `choice` is where the
// bar starts (0 for the first item). Returns the index chosen, or 0 for
// Escape; the screen is then exactly as it was before.
int SelectList(ConversionState& s, int firstRow, int leftCol, int rightCol, std::span<const std::string_view> items,
               int choice);

// The frame of the list: top line, title row, separator, item rows, bottom
// line, two columns wider than the items on each side, with its shadow.
void ListFrame(ConversionState& s, int firstRow, int lastRow, int leftCol, int rightCol);

// Recolours columns leftCol - 1 to rightCol + 1 of row, keeping the
// characters: the highlight bar when on, the dialog colours otherwise. Leaves
// the cursor at (row, leftCol).
void HighlightRow(ConversionState& s, int row, int leftCol, int rightCol, bool on);

// A box of line characters in the current colours, its inside blanked. Style
// 179 (single lines) is the only style the program draws.
void TextBox(ConversionState& s, int leftCol, int rightCol, int topRow, int bottomRow, int style);

// Darkens, keeping the characters, the row under the box from leftCol + 2 to
// rightCol + 2 and the two columns right of it from topRow + 1 down.
void BoxShadow(ConversionState& s, int leftCol, int rightCol, int topRow, int bottomRow);

// When the cursor is left of endCol, blanks from the cursor to endCol
// (included) and puts the cursor back.
void ClearToColumn(ConversionState& s, int endCol);

// Digit entry at the cursor: up to maxLen digits, Enter accepted with at least
// minLen. Returns the number typed (0 when none), or nothing for F1 on the
// empty field.
std::optional<int> DigitField(ConversionState& s, int minLen, int maxLen);

// The number in decimal: 7 gives "7", -100 gives "-100".
std::string NumberText(int value);

// The refusal tones of a refused key (surface/refusal_tones.h).
void ErrorTones(ConversionState& s);

}  // namespace vh::data
