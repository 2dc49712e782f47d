#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "dialog_rig.h"
#include "map_utility/entry_fields.h"
#include "map_utility/panels.h"

namespace vh {
namespace {

using testing::DialogRig;
using testing::Finishes;
using testing::Script;

const std::vector<ToneEvent> kRefusal = {{1000, 0.5}, {800, 0.5}};

// Refusals(2) is 1000, 800, 1000, 800. The tests compare complete lists, so order and count both
// matter, and n = 0 demands silence.
std::vector<ToneEvent> Refusals(int n) {
    std::vector<ToneEvent> tones;
    for (int i = 0; i < n; ++i) tones.insert(tones.end(), kRefusal.begin(), kRefusal.end());
    return tones;
}

// A light-cyan area with a mask of underscores at row 10 from column 20,
// the text position on its first cell and the inverted glyphs selected,
// as a dialog sets it up before calling a field.
void PrepareField(DialogRig& rig, std::string_view mask) {
    // The colour matters: the cursor is an xor with 11, so background under it turns to 0, and the
    // cursor test expects a plain 11 in the cell beside it.
    rig.s.screen.FillBox(0, 0, 639, 479, 11);
    SelectGlyphs(rig.s.screen, rig.s.glyphs.InvertedGlyphTable);
    rig.s.screen.SetTextPosition(10, 20);
    rig.s.screen.WriteText(mask);
    rig.s.screen.SetTextPosition(10, 20);
}

TEST(EntryFields, ToggleCursorInvertsRowsOneToThirteenAndUndoesItself) {
    DialogRig rig;
    PrepareField(rig, "7");
    const auto before = rig.Pixels();
    ToggleCursor(rig.s);
    const Surface& g = rig.s.screen;
    // Cells count from 1 and measure 8 by 16 pixels, so row 10, column 20 starts at x 152, y 144.
    const int x0 = 8 * 19, y0 = 16 * 9;
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 8; ++x) {
            // The copy is one flat array, row after row. Under the cursor an 11 becomes 0, while
            // pixel rows 0, 14 and 15 of the cell must keep their colour.
            const int was = before[static_cast<std::size_t>(y0 + y) * kScreenWidth + x0 + x];
            const int expected = (y >= 1 && y <= 13) ? (was ^ 11) : was;
            ASSERT_EQ(g.At(x0 + x, y0 + y), expected) << x << "," << y;
        }
    EXPECT_EQ(g.At(x0 + 8, y0 + 5), 11) << "the next cell is untouched";
    ToggleCursor(rig.s);
    EXPECT_EQ(rig.Pixels(), before);
}

// A script has to bring the field to its end, because the test asserts that it finished.
// `refusals` counts refused keys, and one such key stands for two tone events.
struct NumberCase {
    const char* what;
    int minLen, maxLen;
    std::vector<ScriptStep> script;
    std::string result;
    int refusals;
};

TEST(EntryFields, NumberFieldKeys) {
    const NumberCase cases[] = {
        {"Enter after three of four digits is ignored, a fifth digit too", 4, 4,
         Script({Type("123"), Key(keys::kEnter), Type("45"), Key(keys::kEnter)}), "1234", 0},
        {"a letter sounds the tones and changes nothing", 1, 4, Script({Type("1a2"), Key(keys::kEnter)}), "12", 1},
        {"extended keys are refused", 1, 4,
         Script({Key('5'), Key(keys::F(1)), Key(keys::kUp), Key(keys::kLeft), Key(keys::kEnter)}), "5", 3},
        {"Backspace drops the last digit", 1, 4, Script({Type("12"), Key(keys::kBackspace), Type("3"), Key(keys::kEnter)}),
         "13", 0},
        {"Backspace on an empty field does nothing", 1, 2,
         Script({Key(keys::kBackspace), Type("9"), Key(keys::kEnter)}), "9", 0},
        {"Escape returns nothing", 1, 4, Script({Type("12"), Key(keys::kEscape)}), "", 0},
        {"one digit finishes a one-digit field at once", 1, 1, Script({Key('7')}), "7", 0},
        {"Enter on an empty field with no minimum", 0, 3, Script({Key(keys::kEnter)}), "", 0},
        {"blank and punctuation are refused", 1, 4, Script({Key(' '), Key('-'), Type("4"), Key(keys::kEnter)}), "4", 2},
        {"the unshifted top row of a French layout: every key refused, letters beyond ASCII too", 0, 4,
         Script({TypeLayoutText("&\u00e9\"'(-\u00e8_\u00e7\u00e0"), Key(keys::kEnter)}), "", 10},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        DialogRig rig(c.script);
        PrepareField(rig, std::string(static_cast<std::size_t>(c.maxLen), '_'));
        std::string result = "unset";
        ASSERT_TRUE(Finishes([&] { result = NumberField(rig.s, c.minLen, c.maxLen); }));
        EXPECT_EQ(result, c.result);
        EXPECT_EQ(rig.host.Tones(), Refusals(c.refusals));
        if (c.result != "") {
            // The digits cover the mask; the cursor is gone.
            std::string shown = c.result + std::string(static_cast<std::size_t>(c.maxLen) - c.result.size(), '_');
            EXPECT_EQ(rig.DialogText(10, 20, c.maxLen), shown);
        }
    }
}

TEST(EntryFields, NumberFieldBackspacePutsTheUnderscoreBack) {
    DialogRig rig(Script({Type("12"), Key(keys::kBackspace)}));
    PrepareField(rig, "____");
    // The minimum of four digits is not reached, so the field is still open when the script ends.
    // Two digits took the cursor to column 22, and Backspace brings it back to 21.
    EXPECT_FALSE(Finishes([&] { NumberField(rig.s, 4, 4); }));
    // The cursor sits on the second cell; take it off to read the cells.
    EXPECT_EQ(rig.s.screen.TextColumn(), 21);
    Surface g = rig.Frame();
    rig.RemoveCursor(g, 10, 21);
    EXPECT_EQ(rig.DialogText(g, 10, 20, 4), "1___");
}

// The first Enter must find the field still empty and be ignored. Had the refused x been stored,
// that Enter would end the field before the 3 arrives.
TEST(EntryFields, NumberFieldKeepsNoLetterForLater) {
    DialogRig rig(Script({Key('x'), Key(keys::kEnter), Key('3'), Key(keys::kEnter)}));
    PrepareField(rig, "__");
    std::string result;
    ASSERT_TRUE(Finishes([&] { result = NumberField(rig.s, 1, 2); }));
    EXPECT_EQ(result, "3");
}

struct TextCase {
    const char* what;
    int minLen, maxLen;
    const char* defaultText;
    std::vector<ScriptStep> script;
    std::string result;
    int refusals;
};

TEST(EntryFields, TextFieldDefaultsAndKeys) {
    const TextCase cases[] = {
        {"Enter at once returns the default", 1, 20, "Arden", Script({Key(keys::kEnter)}), "Arden", 0},
        {"trailing blanks of the default are dropped", 1, 20, "Arden   ", Script({Key(keys::kEnter)}), "Arden", 0},
        {"the first letter replaces the default", 1, 20, "Arden", Script({Key('K'), Key(keys::kEnter)}), "K", 0},
        {"Escape after typing returns the default", 1, 20, "Arden", Script({Type("Ke"), Key(keys::kEscape)}), "Arden",
         0},
        {"exclamation mark and comma are refused", 1, 20, "", Script({Type("A!,b"), Key(keys::kEnter)}), "Ab", 2},
        {"a letter beyond ASCII from a German layout is refused", 1, 20, "",
         Script({TypeLayoutText("S\u00fcderholm"), Key(keys::kEnter)}), "Sderholm", 1},
        {"a blank is accepted", 1, 20, "Arden", Script({Key(' '), Key(keys::kEnter)}), " ", 0},
        {"apostrophe, hyphen, full stop and digits", 1, 20, "",
         Script({Type("O'Dell-Tor 2."), Key(keys::kEnter)}), "O'Dell-Tor 2.", 0},
        {"a full field ignores more", 1, 3, "", Script({Type("abcd"), Key(keys::kEnter)}), "abc", 0},
        {"Backspace then retype", 1, 20, "Arden", Script({Type("Kx"), Key(keys::kBackspace), Type("y"), Key(keys::kEnter)}),
         "Ky", 0},
        {"everything erased: Enter returns the default again", 1, 20, "Arden",
         Script({Type("K"), Key(keys::kBackspace), Key(keys::kEnter)}), "Arden", 0},
        {"Backspace on the untouched default does nothing", 1, 20, "Arden",
         Script({Key(keys::kBackspace), Key(keys::kEnter)}), "Arden", 0},
        {"no default and minimum 1: Enter waits for a character", 1, 20, "",
         Script({Key(keys::kEnter), Key('Q'), Key(keys::kEnter)}), "Q", 0},
        {"extended keys are refused", 1, 20, "Arden", Script({Key(keys::kUp), Key(keys::F(2)), Key(keys::kEnter)}),
         "Arden", 2},
        {"a default shorter than the minimum is not taken", 3, 20, "Ab",
         Script({Key(keys::kEnter), Type("Tor"), Key(keys::kEnter)}), "Tor", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        DialogRig rig(c.script);
        PrepareField(rig, "");
        std::string result = "unset";
        ASSERT_TRUE(Finishes([&] { result = TextField(rig.s, c.minLen, c.maxLen, c.defaultText); }));
        EXPECT_EQ(result, c.result);
        EXPECT_EQ(rig.host.Tones(), Refusals(c.refusals));
    }
}

TEST(EntryFields, TextFieldFirstLetterBlanksTheDefaultCells) {
    DialogRig rig(Script({Key('K')}));
    PrepareField(rig, "");
    EXPECT_FALSE(Finishes([&] { TextField(rig.s, 1, 20, "Arden"); }));
    Surface g = rig.Frame();
    rig.RemoveCursor(g, 10, 21);  // the cursor sits after the K
    // Six cells take in the five of "Arden" and one beyond, so a leftover "rden" would show.
    EXPECT_EQ(rig.DialogText(g, 10, 20, 6), "K     ");
}

TEST(EntryFields, TextFieldShowsTheDefaultUntilTyping) {
    // Even an empty script gets the rig's quiet polls at its end, which give the field time to
    // draw and wait.
    DialogRig rig;
    PrepareField(rig, "");
    EXPECT_FALSE(Finishes([&] { TextField(rig.s, 1, 20, "Arden"); }));
    EXPECT_EQ(rig.s.screen.TextColumn(), 20) << "the cursor stands on the default's first cell";
    Surface g = rig.Frame();
    // The cursor's xor changes the glyph's pixels, so the cell must not read as "A" until the
    // block is removed.
    EXPECT_NE(rig.DialogText(g, 10, 20, 1), "A");
    rig.RemoveCursor(g, 10, 20);
    EXPECT_EQ(rig.DialogText(g, 10, 20, 5), "Arden");
}

TEST(EntryFields, NameEntryBoxAsksAndRestores) {
    DialogRig rig(Script({Type("Tor"), Key(keys::kEnter)}));
    rig.PaintBackground();
    const auto before = rig.Pixels();
    std::string name;
    // Cells of row 12 from column 21: the label at column 22.
    const int x1 = 160, x2 = 400, y1 = 175, y2 = 192;
    // Row 12 covers y 176 to 191, so the box reaches one pixel beyond it above and below; x 160 is
    // the left edge of column 21.
    ASSERT_TRUE(Finishes([&] { name = NameEntryBox(rig.s, {x1, y1, x2, y2}, "Arden"); }));
    EXPECT_EQ(name, "Tor");
    EXPECT_EQ(rig.Pixels(), before);
}

TEST(EntryFields, NameEntryBoxLayout) {
    DialogRig rig(Script({Key('B')}));
    EXPECT_FALSE(Finishes([&] { NameEntryBox(rig.s, {160, 175, 400, 192}, "Arden"); }));
    Surface g = rig.Frame();
    // The label takes columns 22 to 27, the B stands in 28 and the cursor in 29.
    rig.RemoveCursor(g, 12, 29);
    EXPECT_EQ(rig.DialogText(g, 12, 22, 12), "Name: B     ");
}

// Column 0 stands for a cancelled entry, which the test turns into an empty optional.
struct HexEntryCase {
    const char* what;
    std::vector<ScriptStep> script;
    int column, row;
};

TEST(EntryFields, HexNumberEntryAcceptsOnlyHexesOfTheMap) {
    // The first two digits are the column and the last two the row. In "Enter after three digits
    // waits" the early Enter is ignored and the next digit makes 1231, hence column 12, row 31.
    const HexEntryCase cases[] = {
        {"the last hex", Script({Type("4439"), Key(keys::kEnter)}), 44, 39},
        {"column first, then row", Script({Type("0512"), Key(keys::kEnter)}), 5, 12},
        {"the first hex", Script({Type("0101"), Key(keys::kEnter)}), 1, 1},
        {"column 45, row 40 and 0000 are asked again",
         Script({Type("4500"), Key(keys::kEnter), Type("0140"), Key(keys::kEnter), Type("0000"), Key(keys::kEnter),
                 Type("4439"), Key(keys::kEnter)}),
         44, 39},
        {"Enter after three digits waits", Script({Type("123"), Key(keys::kEnter), Type("1"), Key(keys::kEnter)}), 12,
         31},
        {"Escape cancels", Script({Type("12"), Key(keys::kEscape)}), 0, 0},
        {"Escape after a rejected number", Script({Type("4500"), Key(keys::kEnter), Key(keys::kEscape)}), 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        DialogRig rig(c.script);
        rig.PaintBackground();
        const auto before = rig.Pixels();
        // No case expects this value, so a result that was not assigned fails the comparison.
        std::optional<Hex> hex = Hex{-1, -1};
        ASSERT_TRUE(Finishes([&] { hex = HexNumberEntry(rig.s, 24, 2); }));
        EXPECT_EQ(hex, c.column == 0 ? std::nullopt : std::optional<Hex>(Hex{c.column, c.row}));
        EXPECT_EQ(rig.Pixels(), before);
        // A number off the map is asked again silently; the tones belong to refused keys.
        EXPECT_TRUE(rig.host.Tones().empty());
    }
}

TEST(EntryFields, HexNumberEntryShowsAnEmptyMaskAfterARejectedNumber) {
    for (const char* rejected : {"4500", "0140", "0000", "9999"}) {
        SCOPED_TRACE(rejected);
        DialogRig rig(Script({Type(rejected), Key(keys::kEnter)}));
        EXPECT_FALSE(Finishes([&] { HexNumberEntry(rig.s, 24, 2); }));
        // The label starts in column 25 and is 12 cells long, so the emptied mask begins in column
        // 37.
        EXPECT_EQ(rig.s.screen.TextColumn(), 37);
        Surface g = rig.Frame();
        rig.RemoveCursor(g, 2, 37);
        EXPECT_EQ(rig.DialogText(g, 2, 25, 16), "Hex Number: ____");
        // The panel spans 18 cells on the one row: x 184..328, y 15..32.
        EXPECT_EQ(g.At(184, 20), 0);
        EXPECT_EQ(g.At(328, 20), 0);
        // x 188 lies in the blank cell before the label, which starts at x 192, so the panel's own
        // colour shows there.
        EXPECT_EQ(g.At(188, 20), 11);
        EXPECT_EQ(g.At(200, 12), 0);  // frame top at y1 - 3
    }
}

}  // namespace
}  // namespace vh
