/*
 * Drives the dialog and text-screen routines with scripted keystrokes and checks what they draw,
 * return and sound. A test hands its keys to a ScriptedConsole, builds a ConversionState over it
 * and calls the routine, which draws on s.screen. The results are then read from that screen, from
 * the snapshots in Presented() and from the recorded tones, bells and unread keys. Rows and
 * columns count from 1, while RowText() strings and ScreenPage indexes count from 0, so column 29
 * is index 28. The closing tests work on a TextScreen or on character codes alone and need no
 * console.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "data_conversion/conversion_dialogs.h"
#include "data_conversion/cp437.h"
#include "data_conversion/scripted_console.h"

namespace vh::data {
namespace {

// Element 0 is the title and the choices count from 1, so "Second" is choice 2.
constexpr std::string_view kTwoItems[] = {"Title", "First", "Second"};
constexpr std::string_view kFourItems[] = {"Title", "One", "Two", "Three", "Four"};
// One refused key gives exactly this pair, in this order. The tests compare the whole tone list,
// so a repeated pair fails as well as a missing one.
const std::vector<ToneCall> kErrorTones = {{1000, 0.5}, {800, 0.5}};

// A screen with a different character in every cell and mixed colours, so
// that any cell a routine touches by mistake shows.
void FillWithPattern(TextScreen& screen) {
    // The codes run from 33 to 122 and never include a blank, so an erased cell shows. The colour
    // is set before each character because a character takes the colours current when it is
    // written. The last cell leaves 9 on 3 behind, from (25 + 80) % 16 and (75 + 80) % 8, so a
    // later check for foreground 0 proves that the routine changed it.
    for (int row = 1; row <= kTextRows; ++row) {
        for (int column = 1; column <= kTextColumns; ++column) {
            screen.Color((row + column) % 16, (row * 3 + column) % 8);
            screen.Locate(row, column);
            screen.PutChar(static_cast<std::uint8_t>('!' + (row * 7 + column) % 90));
        }
    }
}

// The keys must end with Enter or Escape, since those end the list; expected is then the choice
// counted from 1, or 0 for Escape.
struct ListCase {
    const char* what;
    std::span<const std::string_view> items;
    // A start outside the list, such as 0 or 5 with two items, puts the bar on the first item.
    int startChoice;
    std::vector<Keystroke> keys;
    int expected;
};

TEST(SelectList, MovesTheBarAndReturnsTheChoice) {
    // In "End then Up" the bar goes from 1 to 4, then to 3, and Enter returns 3. The page keys and
    // the refused key are tried from items 2 and 3, so that an unwanted jump to the first item
    // would show.
    const ListCase cases[] = {
        {"Enter at once takes the first item", kTwoItems, 0, {keys::kEnter}, 1},
        {"Down moves to the second", kTwoItems, 0, {keys::kDown, keys::kEnter}, 2},
        {"Down on the second wraps to the first", kTwoItems, 2, {keys::kDown, keys::kEnter}, 1},
        {"Up on the first wraps to the second", kTwoItems, 1, {keys::kUp, keys::kEnter}, 2},
        {"Up on the second goes to the first", kTwoItems, 2, {keys::kUp, keys::kEnter}, 1},
        {"a start beyond the list starts on the first", kTwoItems, 5, {keys::kEnter}, 1},
        {"End jumps to the last", kFourItems, 2, {keys::kEnd, keys::kEnter}, 4},
        {"Home jumps to the first", kFourItems, 3, {keys::kHome, keys::kEnter}, 1},
        {"End then Up", kFourItems, 0, {keys::kEnd, keys::kUp, keys::kEnter}, 3},
        {"Page keys change nothing", kFourItems, 2, {keys::kPageUp, keys::kPageDown, keys::kEnter}, 2},
        {"a refused key changes nothing", kFourItems, 3, {keys::Char('x'), keys::kEnter}, 3},
        {"Escape after moving gives 0", kFourItems, 0, {keys::kDown, keys::kDown, keys::kEscape}, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ScriptedConsole console(c.keys);
        ConversionState s(console, ".");
        // The first item goes on row 12 and the text into columns 29 to 52. Title and frame are
        // drawn around that, which puts the top left corner at row 9, column 27.
        EXPECT_EQ(SelectList(s, 12, 29, 52, c.items, c.startChoice), c.expected);
        // A list that ended too early would leave keys unread even if its result happened to be
        // right.
        EXPECT_EQ(console.KeysLeft(), 0u);
    }
}

TEST(SelectList, OnlyOtherKeysSoundTheErrorTones) {
    struct Case { Keystroke key; bool refused; };
    // The page keys are accepted in silence although they do not move the bar, whereas the left
    // cursor key and Backspace are refused like letters.
    const Case cases[] = {
        {keys::kPageUp, false}, {keys::kPageDown, false}, {keys::kUp, false}, {keys::kHome, false},
        {keys::Char('a'), true}, {keys::Char('1'), true}, {keys::F(1), true}, {keys::kLeft, true},
        {keys::kBackspace, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << "key " << int{c.key.ascii} << "/" << int{c.key.scan});
        // The Enter behind the key ends the list in silence, so the recorded tones come from the
        // key under test alone.
        ScriptedConsole console({c.key, keys::kEnter});
        ConversionState s(console, ".");
        SelectList(s, 12, 29, 52, kTwoItems, 0);
        EXPECT_EQ(console.Tones(), c.refused ? kErrorTones : std::vector<ToneCall>{});
        EXPECT_EQ(console.Bells(), 0);
    }
}

TEST(SelectList, LeavesTheScreenExactlyAsItWas) {
    // Both ways out have to restore the screen. The bar goes from 2 to 3, stays there for the
    // refused q, and End takes it to 4, which Enter returns and Escape turns into 0.
    for (const Keystroke last : {keys::kEscape, keys::kEnter}) {
        ScriptedConsole console({keys::kDown, keys::Char('q'), keys::kEnd, last});
        ConversionState s(console, ".");
        FillWithPattern(s.screen);
        const ScreenPage before = s.screen.Page();
        const int choice = SelectList(s, 12, 29, 52, kFourItems, 2);
        EXPECT_EQ(choice, last == keys::kEscape ? 0 : 4);
        EXPECT_TRUE(s.screen.Page() == before);
        // The page holds the cells but not the current colours, so these are checked apart: the
        // pattern ended with 9 on 3, and the list leaves 0 on 3.
        EXPECT_EQ(s.screen.Foreground(), 0);
        EXPECT_EQ(s.screen.Background(), 3);
        // The list was really shown in between.
        ASSERT_FALSE(console.Presented().empty());
        // Without this check a list that drew nothing at all would pass.
        EXPECT_FALSE(console.Presented().front().Page() == before);
    }
}

TEST(SelectList, DrawsTheFrameTitleItemsAndBar) {
    ScriptedConsole console({keys::kDown, keys::kEnter});
    ConversionState s(console, ".");
    // The list draws in 0 on 3, so a surround of 3 on 4 shows where its frame and shadow end.
    s.screen.Color(3, 4);
    s.screen.Cls();
    SelectList(s, 12, 29, 52, kTwoItems, 0);
    // One snapshot is recorded for each key waited for: the first has the bar on row 12, the
    // second shows it after Down.
    ASSERT_EQ(console.Presented().size(), 2u);
    const TextScreen& shown = console.Presented()[0];

    // Rows 9 (top), 10 (title), 11 (separator), 12-13 (items), 14 (bottom),
    // from column 27 to 54.
    struct CharAt { int row, column; std::uint8_t ch; };
    // These are code page 437 codes: 218, 191, 192 and 217 are the corners, 196 and 179 the lines,
    // and 195 and 180 the joints where the separator meets the sides. The last four cells lie just
    // outside the frame and must still be blank.
    constexpr CharAt kFrame[] = {
        {9, 27, 218}, {9, 28, 196}, {9, 53, 196}, {9, 54, 191},
        {10, 27, 179}, {10, 28, ' '}, {10, 54, 179},
        {11, 27, 195}, {11, 40, 196}, {11, 54, 180},
        {12, 27, 179}, {12, 54, 179}, {13, 27, 179}, {13, 54, 179},
        {14, 27, 192}, {14, 40, 196}, {14, 54, 217},
        {8, 27, ' '}, {15, 27, ' '}, {12, 26, ' '}, {12, 55, ' '},
    };
    for (const auto& c : kFrame) {
        SCOPED_TRACE(::testing::Message() << "row " << c.row << " column " << c.column);
        EXPECT_EQ(shown.CharAt(c.row, c.column), c.ch);
    }
    // Index 28 is column 29, the left text column passed in.
    EXPECT_EQ(shown.RowText(10).substr(28, 5), "Title");
    EXPECT_EQ(shown.RowText(12).substr(28, 5), "First");
    EXPECT_EQ(shown.RowText(13).substr(28, 6), "Second");

    // The bar covers columns 28 to 53 of the current row only.
    for (int column = 27; column <= 54; ++column) {
        SCOPED_TRACE(::testing::Message() << "column " << column);
        // The bar reaches one column past the text on either side, 29 - 1 to 52 + 1, and stops
        // short of the frame lines in columns 27 and 54.
        const bool inBar = column >= 28 && column <= 53;
        const TextCell first = shown.Cell(12, column);
        EXPECT_EQ(first.fg, inBar ? 15 : 0);
        EXPECT_EQ(first.bg, inBar ? 0 : 3);
        const TextCell second = shown.Cell(13, column);
        EXPECT_EQ(second.fg, 0);
        EXPECT_EQ(second.bg, 3);
        // Moving the bar means recolouring two rows: row 13 must have it now and row 12 must have
        // lost it.
        const TextCell moved = console.Presented()[1].Cell(13, column);
        EXPECT_EQ(moved.fg, inBar ? 15 : 0);
        EXPECT_EQ(console.Presented()[1].Cell(12, column).fg, 0);
    }
    // The frame's shadow: row 15 from column 29 to 56, columns 55-56 of rows 10-15.
    for (int column = 29; column <= 56; ++column) EXPECT_EQ(shown.Cell(15, column).fg, 8) << column;
    for (int row = 10; row <= 15; ++row) {
        EXPECT_EQ(shown.Cell(row, 55).bg, 0) << row;
        EXPECT_EQ(shown.Cell(row, 56).fg, 8) << row;
    }
    // The shadow is shifted one row down and two columns right, so the cell beside the top line
    // and the one below the left edge keep background 4 of the cleared screen.
    EXPECT_EQ(shown.Cell(9, 55).bg, 4);
    EXPECT_EQ(shown.Cell(15, 28).bg, 4);
}

TEST(HighlightRow, RecoloursKeepingCharactersAndLeavesTheCursor) {
    ScriptedConsole console;
    ConversionState s(console, ".");
    FillWithPattern(s.screen);
    const ScreenPage before = s.screen.Page();
    HighlightRow(s, 7, 10, 20, true);
    // Columns 10 to 20 are passed in but 9 to 21 are recoloured, one more on each side. The loop
    // runs from 8 to 23 so that it also meets cells that must stay untouched.
    for (int column = 8; column <= 23; ++column) {
        SCOPED_TRACE(column);
        const TextCell cell = s.screen.Cell(7, column);
        // The page holds the rows one after another: column 9 of row 7 is index 6 * 80 + 8 = 488.
        const TextCell old = before[static_cast<std::size_t>(6 * kTextColumns + column - 1)];
        EXPECT_EQ(cell.ch, old.ch);
        if (column >= 9 && column <= 21) {
            EXPECT_EQ(cell.fg, 15);
            EXPECT_EQ(cell.bg, 0);
        } else {
            EXPECT_TRUE(cell == old);
        }
    }
    EXPECT_EQ(s.screen.CursorRow(), 7);
    // The cursor ends on the first text column, 10, not on the left edge of the bar, 9.
    EXPECT_EQ(s.screen.CursorColumn(), 10);
    // Switching the bar off does not bring the earlier colours back. It sets a fixed 0 on 3, which
    // suits only a row drawn in those colours.
    HighlightRow(s, 7, 10, 20, false);
    for (int column = 9; column <= 21; ++column) {
        EXPECT_EQ(s.screen.Cell(7, column).fg, 0);
        EXPECT_EQ(s.screen.Cell(7, column).bg, 3);
    }
}

TEST(BoxShadow, CoversTheRowBelowAndTwoColumnsRight) {
    ScriptedConsole console;
    ConversionState s(console, ".");
    FillWithPattern(s.screen);
    const ScreenPage before = s.screen.Page();
    // The arguments are left 31, right 50, top 11 and bottom 13, the edges of the box that casts
    // the shadow. The box itself is not drawn.
    BoxShadow(s, 31, 50, 11, 13);
    for (int row = 1; row <= kTextRows; ++row) {
        for (int column = 1; column <= kTextColumns; ++column) {
            SCOPED_TRACE(::testing::Message() << "row " << row << " column " << column);
            // The strip below starts two columns in, at 31 + 2, and the strip at the side one row
            // down, at 11 + 1. They meet in columns 51 and 52 of row 14.
            const bool shaded = (row == 14 && column >= 33 && column <= 52) ||
                                ((column == 51 || column == 52) && row >= 12 && row <= 14);
            const TextCell old = before[static_cast<std::size_t>((row - 1) * kTextColumns + column - 1)];
            const TextCell cell = s.screen.Cell(row, column);
            if (shaded) {
                // A shaded cell keeps its character and takes only the colours 8 on 0.
                EXPECT_TRUE(cell == (TextCell{old.ch, 8, 0}));
            } else {
                EXPECT_TRUE(cell == old);
            }
        }
    }
    EXPECT_EQ(s.screen.Foreground(), 0);
    EXPECT_EQ(s.screen.Background(), 3);
}

TEST(TextBox, DrawsSingleLinesAndBlanksTheInside) {
    ScriptedConsole console;
    ConversionState s(console, ".");
    FillWithPattern(s.screen);
    const ScreenPage before = s.screen.Page();
    // The pattern leaves 9 on 3 as the current colours, so those expected of the box are set here
    // first.
    s.screen.Color(0, 3);
    TextBox(s, 31, 50, 11, 14, kSingleLineStyle);
    for (int row = 1; row <= kTextRows; ++row) {
        for (int column = 1; column <= kTextColumns; ++column) {
            SCOPED_TRACE(::testing::Message() << "row " << row << " column " << column);
            const TextCell cell = s.screen.Cell(row, column);
            const bool inside = row >= 11 && row <= 14 && column >= 31 && column <= 50;
            if (!inside) {
                // The box brings no shadow with it: the cells below it and to its right must be as
                // before.
                EXPECT_TRUE(cell == before[static_cast<std::size_t>((row - 1) * kTextColumns + column - 1)]);
                continue;
            }
            // The corners are tested before the edges because a corner also counts as top or
            // bottom. In the other order the cell at row 11, column 31 would be expected to hold
            // 196 instead of 218.
            const bool top = row == 11, bottom = row == 14, left = column == 31, right = column == 50;
            std::uint8_t expected = ' ';
            if (top && left) expected = 218;
            else if (top && right) expected = 191;
            else if (bottom && left) expected = 192;
            else if (bottom && right) expected = 217;
            else if (top || bottom) expected = 196;
            else if (left || right) expected = 179;
            EXPECT_TRUE(cell == (TextCell{expected, 0, 3}));
        }
    }
}

TEST(ClearToColumn, BlanksUpToTheColumnAndPutsTheCursorBack) {
    // The blank range includes both ends, and 0 to -1 is an empty range. The end column is cleared
    // only if the cursor starts left of it: 5 to 10 blanks six cells, 10 to 10 none.
    struct Case { int startColumn, endColumn, firstBlank, lastBlank; };
    constexpr Case kCases[] = {
        {5, 10, 5, 10},
        {1, 80, 1, 80},
        {10, 10, 0, -1},  // not left of it: nothing
        {12, 10, 0, -1},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(::testing::Message() << c.startColumn << " to " << c.endColumn);
        ScriptedConsole console;
        ConversionState s(console, ".");
        FillWithPattern(s.screen);
        const std::string before = s.screen.RowText(4);
        s.screen.Color(2, 5);
        s.screen.Locate(4, c.startColumn);
        ClearToColumn(s, c.endColumn);
        EXPECT_EQ(s.screen.CursorRow(), 4);
        EXPECT_EQ(s.screen.CursorColumn(), c.startColumn);
        const std::string after = s.screen.RowText(4);
        for (int column = 1; column <= kTextColumns; ++column) {
            const bool blank = column >= c.firstBlank && column <= c.lastBlank;
            const char expected = blank ? ' ' : before[static_cast<std::size_t>(column - 1)];
            EXPECT_EQ(after[static_cast<std::size_t>(column - 1)], expected) << column;
            if (blank) {
                // The blanks take the current background, set to 5 above, and not the one the cell
                // had before.
                EXPECT_EQ(s.screen.Cell(4, column).bg, 5);
            }
        }
    }
}

struct DigitCase {
    const char* what;
    // Enter counts only once minLen digits are in, and digits beyond maxLen are dropped without a
    // tone.
    int minLen, maxLen;
    std::vector<Keystroke> keys;
    // No value means F1 on the empty field, which a caller can tell from the 0 that Enter gives
    // there.
    std::optional<int> expected;
    std::string shown;  // columns 46 to 50 afterwards
    bool tones;
};

TEST(DigitField, TakesDigitsAsTheKeysSay) {
    // With 1, 2, Backspace and 7 the field holds 12, then 1, then 17, and Enter returns 17.
    // Backspace writes a blank over the digit, hence " ...." after the 9 is taken back, while
    // cells never typed in keep their dots. Leading zeros stay on the screen but not in the
    // result: "012" returns 12.
    const DigitCase cases[] = {
        {"three digits", 0, 3, {keys::Char('1'), keys::Char('2'), keys::Char('3'), keys::kEnter}, 123, "123..", false},
        {"a fourth digit is ignored silently", 0, 3,
         {keys::Char('1'), keys::Char('2'), keys::Char('3'), keys::Char('4'), keys::kEnter}, 123, "123..", false},
        {"Enter on the empty field gives 0", 0, 3, {keys::kEnter}, 0, ".....", false},
        {"Backspace on the empty field does nothing", 0, 3, {keys::kBackspace, keys::Char('5'), keys::kEnter}, 5,
         "5....", false},
        {"Backspace takes the last digit back", 0, 3,
         {keys::Char('1'), keys::Char('2'), keys::kBackspace, keys::Char('7'), keys::kEnter}, 17, "17...", false},
        {"Backspace to empty, then Enter", 0, 3, {keys::Char('9'), keys::kBackspace, keys::kEnter}, 0, " ....", false},
        {"leading zeros", 0, 3, {keys::Char('0'), keys::Char('1'), keys::Char('2'), keys::kEnter}, 12, "012..",
         false},
        {"F1 on the empty field gives nothing", 0, 3, {keys::F(1)}, std::nullopt, ".....", false},
        {"F1 after a digit is ignored", 0, 3, {keys::Char('7'), keys::F(1), keys::kEnter}, 7, "7....", false},
        {"Enter short of minLen is ignored", 2, 3,
         {keys::Char('4'), keys::kEnter, keys::Char('2'), keys::kEnter}, 42, "42...", false},
        {"a letter sounds the tones", 0, 3, {keys::Char('a'), keys::Char('3'), keys::kEnter}, 3, "3....", true},
        {"a cursor key sounds the tones", 0, 3, {keys::kLeft, keys::kEnter}, 0, ".....", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ScriptedConsole console(c.keys);
        ConversionState s(console, ".");
        s.screen.Color(0, 3);
        s.screen.Cls();
        s.screen.Locate(12, 46);
        // The dots mark the cells that the field has not written. Print moves the cursor on, so it
        // has to go back to column 46, where the field begins.
        s.screen.Print(".....");
        s.screen.Locate(12, 46);
        EXPECT_EQ(DigitField(s, c.minLen, c.maxLen), c.expected);
        EXPECT_EQ(console.KeysLeft(), 0u);
        EXPECT_EQ(s.screen.RowText(12).substr(45, 5), c.shown);
        // Backspace on the empty field must not erase the cell to the left of it.
        EXPECT_EQ(s.screen.CharAt(12, 45), ' ');
        EXPECT_EQ(console.Tones(), c.tones ? kErrorTones : std::vector<ToneCall>{});
        // The cursor is shown while the field waits and must be hidden again on leaving, by F1 as
        // well as by Enter.
        EXPECT_FALSE(s.screen.CursorVisible());
    }
}

TEST(DigitField, ShowsTheCursorWhereTheNextDigitGoes) {
    ScriptedConsole console({keys::Char('4'), keys::Char('2'), keys::kBackspace, keys::kEnter});
    ConversionState s(console, ".");
    s.screen.Locate(12, 46);
    DigitField(s, 0, 3);
    const auto& shown = console.Presented();
    ASSERT_EQ(shown.size(), 4u);
    // A snapshot shows the screen as it was before its key was read: the empty field, then 4, then
    // 42, then 4 again after the Backspace.
    const int expectedColumns[] = {46, 47, 48, 47};
    for (std::size_t i = 0; i < shown.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_TRUE(shown[i].CursorVisible());
        EXPECT_EQ(shown[i].CursorRow(), 12);
        EXPECT_EQ(shown[i].CursorColumn(), expectedColumns[i]);
    }
}

TEST(NumberText, HasNoLeadingSpace) {
    EXPECT_EQ(NumberText(7), "7");
    EXPECT_EQ(NumberText(0), "0");
    EXPECT_EQ(NumberText(12), "12");
    EXPECT_EQ(NumberText(-100), "-100");
}

TEST(ErrorTones, ThousandThenEightHundredHertzHalfATickEach) {
    ScriptedConsole console;
    ConversionState s(console, ".");
    ErrorTones(s);
    EXPECT_EQ(console.Tones(), kErrorTones);
}

TEST(TextScreen, PrintStopsAtTheLastColumn) {
    TextScreen screen;
    screen.Color(14, 1);
    screen.Locate(3, 78);
    // From column 78 only a, b and c fit. The rest is dropped rather than wrapped to row 4, and
    // the cursor ends on 81, one past the last column.
    screen.Print("abcdef");
    EXPECT_EQ(screen.RowText(3).substr(77), "abc");
    EXPECT_EQ(screen.CharAt(4, 1), ' ');
    EXPECT_TRUE(screen.Cell(3, 80) == (TextCell{'c', 14, 1}));
    EXPECT_EQ(screen.CursorColumn(), 81);
    // Row 0 and row 26 lie off the screen and read as a default cell.
    EXPECT_TRUE(screen.Cell(0, 1) == TextCell{});
    EXPECT_TRUE(screen.Cell(26, 81) == TextCell{});
}

TEST(Cp437, LineCharactersAndTextAsUnicode) {
    struct Case { std::uint8_t code; char32_t unicode; };
    // Code 0 comes out as a blank, and 127 as the house sign U+2302 rather than a control
    // character. Codes above 127 do not match Unicode: 130 is U+00E9.
    constexpr Case kCases[] = {
        {218, U'\u250C'}, {191, U'\u2510'}, {192, U'\u2514'}, {217, U'\u2518'},
        {196, U'\u2500'}, {179, U'\u2502'}, {195, U'\u251C'}, {180, U'\u2524'},
        {'A', U'A'}, {' ', U' '}, {0, U' '}, {130, U'\u00E9'}, {176, U'\u2591'},
        {219, U'\u2588'}, {225, U'\u00DF'}, {254, U'\u25A0'}, {127, U'\u2302'},
    };
    // The code is printed as an int because a std::uint8_t would be streamed as a character.
    for (const auto& c : kCases) EXPECT_EQ(Cp437ToUnicode(c.code), c.unicode) << int(c.code);
}

TEST(Cp437, ScreenTextTrimsBlankRowsAndTrailingSpaces) {
    TextScreen screen;
    screen.Locate(3, 2);
    screen.PutChar(218);
    screen.PutChar(196);
    screen.Locate(5, 1);
    screen.Print("Done.   ");
    // Blank rows are dropped before the first text and after the last, but row 4 lies between two
    // texts and stays as an empty line. The blank in column 1 of row 3 stays too, as only trailing
    // ones are cut. Code 218 becomes U+250C, which is E2 94 8C in UTF-8.
    EXPECT_EQ(ScreenText(screen), " \xE2\x94\x8C\xE2\x94\x80\n"
                                  "\n"
                                  "Done.\n");
    // A blank screen gives no text at all, not even a newline.
    EXPECT_EQ(ScreenText(TextScreen{}), "");
}

}  // namespace
}  // namespace vh::data
