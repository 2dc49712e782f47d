/*
 * Checks the glyph tables that screen text is drawn with and read back by. A table holds 16 bytes
 * for each character code. FindRomGlyphs runs before MakeInvertedGlyphs throughout, since the
 * inverted bytes are worked out from the table it finds. The later tests select one of the two
 * tables on a surface, write characters and compare pixels, or read a cell back through the table
 * selected at that moment.
 */
#include "surface/glyphs.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <string>

#include "surface/surface.h"

namespace vh {
namespace {

// Copies out one character so that whole shapes can be compared. Glyphs lie end to end in code
// order, so '0', code 48, starts at byte 768.
std::array<std::uint8_t, kGlyphBytes> Glyph(const std::uint8_t* table, int code) {
    std::array<std::uint8_t, kGlyphBytes> g{};
    for (int i = 0; i < kGlyphBytes; ++i) {
        g[i] = table[code * kGlyphBytes + i];
    }
    return g;
}

TEST(GlyphBuiltIn, DigitZeroIsTheUnslashedVgaShape) {
    const std::array<std::uint8_t, kGlyphBytes> zero = {0x00, 0x00, 0x38, 0x6C, 0xC6, 0xC6, 0xD6, 0xD6,
                                                        0xC6, 0xC6, 0x6C, 0x38, 0x00, 0x00, 0x00, 0x00};
    EXPECT_EQ(Glyph(BuiltInGlyphs(), '0'), zero);
}

TEST(GlyphBuiltIn, CodesTwentyFourToTwentySevenAreTheFourArrows) {
    using G = std::array<std::uint8_t, kGlyphBytes>;
    const G up = {0x00, 0x00, 0x18, 0x3C, 0x7E, 0x18, 0x18, 0x18, 0x18, 0x18, 0x18, 0x18, 0x00, 0x00, 0x00, 0x00};
    const G down = {0x00, 0x00, 0x18, 0x18, 0x18, 0x18, 0x18, 0x18, 0x18, 0x7E, 0x3C, 0x18, 0x00, 0x00, 0x00, 0x00};
    const G right = {0x00, 0x00, 0x00, 0x00, 0x00, 0x18, 0x0C, 0xFE, 0x0C, 0x18, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00};
    const G left = {0x00, 0x00, 0x00, 0x00, 0x00, 0x30, 0x60, 0xFE, 0x60, 0x30, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00};
    EXPECT_EQ(Glyph(BuiltInGlyphs(), 24), up);
    EXPECT_EQ(Glyph(BuiltInGlyphs(), 25), down);
    EXPECT_EQ(Glyph(BuiltInGlyphs(), 26), right);
    EXPECT_EQ(Glyph(BuiltInGlyphs(), 27), left);
}

TEST(GlyphBuiltIn, EveryCodeUpTo127ButTheBlankHasAShape) {
    for (int code = 1; code < 128; ++code) {
        const auto g = Glyph(BuiltInGlyphs(), code);
        const bool blank = g == std::array<std::uint8_t, kGlyphBytes>{};
        // Comparing the two conditions works both ways: the space must be empty and no other code
        // may be. Code 0 is left out of the loop.
        EXPECT_EQ(blank, code == ' ') << code;
    }
    // Distinct letters and digits, so that a cell reads back as what was written.
    for (int a = '!'; a <= '~'; ++a) {
        // Starting b at a + 1 compares each pair once, 4371 pairs for the 94 characters.
        for (int b = a + 1; b <= '~'; ++b) {
            EXPECT_NE(Glyph(BuiltInGlyphs(), a), Glyph(BuiltInGlyphs(), b)) << a << " " << b;
        }
    }
}

TEST(GlyphSetsTest, InvertedSetIsTheRomSetInvertedForCodesBelow128) {
    GlyphSets sets;
    FindRomGlyphs(sets);
    MakeInvertedGlyphs(sets);
    EXPECT_EQ(sets.RomGlyphTable, BuiltInGlyphs());
    EXPECT_EQ(sets.InvertedGlyphTable, sets.InvertedGlyphs.data());
    // 2048 bytes are 128 codes of 16 bytes. Taking a byte from 255 flips all its bits, so 0x38
    // becomes 0xC7.
    for (int i = 0; i < 2048; ++i) {
        ASSERT_EQ(sets.InvertedGlyphs[i], 255 - sets.RomGlyphTable[i]) << i;
    }
    // The upper half is not inverted but stays zero, so those codes have no pixel in the
    // foreground colour.
    for (std::size_t i = 2048; i < sets.InvertedGlyphs.size(); ++i) {
        ASSERT_EQ(sets.InvertedGlyphs[i], 0) << i;
    }
}

TEST(GlyphSetsTest, TextInBothSetsGivesExactColourInverseCells) {
    GlyphSets sets;
    FindRomGlyphs(sets);
    MakeInvertedGlyphs(sets);
    Surface rom;
    Surface inverted;
    for (Surface* s : {&rom, &inverted}) {
        s->EnterGraphicsScreen();
        s->SetForegroundColour(11);
        SelectGlyphs(*s, s == &rom ? sets.RomGlyphTable : sets.InvertedGlyphTable);
        for (int code = 0; code < 128; ++code) {
            // Text positions count from 1 and each row takes 64 codes, so code 100 goes to row 2,
            // column 37.
            s->SetTextPosition(1 + code / 64, 1 + code % 64);
            s->WriteText(std::string(1, static_cast<char>(code)));
        }
    }
    for (int y = 0; y < 32; ++y) {
        for (int x = 0; x < 64 * 8; ++x) {
            // A pixel drawn in colour 11 by one set is left at 0 by the other, so the two always
            // add up to 11.
            ASSERT_EQ(rom.At(x, y) + inverted.At(x, y), 11) << x << "," << y;
        }
    }
}

TEST(GlyphSetsTest, CodesAbove127AreBlackCellsInTheInvertedSet) {
    GlyphSets sets;
    FindRomGlyphs(sets);
    MakeInvertedGlyphs(sets);
    Surface s;
    s.EnterGraphicsScreen();
    // Without this fill the black cells could not be told from a screen that was never written to.
    s.FillBox(0, 0, 639, 479, 11);  // a panel
    s.SetForegroundColour(11);
    SelectGlyphs(s, sets.InvertedGlyphTable);
    for (int code = 128; code < 256; ++code) {
        s.SetTextPosition(1 + (code - 128) / 64, 1 + (code - 128) % 64);
        s.WriteText(std::string(1, static_cast<char>(code)));
    }
    for (int y = 0; y < 32; ++y) {
        for (int x = 0; x < 64 * 8; ++x) {
            ASSERT_EQ(s.At(x, y), 0) << x << "," << y;
        }
    }
    // Column 64 ends at x 511, so this pixel shows that writing stopped at the edge of the last
    // cell.
    EXPECT_EQ(s.At(64 * 8, 0), 11);
}

TEST(GlyphSetsTest, SelectedTableDecidesHowACellReads) {
    GlyphSets sets;
    FindRomGlyphs(sets);
    MakeInvertedGlyphs(sets);
    Surface s;
    s.EnterGraphicsScreen();
    s.SetForegroundColour(11);
    SelectGlyphs(s, sets.InvertedGlyphTable);
    s.SetTextPosition(3, 3);
    s.WriteText("G");
    EXPECT_EQ(s.ReadTextCell(3, 3), 'G');
    SelectGlyphs(s, sets.RomGlyphTable);
    // A cell stores pixels, not a character code. The G drawn with the inverted glyphs no longer
    // matches the G of the newly selected table until it is written again.
    EXPECT_NE(s.ReadTextCell(3, 3), 'G');  // cells drawn before keep their look
    s.SetTextPosition(3, 3);
    s.WriteText("G");
    EXPECT_EQ(s.ReadTextCell(3, 3), 'G');
    // Selecting nothing falls back to the built-in glyphs.
    SelectGlyphs(s, nullptr);
    EXPECT_EQ(s.GlyphTable(), BuiltInGlyphs());
}

}  // namespace
}  // namespace vh
