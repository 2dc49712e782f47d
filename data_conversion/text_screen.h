// The 80 x 25 text screen the conversion program draws on: every cell holds a
// code page 437 character and a colour pair (foreground, background, 0-15),
// with a cursor that text is written at and that can be shown or hidden.
// It is plain memory; the terminal front end shows it.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace vh::data {

inline constexpr int kTextRows = 25;
inline constexpr int kTextColumns = 80;

struct TextCell {
    std::uint8_t ch = ' ';
    std::uint8_t fg = 7;
    std::uint8_t bg = 0;
    bool operator==(const TextCell&) const = default;
};

// The characters and colours of the whole screen, as a page copy holds them.
using ScreenPage = std::array<TextCell, kTextRows * kTextColumns>;

class TextScreen {
public:
    // Blank, light grey on black, cursor hidden at row 1, column 1.
    TextScreen();

    // The colours used by Print and Cls from now on.
    void Color(int fg, int bg);
    int Foreground() const { return fg_; }
    int Background() const { return bg_; }

    // Every cell becomes a space in the current colours; the cursor goes home.
    void Cls();

    // Rows 1 to 25, columns 1 to 80.
    void Locate(int row, int column);
    int CursorRow() const { return row_; }
    // May be 81 after text was written up to the last column.
    int CursorColumn() const { return column_; }
    void ShowCursor(bool visible) { cursorVisible_ = visible; }
    bool CursorVisible() const { return cursorVisible_; }

    // Writes code page 437 text at the cursor in the current colours; the
    // cursor moves behind it. No line break: what passes column 80 is dropped.
    void Print(std::string_view text);
    void PutChar(std::uint8_t ch);

    // The cell at (row, column); a blank cell outside the screen.
    const TextCell& Cell(int row, int column) const;
    std::uint8_t CharAt(int row, int column) const { return Cell(row, column).ch; }
    // The 80 characters of a row (code page 437 bytes).
    std::string RowText(int row) const;

    // Copies of the whole screen (characters and colours), for putting back
    // exactly what a dialog covered.
    ScreenPage SavePage() const { return cells_; }
    void RestorePage(const ScreenPage& page) { cells_ = page; }
    const ScreenPage& Page() const { return cells_; }

private:
    ScreenPage cells_{};
    int fg_ = 7, bg_ = 0;
    int row_ = 1, column_ = 1;
    bool cursorVisible_ = false;
};

}  // namespace vh::data
