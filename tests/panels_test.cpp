#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "dialog_rig.h"
#include "map_utility/game_changes.h"
#include "map_utility/panels.h"
#include "map_utility/shared_writes.h"
#include "surface/png_writer.h"

namespace vh {
namespace {

using testing::DialogRig;
using testing::Finishes;
using testing::MenuKeys;
using testing::Script;

// Text cells, counted from 1 with both ends included, and the pixel box expected for them. A cell
// is 8 by 16 pixels: x1 = 8 * (leftCol - 1), x2 = 8 * rightCol, y1 = 16 * topRow - 17 but not
// below 0, y2 = 16 * bottomRow. For the title box, 16 * 14 - 17 = 207 and 16 * 18 = 288.
struct CellBoxCase {
    int leftCol, rightCol, topRow, bottomRow;
    int x1, x2, y1, y2;
};
constexpr CellBoxCase kCellBoxes[] = {
    {28, 53, 14, 18, 216, 424, 207, 288},  // the title box
    {35, 47, 2, 7, 272, 376, 15, 112},     // the Help menu
    {1, 80, 1, 30, 0, 640, 0, 480},        // top row: 16 - 17 would be -1
    {1, 1, 1, 1, 0, 8, 0, 16},
    {10, 12, 2, 2, 72, 96, 15, 32},
};

TEST(Panels, CellBoxPixels) {
    for (const auto& c : kCellBoxes) {
        SCOPED_TRACE(::testing::Message() << c.leftCol << ".." << c.rightCol << " x " << c.topRow << ".." << c.bottomRow);
        // Rect takes its corners as x1, y1, x2, y2, while the table lists both x values first.
        EXPECT_EQ(CellBoxPixels(c.leftCol, c.rightCol, c.topRow, c.bottomRow), (Rect{c.x1, c.y1, c.x2, c.y2}));
    }
}

// Both corners belong to the block. The words value is one less than the number of 16-bit words,
// like the last index of an array counted from 0. For 0..8 by 0..0 the block is 4 + 4 x 2 = 12
// bytes, or 6 words, so words is 5.
struct WordsCase {
    int x1, x2, y1, y2, words;
};
constexpr WordsCase kWords[] = {
    {0, 7, 0, 0, 3},            // 4 + 4 x 1 x 1 bytes
    {0, 8, 0, 0, 5},            // nine pixels need two bytes per plane
    {216, 424, 204, 291, 4753}, // the title box with its frame: 4 + 4 x 88 x 27 bytes
    {0, 639, 0, 479, 76801},    // the whole screen
};

TEST(Panels, CapturedBlockHoldsItsWords) {
    DialogRig rig;
    for (const auto& c : kWords) {
        SCOPED_TRACE(::testing::Message() << c.x1 << "," << c.y1 << " - " << c.x2 << "," << c.y2);
        const ImageBlock block = rig.s.screen.CaptureImage(c.x1, c.y1, c.x2, c.y2);
        EXPECT_EQ(block.Bytes().size(), static_cast<std::size_t>(c.words + 1) * 2);
    }
}

// The frame is four pixels thick. At the sides it lies inside the rectangle, from x1 to x1 + 3,
// but at the top and bottom it starts three pixels outside, so a caller that saves the screen must
// take in rows y1 - 3 to y2 + 3.
TEST(Panels, DrawPanelFrameReachesThreePixelsAboveAndBelow) {
    DialogRig rig;
    rig.PaintBackground();
    const auto before = rig.Pixels();
    const int x1 = 100, x2 = 200, y1 = 50, y2 = 90;
    DrawPanel(rig.s, {x1, y1, x2, y2});
    const Surface& g = rig.s.screen;
    // Down the left side at mid height: black, cyan, cyan, black, then the fill.
    const int ym = 70;
    EXPECT_EQ(g.At(x1, ym), 0);
    EXPECT_EQ(g.At(x1 + 1, ym), 3);
    EXPECT_EQ(g.At(x1 + 2, ym), 3);
    EXPECT_EQ(g.At(x1 + 3, ym), 0);
    EXPECT_EQ(g.At(x1 + 4, ym), 11);
    EXPECT_EQ(g.At(x2, ym), 0);
    EXPECT_EQ(g.At(x2 - 3, ym), 0);
    EXPECT_EQ(g.At(x2 - 4, ym), 11);
    // Across the top and the bottom at mid width.
    const int xm = 150;
    EXPECT_EQ(g.At(xm, y1 - 3), 0);
    EXPECT_EQ(g.At(xm, y1 - 2), 3);
    EXPECT_EQ(g.At(xm, y1 - 1), 3);
    EXPECT_EQ(g.At(xm, y1), 0);
    EXPECT_EQ(g.At(xm, y1 + 1), 11);
    EXPECT_EQ(g.At(xm, y2 + 3), 0);
    EXPECT_EQ(g.At(xm, y2), 0);
    // Nothing outside (x1, y1-3)-(x2, y2+3) changes.
    for (int y = 0; y < kScreenHeight; ++y)
        for (int x = 0; x < kScreenWidth; ++x) {
            const bool inside = x >= x1 && x <= x2 && y >= y1 - 3 && y <= y2 + 3;
            if (!inside) {
                ASSERT_EQ(g.At(x, y), before[static_cast<std::size_t>(y) * kScreenWidth + x]) << x << "," << y;
            }
        }
}

TEST(Panels, PanelPutsBackExactlyWhatWasUnderIt) {
    DialogRig rig;
    rig.PaintBackground();
    const auto before = rig.Pixels();
    {
        Panel outer(rig.s, {80, 100, 400, 300});
        const auto withOuter = rig.Pixels();
        {
            // The inner panel overlaps the outer one and also reaches past it, so what it saves is
            // partly the outer panel. It has to go first, or closing it would bring pieces of the
            // outer panel back.
            Panel inner(rig.s, {200, 150, 480, 350});
            EXPECT_NE(rig.Pixels(), withOuter);
        }
        EXPECT_EQ(rig.Pixels(), withOuter) << "the inner panel unstacks first";
        outer.Close();
        EXPECT_EQ(rig.Pixels(), before);
        // This pixel lies inside the closed panel's area. It is set after Close, so a second
        // restore by the destructor would wipe it out.
        rig.s.screen.SetPixel(90, 120, 4);
    }
    // Closing twice (Close, then the destructor) puts the pixels back only once.
    EXPECT_EQ(rig.s.screen.At(90, 120), 4);
}

// The box starts at y 0, so the frame's three rows above it fall off the screen; what is visible
// must still come back whole.
TEST(Panels, PanelOnTheTopRowKeepsTheScreen) {
    DialogRig rig;
    rig.PaintBackground();
    const auto before = rig.Pixels();
    { Panel p(rig.s, CellBoxPixels(1, 20, 1, 3)); }
    EXPECT_EQ(rig.Pixels(), before);
}

TEST(Panels, HighlightCellsSwapsGlyphSetsAndBack) {
    DialogRig rig;
    rig.s.screen.FillBox(0, 0, 639, 479, 11);
    SelectGlyphs(rig.s.screen, rig.s.glyphs.InvertedGlyphTable);
    rig.s.screen.SetTextPosition(5, 10);
    rig.s.screen.WriteText("Terrain Key");
    const auto plain = rig.Pixels();

    // The same text drawn with the ROM glyphs, for comparison.
    DialogRig reference;
    reference.s.screen.FillBox(0, 0, 639, 479, 11);
    SelectGlyphs(reference.s.screen, reference.s.glyphs.InvertedGlyphTable);
    reference.s.screen.SetTextPosition(5, 10);
    reference.s.screen.WriteText("T");
    SelectGlyphs(reference.s.screen, reference.s.glyphs.RomGlyphTable);
    reference.s.screen.WriteText("errain ");
    SelectGlyphs(reference.s.screen, reference.s.glyphs.InvertedGlyphTable);
    reference.s.screen.WriteText("Key");

    // The selected glyphs and the text position are the caller's, both ways.
    HighlightCells(rig.s, 5, 11, 7, true);
    EXPECT_EQ(rig.Pixels(), reference.Pixels());
    EXPECT_EQ(rig.s.screen.GlyphTable(), rig.s.glyphs.InvertedGlyphTable);
    EXPECT_EQ(rig.s.screen.TextRow(), 5);
    EXPECT_EQ(rig.s.screen.TextColumn(), 21);

    SelectGlyphs(rig.s.screen, rig.s.glyphs.RomGlyphTable);
    HighlightCells(rig.s, 5, 11, 7, false);
    EXPECT_EQ(rig.Pixels(), plain);
    EXPECT_EQ(rig.s.screen.GlyphTable(), rig.s.glyphs.RomGlyphTable);
    EXPECT_EQ(rig.s.screen.TextColumn(), 21);
}

// The panels that refuse a change, over a background of every colour: each
// one's strip of the screen while it waits, one under the other, matches the
// golden picture pixel for pixel (a picture that differs is written beside it
// as -ACTUAL.png); the bell rings once, and the key puts the screen back.
TEST(RefusalPanels, MatchTheGoldenPicture) {
    struct PanelCase {
        const char* what;
        std::function<void(MapState&)> show;
    };
    const PanelCase cases[] = {
        {"could not be written", [](MapState& s) { ShowChangeRefused(s, "1650.007"); }},
        {"is missing", [](MapState& s) { ShowChangeRefused(s, "1650.007", ChangeFailure::Missing); }},
        {"history not written",
         [](MapState& s) { ShowChangeRefused(s, "2950.123", ChangeFailure::HistoryNotWritten); }},
        {"in use by another program", [](MapState& s) { ShowInUseByAnotherProgram(s, "1650.007"); }},
        {"changed by another program", [](MapState& s) { ShowChangedByAnotherProgram(s, "2950.123"); }},
    };
    // Both widths of panel with their frames and a little of the screen around.
    constexpr int kX1 = 150, kX2 = 489, kY1 = 214, kY2 = 265;
    constexpr int kWidth = kX2 - kX1 + 1, kStrip = kY2 - kY1 + 1;
    const int count = static_cast<int>(std::size(cases));
    std::vector<std::uint8_t> picture;
    for (const PanelCase& c : cases) {
        SCOPED_TRACE(c.what);
        DialogRig rig({Key(keys::kEnter)});
        rig.PaintBackground();
        const auto before = rig.Pixels();
        c.show(rig.s);
        EXPECT_EQ(rig.host.Bells(), 1);
        EXPECT_EQ(rig.Pixels(), before) << "the screen is put back";
        const Surface frame = rig.Frame();
        for (int y = 0; y < kScreenHeight; ++y) {
            for (int x = 0; x < kScreenWidth; ++x) {
                const bool near = x >= kX1 && x <= kX2 && y >= kY1 && y <= kY2;
                if (near) {
                    picture.push_back(frame.At(x, y));
                } else {
                    ASSERT_EQ(frame.At(x, y), before[static_cast<std::size_t>(y) * kScreenWidth + x]) << x << "," << y;
                }
            }
        }
    }
    const std::filesystem::path golden = std::filesystem::path(VH_SOURCE_DIR) / "tests/fixtures/refusal_panels.png";
    if (!std::filesystem::exists(golden)) {
        ASSERT_TRUE(WritePng(golden, kWidth, kStrip * count, picture));
        FAIL() << "wrote " << golden << ": look at it and commit it";
    }
    const auto image = ReadPng(golden);
    ASSERT_TRUE(image.has_value());
    ASSERT_EQ(image->width, kWidth);
    ASSERT_EQ(image->height, kStrip * count);
    for (int y = 0; y < kStrip * count; ++y) {
        for (int x = 0; x < kWidth; ++x) {
            if (image->IndexAt(x, y) != picture[static_cast<std::size_t>(y) * kWidth + x]) {
                std::filesystem::path actual = golden;
                actual.replace_filename("refusal_panels-ACTUAL.png");
                WritePng(actual, kWidth, kStrip * count, picture);
                FAIL() << cases[y / kStrip].what << ": pixel " << kX1 + x << "," << kY1 + y % kStrip
                       << " differs; the panels as drawn are in " << actual;
            }
        }
    }
}

// A menu of four items at columns 30..45 from row 5 (panel rows 5..8).
const std::vector<std::string> kItems = {"Alpha", "Beta", "Gamma", "Delta"};
// Item text starts one column inside the panel, so it has columns 31 to 44, which is 14 cells.
constexpr int kLeft = 30, kRight = 45, kTop = 5;

// The pointer goes to the middle of a cell: row 7, column 35 gives x = 8 * 35 - 4 = 276 and y = 16
// * 7 - 8 = 104.
std::vector<ScriptStep> PressDragRelease(int fromRow, int fromCol, int toRow, int toCol) {
    return {MoveTo(8 * fromCol - 4, 16 * fromRow - 8), Press(), MoveTo(8 * toCol - 4, 16 * toRow - 8), Release()};
}

// The choice counts items from 1, and 0 means the menu was cancelled.
struct MenuCase {
    const char* what;
    std::vector<ScriptStep> script;
    int choice;
};

// A directory that cannot be locked at all refuses the change in the words
// of a failed write, naming the game the change was for.
TEST(RefusalPanels, ALockRefusedNamesTheGameOfTheChange) {
    struct LockCase {
        const char* name;
        const char* first;
    };
    const LockCase cases[] = {
        {"1650.007", "Game file 1650.007 is missing."},  // the current game, gone with its directory
        {"2950.003", "Game file 2950.003 could not be"},  // a game being made or erased
    };
    for (const LockCase& c : cases) {
        SCOPED_TRACE(c.name);
        DialogRig rig({Key(keys::kEnter)});
        rig.s.Game = *GameId::FromFileName("1650.007");
        rig.s.dir = rig.dir.Path() / "gone";
        EXPECT_FALSE(LockGameDirectory(rig.s, c.name).has_value());
        EXPECT_EQ(rig.DialogText(rig.Frame(), 15, 25, static_cast<int>(std::string(c.first).size())), c.first);
        EXPECT_EQ(rig.host.Bells(), 1);
    }
}

TEST(PopupMenu, KeysAndMouseChooseOrCancelAndTheScreenComesBack) {
    // With the mouse, the cell where the button is released decides, not the one where it was
    // pressed. In the last case the second Down is dropped, so the choice is 2 and not 3.
    const MenuCase cases[] = {
        {"Enter takes the first item", MenuKeys({keys::kEnter}), 1},
        {"Down then Enter", MenuKeys({keys::kDown, keys::kEnter}), 2},
        {"Up on the first wraps to the last", MenuKeys({keys::kUp, keys::kEnter}), 4},
        {"Down on the last wraps to the first",
         MenuKeys({keys::kDown, keys::kDown, keys::kDown, keys::kDown, keys::kEnter}), 1},
        {"Up then Down", MenuKeys({keys::kUp, keys::kDown, keys::kDown, keys::kEnter}), 2},
        {"Escape cancels", MenuKeys({keys::kDown, keys::kEscape}), 0},
        {"letters, function and other keys do nothing",
         MenuKeys({keys::Char('g'), keys::Char('B'), keys::Char(' '), keys::F(1), keys::F(10), keys::kLeft, keys::kRight, keys::kHome, keys::kEnter}),
         1},
        {"click on the third item", Script({ClickCell(7, 35)}), 3},
        {"click on the edge column of the panel", Script({ClickCell(8, kRight)}), 4},
        {"click outside", Script({ClickCell(20, 10)}), 0},
        {"click just below the last item", Script({ClickCell(9, 35)}), 0},
        {"press outside, drag onto the third item, release", Script({PressDragRelease(20, 10, 7, 35)}), 3},
        {"press on an item, drag outside, release", Script({PressDragRelease(6, 35, 12, 35)}), 0},
        {"right button chooses as well", Script({ClickCell(6, 40, Button::Right)}), 2},
        {"a key, then a click on the first item", Script({MenuKeys({keys::kUp}), testing::HeldClickCell(5, 31)}), 1},
        {"keys typed ahead while the menu waits for the buttons are dropped",
         Script({Key(keys::kDown), Key(keys::kDown), Idle(), Idle(), Key(keys::kEnter)}), 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        DialogRig rig(c.script);
        rig.PaintBackground();
        const auto before = rig.Pixels();
        // PopupMenu gives 0 or an item number in these cases, so -1 would show that no result was
        // stored.
        int choice = -1;
        ASSERT_TRUE(Finishes([&] { choice = PopupMenu(rig.s, kLeft, kRight, kTop, kItems, ""); }));
        EXPECT_EQ(choice, c.choice);
        EXPECT_EQ(rig.Pixels(), before);
        // Highlighting selects the ROM glyphs, so the menu has to leave the inverted table
        // selected again for whatever is drawn next.
        EXPECT_EQ(rig.s.screen.GlyphTable(), rig.s.glyphs.InvertedGlyphTable);
        EXPECT_FALSE(rig.host.PointerVisible());
        EXPECT_TRUE(rig.host.Tones().empty());
    }
}

TEST(PopupMenu, OpensWithTheFirstItemHighlighted) {
    DialogRig rig;  // no input: the menu is still open when the script ends
    rig.PaintBackground();
    EXPECT_FALSE(Finishes([&] { PopupMenu(rig.s, kLeft, kRight, kTop, kItems, ""); }));
    const Surface g = rig.Frame();
    // Reading all 14 cells shows that the highlight covers the blanks after the name too.
    EXPECT_EQ(rig.HighlightedText(g, 5, 31, 14), "Alpha         ");
    EXPECT_EQ(rig.DialogText(g, 6, 31, 14), "Beta          ");
    EXPECT_EQ(rig.DialogText(g, 7, 31, 5), "Gamma");
    EXPECT_EQ(rig.DialogText(g, 8, 31, 5), "Delta");
    // The panel of rows 5..8 without a title: y1 = 63, frame from y 60.
    EXPECT_EQ(g.At(300, 60), 0);
    EXPECT_EQ(g.At(300, 61), 3);
    EXPECT_EQ(g.At(300, 63), 0);
    EXPECT_EQ(g.At(300, 59), (100 + 59 * 5) % 16) << "nothing above the frame";
    EXPECT_TRUE(rig.host.PointerVisible());
}

TEST(PopupMenu, HighlightFollowsTheUpAndDownKeys) {
    DialogRig rig(MenuKeys({keys::kUp}));
    EXPECT_FALSE(Finishes([&] { PopupMenu(rig.s, kLeft, kRight, kTop, kItems, ""); }));
    const Surface g = rig.Frame();
    EXPECT_EQ(rig.HighlightedText(g, 8, 31, 5), "Delta");
    EXPECT_EQ(rig.DialogText(g, 5, 31, 5), "Alpha");
}

TEST(PopupMenu, HighlightFollowsThePointerWhileAButtonIsHeld) {
    // The button is not released, so the menu stays open with the item under the pointer
    // highlighted; y = 104 lies in row 7.
    DialogRig rig(Script({MoveTo(8 * 35, 16 * 7 - 8), Press(), Idle()}));
    EXPECT_FALSE(Finishes([&] { PopupMenu(rig.s, kLeft, kRight, kTop, kItems, ""); }));
    const Surface g = rig.Frame();
    EXPECT_EQ(rig.HighlightedText(g, 7, 31, 5), "Gamma");
    EXPECT_EQ(rig.DialogText(g, 5, 31, 5), "Alpha");
}

TEST(PopupMenu, TitleRowMakesThePanelOneRowTallerAndCancelsWhenClicked) {
    {
        DialogRig rig;
        rig.PaintBackground();
        EXPECT_FALSE(Finishes([&] { PopupMenu(rig.s, kLeft, kRight, kTop, kItems, "Choose"); }));
        const Surface g = rig.Frame();
        // Panel from row 4: y1 = 47, frame from y 44.
        EXPECT_EQ(g.At(300, 44), 0);
        EXPECT_EQ(g.At(300, 48), 11);
        // The line under the title runs along the title cells' last pixel row.
        Surface withoutLine = g;
        // The line at y 63 runs through the bottom of the title's cells and would spoil the glyph
        // comparison, so a copy has it painted over in the panel's fill colour, 11.
        for (int x = 8 * kLeft - 5; x <= 8 * kRight - 3; ++x) withoutLine.SetPixel(x, 16 * kTop - 17, 11);
        EXPECT_EQ(rig.DialogText(withoutLine, 4, 32, 6), "Choose");
        // The black line between the title and the first item, joining the inner frame.
        for (int x = 8 * kLeft - 5; x <= 8 * kRight - 3; ++x) ASSERT_EQ(g.At(x, 16 * kTop - 17), 0) << x;
        EXPECT_EQ(g.At(8 * kLeft - 6, 16 * kTop - 17), 3);
        EXPECT_EQ(rig.HighlightedText(g, 5, 31, 5), "Alpha");
    }
    {
        // Row 4 belongs to the panel but holds the title, so a click there cancels as one outside
        // would.
        DialogRig rig(Script({ClickCell(4, 35)}));
        rig.PaintBackground();
        const auto before = rig.Pixels();
        int choice = -1;
        ASSERT_TRUE(Finishes([&] { choice = PopupMenu(rig.s, kLeft, kRight, kTop, kItems, "Choose"); }));
        EXPECT_EQ(choice, 0);
        EXPECT_EQ(rig.Pixels(), before);
    }
    {
        DialogRig rig(MenuKeys({keys::kDown, keys::kEnter}));
        int choice = -1;
        ASSERT_TRUE(Finishes([&] { choice = PopupMenu(rig.s, kLeft, kRight, kTop, kItems, "Choose"); }));
        EXPECT_EQ(choice, 2) << "the title is not an item";
    }
}

TEST(PopupMenu, OneItemMenu) {
    const std::vector<std::string> one = {"Exit Calculator"};
    {
        // With a single item, Up and Down both wrap round to it, so the highlight stays put.
        DialogRig rig(MenuKeys({keys::kUp, keys::kDown, keys::kUp}));
        EXPECT_FALSE(Finishes([&] { PopupMenu(rig.s, 10, 27, 3, one, ""); }));
        EXPECT_EQ(rig.HighlightedText(rig.Frame(), 3, 11, 15), "Exit Calculator");
    }
    {
        DialogRig rig(MenuKeys({keys::kUp, keys::kDown, keys::kEnter}));
        int choice = -1;
        ASSERT_TRUE(Finishes([&] { choice = PopupMenu(rig.s, 10, 27, 3, one, ""); }));
        EXPECT_EQ(choice, 1);
    }
}

TEST(PopupMenu, DoesNotRememberTheLastChoice) {
    // One script serves both menus: the first uses up Down, Down, Enter and gives 3, and the Enter
    // left over takes the second menu's first item.
    DialogRig rig(MenuKeys({keys::kDown, keys::kDown, keys::kEnter, keys::kEnter}));
    int first = -1, second = -1;
    ASSERT_TRUE(Finishes([&] {
        first = PopupMenu(rig.s, kLeft, kRight, kTop, kItems, "");
        second = PopupMenu(rig.s, kLeft, kRight, kTop, kItems, "");
    }));
    EXPECT_EQ(first, 3);
    EXPECT_EQ(second, 1);
}

}  // namespace
}  // namespace vh
