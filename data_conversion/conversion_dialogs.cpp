#include "data_conversion/conversion_dialogs.h"

#include "surface/refusal_tones.h"

namespace vh::data {

// ReadKey may throw ConsoleClosed. The loops here let it pass, so their closing steps are skipped
// then and RunConversion hides the cursor itself.
Keystroke WaitKey(ConversionState& s) {
    s.console.Present(s.screen);
    return s.console.ReadKey();
}

// With firstRow 12 and three entries, n is 2: the items stand on rows 12 and 13, the title on row
// 10, and the frame runs from row 9 to row 14.
int SelectList(ConversionState& s, int firstRow, int leftCol, int rightCol, std::span<const std::string_view> items,
               int choice) {
    TextScreen& screen = s.screen;
    // Taken before anything is drawn, so that restoring it removes frame, shadow and bar in one
    // step.
    const ScreenPage saved = screen.SavePage();
    const int n = static_cast<int>(items.size()) - 1;
    // An empty list (n = -1) and a title without items (n = 0) both end like Escape.
    if (n < 1) return 0;
    const int lastRow = n + firstRow - 1;
    ListFrame(s, firstRow, lastRow, leftCol, rightCol);
    screen.Color(kDialogFg, kDialogBg);
    if (choice < 1 || choice > n) choice = 1;
    screen.Locate(firstRow - 2, leftCol);
    screen.Print(items[0]);
    for (int i = 1; i <= n; ++i) {
        screen.Locate(firstRow + i - 1, leftCol);
        screen.Print(items[static_cast<std::size_t>(i)]);
    }

    // The row and the choice move together: row - choice stays firstRow - 1 in every branch that
    // goes on looping.
    int row = choice + firstRow - 1;
    for (;;) {
        HighlightRow(s, row, leftCol, rightCol, true);
        const Keystroke key = WaitKey(s);
        // The bar is taken off while row still names the old line; the branches below then move
        // row freely.
        HighlightRow(s, row, leftCol, rightCol, false);
        if (key == keys::kUp) {
            if (row != firstRow) {
                --row;
                --choice;
            } else {
                row = lastRow;
                choice = n;
            }
        } else if (key == keys::kDown) {
            if (row != lastRow) {
                ++row;
                ++choice;
            } else {
                row = firstRow;
                choice = 1;
            }
        } else if (key == keys::kHome) {
            // The choice is adjusted first because it needs the old row: from row 13, choice 2,
            // with firstRow 12, it becomes 2 + (12 - 13) = 1.
            choice += firstRow - row;
            row = firstRow;
        } else if (key == keys::kEnd) {
            choice += lastRow - row;
            row = lastRow;
        } else if (key == keys::kPageUp || key == keys::kPageDown) {
            // Every item is always shown: nothing to page.
        } else if (key == keys::kEnter) {
            break;
        } else if (key == keys::kEscape) {
            choice = 0;
            break;
        } else {
            ErrorTones(s);
        }
    }

    screen.RestorePage(saved);
    screen.Color(kDialogFg, kDialogBg);
    return choice;
}

void ListFrame(ConversionState& s, int firstRow, int lastRow, int leftCol, int rightCol) {
    TextScreen& screen = s.screen;
    const int w = rightCol - leftCol + 1;
    screen.Color(kDialogFg, kDialogBg);
    // Draws one frame row from leftCol - 2 to rightCol + 2. For columns 29 to 52, w is 24: the
    // edges stand in 27 and 54, with 26 fill characters between them.
    const auto line = [&](int row, std::uint8_t left, std::uint8_t fill, std::uint8_t right) {
        screen.Locate(row, leftCol - 2);
        screen.PutChar(left);
        for (int i = 0; i < w + 2; ++i) screen.PutChar(fill);
        screen.PutChar(right);
    };
    line(firstRow - 3, kTopLeft, kHorizontal, kTopRight);
    line(firstRow - 2, kVertical, ' ', kVertical);
    line(firstRow - 1, kLeftTee, kHorizontal, kRightTee);
    for (int row = firstRow; row <= lastRow; ++row) line(row, kVertical, ' ', kVertical);
    line(lastRow + 1, kBottomLeft, kHorizontal, kBottomRight);
    BoxShadow(s, leftCol - 2, rightCol + 2, firstRow - 3, lastRow + 1);
}

void HighlightRow(ConversionState& s, int row, int leftCol, int rightCol, bool on) {
    TextScreen& screen = s.screen;
    if (on) {
        screen.Color(kHighlightFg, kHighlightBg);
    } else {
        screen.Color(kDialogFg, kDialogBg);
    }
    for (int column = leftCol - 1; column <= rightCol + 1; ++column) {
        // PutChar writes in the current colours, so putting the same character back changes only
        // the colours of the cell.
        const std::uint8_t ch = screen.CharAt(row, column);
        screen.Locate(row, column);
        screen.PutChar(ch);
    }
    screen.Locate(row, leftCol);
}

void TextBox(ConversionState& s, int leftCol, int rightCol, int topRow, int bottomRow, int /*style*/) {
    TextScreen& screen = s.screen;
    const auto put = [&](int row, int column, std::uint8_t ch) {
        screen.Locate(row, column);
        screen.PutChar(ch);
    };
    // The outline goes clockwise from the top left corner, and the blanking below stays one cell
    // inside it, so the lines are not overwritten.
    put(topRow, leftCol, kTopLeft);
    for (int column = leftCol + 1; column <= rightCol - 1; ++column) put(topRow, column, kHorizontal);
    put(topRow, rightCol, kTopRight);
    for (int row = topRow + 1; row <= bottomRow - 1; ++row) put(row, rightCol, kVertical);
    put(bottomRow, rightCol, kBottomRight);
    for (int column = rightCol - 1; column >= leftCol + 1; --column) put(bottomRow, column, kHorizontal);
    put(bottomRow, leftCol, kBottomLeft);
    for (int row = bottomRow - 1; row >= topRow + 1; --row) put(row, leftCol, kVertical);
    for (int row = topRow + 1; row <= bottomRow - 1; ++row) {
        screen.Locate(row, leftCol + 1);
        ClearToColumn(s, rightCol - 1);
    }
}

void BoxShadow(ConversionState& s, int leftCol, int rightCol, int topRow, int bottomRow) {
    TextScreen& screen = s.screen;
    screen.Color(kShadowFg, kShadowBg);
    const auto darken = [&](int row, int column) {
        const std::uint8_t ch = screen.CharAt(row, column);
        screen.Locate(row, column);
        screen.PutChar(ch);
    };
    // For a box in columns 31 to 50 and rows 11 to 13, this darkens row 14 from column 33 to 52,
    // and the loop below darkens columns 51 and 52 on rows 12 to 14. Starting lower and further
    // right makes the box seem raised.
    for (int column = leftCol + 2; column <= rightCol + 2; ++column) darken(bottomRow + 1, column);
    for (int row = topRow + 1; row <= bottomRow + 1; ++row) {
        darken(row, rightCol + 1);
        darken(row, rightCol + 2);
    }
    // Text printed after the box, such as the game number prompt, would otherwise come out in the
    // shadow colours.
    screen.Color(kDialogFg, kDialogBg);
}

void ClearToColumn(ConversionState& s, int endCol) {
    TextScreen& screen = s.screen;
    // PutChar moves the cursor along, so the starting place is kept for the Locate at the end.
    const int row = screen.CursorRow(), column = screen.CursorColumn();
    if (column >= endCol) return;
    for (int c = column; c <= endCol; ++c) screen.PutChar(' ');
    screen.Locate(row, column);
}

std::optional<int> DigitField(ConversionState& s, int minLen, int maxLen) {
    TextScreen& screen = s.screen;
    screen.ShowCursor(true);
    if (maxLen > 9) maxLen = 9;  // the number must fit an int
    std::string text;
    std::optional<int> value = 0;
    for (;;) {
        const Keystroke key = WaitKey(s);
        if (!key.IsExtended() && key.ascii >= '0' && key.ascii <= '9') {
            // A digit beyond maxLen is dropped without the error tones.
            if (static_cast<int>(text.size()) < maxLen) {
                text += static_cast<char>(key.ascii);
                screen.PutChar(static_cast<std::uint8_t>(key.ascii));
            }
        } else if (key == keys::kEnter) {
            // Enter with too few digits is ignored and the loop goes on. With minLen 0 the empty
            // field gives 0, which Run takes as a cancel.
            if (static_cast<int>(text.size()) >= minLen) {
                int number = 0;
                // Leading zeros vanish here: "042" goes 0, 4, 42. Run pads the number to three
                // digits again for the file name.
                for (char c : text) number = number * 10 + (c - '0');
                value = number;
                break;
            }
        } else if (key == keys::kBackspace) {
            if (!text.empty()) {
                text.pop_back();
                // The cursor stands just after the last digit, so the digit to erase is one column
                // to the left. Writing the blank moves the cursor on again, hence the second
                // Locate.
                const int row = screen.CursorRow(), column = screen.CursorColumn() - 1;
                screen.Locate(row, column);
                screen.PutChar(' ');
                screen.Locate(row, column);
            }
        } else if (key == keys::F(1)) {
            // Once digits have been typed, F1 does nothing, not even a tone.
            if (text.empty()) {
                value = std::nullopt;
                break;
            }
        } else {
            ErrorTones(s);
        }
    }
    screen.ShowCursor(false);
    return value;
}

std::string NumberText(int value) { return std::to_string(value); }

void ErrorTones(ConversionState& s) {
    for (const ToneNote& note : kRefusalTones) s.console.Tone(note.frequencyHz, note.durationTicks);
}

}  // namespace vh::data
