#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "loop_rig.h"
#include "map_utility/main_loop.h"

namespace vh {
namespace {

using testing::BarClick;
using testing::DismissTitle;
using testing::HeldClick;
using testing::HexCentre;
using testing::LoopRig;
using testing::LoopSetup;
using testing::MapArea;
using testing::MenuKeys;
using testing::Point;
using testing::Script;

// The title box dismissed and the loop waiting: the point at which a test
// takes its picture of the window.
std::vector<ScriptStep> Settled() { return Script({DismissTitle(), Idle()}); }

// Pixel position, y first as in MenuHit, and the expected id. An id is the text column where the
// title starts, and a cell is 8 pixels wide and 16 high: "Hex" starts at column 8, so it covers x
// 56 to 79, and y 16 is already below the bar.
struct HitCase {
    int y, x, id;
};
constexpr HitCase kHits[] = {
    {0, 0, 1},     {15, 31, 1},   {8, 32, 0},    {8, 55, 0},    {8, 56, 8},    {8, 79, 8},    {8, 80, 0},
    {8, 104, 14},  {8, 159, 14},  {8, 160, 0},   {8, 184, 24},  {8, 247, 24},  {8, 248, 0},   {8, 272, 35},
    {8, 303, 35},  {8, 304, 0},   {8, 511, 0},   {8, 512, 65},  {8, 519, 65},  {8, 520, 0},   {8, 552, 70},
    {8, 559, 70},  {8, 592, 75},  {8, 599, 75},  {8, 632, 80},  {8, 639, 80},  {16, 0, 0},    {16, 120, 0},
    {100, 280, 0}, {8, 400, 0},
};

TEST(MainLoop, MenuHitCoversExactlyTheTitleCells) {
    for (const auto& c : kHits) {
        EXPECT_EQ(MenuHit(c.y, c.x), c.id) << "y " << c.y << " x " << c.x;
    }
}

TEST(MainLoop, MenuIdFromIndex) {
    // Index 1 to 9 runs along the bar from Game to the left arrow; 0, 10 and negative values lie
    // outside and give 0.
    const int ids[] = {0, 1, 8, 14, 24, 35, 65, 70, 75, 80, 0};
    for (int i = 0; i <= 10; ++i) EXPECT_EQ(MenuIdFromIndex(i), ids[i]) << i;
    EXPECT_EQ(MenuIdFromIndex(-1), 0);
}

TEST(MainLoop, MenuBarTextAndHighlight) {
    testing::DialogRig rig;
    DrawMenuBar(rig.s);
    // The four menus and Help end at column 38; 26 spaces then put the first arrow in column 65,
    // and four spaces between arrows give 70, 75 and 80, which are the ids the loop uses.
    std::string bar = "Game   Hex   Options   Movement   Help" + std::string(26, ' ') + "\x18    \x19    \x1a    \x1b";
    EXPECT_EQ(rig.DialogText(1, 1, 80), bar);
    // Highlighted text is drawn with the ROM glyphs and plain bar text with the inverted ones, so
    // a match against one table tells which state a title is in.
    HighlightMenuTitle(rig.s, 24);
    EXPECT_EQ(testing::DialogRig::cellText(rig.s.screen, rig.s.glyphs.RomGlyphTable, 1, 24, 8), "Movement");
    EXPECT_EQ(rig.DialogText(1, 14, 7), "Options");
    HighlightMenuTitle(rig.s, 75);
    EXPECT_EQ(testing::DialogRig::cellText(rig.s.screen, rig.s.glyphs.RomGlyphTable, 1, 75, 1), "\x1a");
    const auto before = rig.Pixels();
    HighlightMenuTitle(rig.s, 30);
    EXPECT_EQ(rig.Pixels(), before) << "no entry starts at column 30";
    DrawMenuBar(rig.s);
    EXPECT_EQ(rig.DialogText(1, 1, 80), bar) << "drawing the bar again removes highlights";
}

TEST(MainLoop, EveryHexCentreOfTheWindowGivesThatHex) {
    testing::DialogRig rig;
    for (int left : {1, 14, 31}) {
        for (int top : {1, 2, 29}) {
            rig.s.Window = MapWindow(left, top);
            for (int wr = 1; wr <= 11; ++wr) {
                for (int wc = 1; wc <= 14; ++wc) {
                    const auto p = HexCentre(wc, wr, top);
                    const auto [column, row] = rig.s.Window.HexAt({p.x, p.y});
                    ASSERT_EQ(column, left + wc - 1) << "window " << left << "," << top << " hex " << wc << "," << wr;
                    ASSERT_EQ(row, top + wr - 1) << "window " << left << "," << top << " hex " << wc << "," << wr;
                }
            }
        }
    }
}

// Points beside or between hexes. MapClickToHex is not expected to limit its answer to the window
// or the map, so column 0, column 15 and row 40 are right answers here.
struct ClickCase {
    const char* what;
    int left, top, x, y;
    int column, row;
};
// A hex is 42 pixels wide, rows are 39 apart, and the top corner of window row r lies at y 39 * r
// - 7. Row 1 being odd, its first top corner is at 21,32: a click at 21,33 is in hex 1,1, while
// 42,33 falls between two corners and so belongs to row 0, whose hexes are shifted right by 21 and
// whose column 1 spans x 21 to 63.
constexpr ClickCase kClicks[] = {
    {"right of an odd row's last hex", 1, 1, 598, 52, 15, 1},
    {"left of an even row's first hex", 1, 1, 10, 91, 0, 2},
    {"above the first row's top edge, beside a corner", 1, 1, 30, 33, 1, 0},
    {"just under an odd row's top corner", 1, 1, 21, 33, 1, 1},
    {"between two top corners of the first row: above the window", 1, 1, 42, 33, 1, 0},
    {"above an odd first row: the even row above, left half", 1, 11, 52, 33, 1, 10},
    {"above an odd first row: the even row above, right half", 1, 11, 74, 33, 2, 10},
    {"above an odd first row, left of the even row's first hex", 1, 11, 10, 33, 0, 10},
    {"above an even first row: the odd row above", 1, 2, 52, 33, 2, 1},
    {"just under an even row's top corner", 1, 1, 42, 72, 1, 2},
    {"between two even-row corners: the odd row above", 1, 1, 63, 72, 2, 1},
    {"just under an odd row's corner when the window starts on an even row", 1, 2, 63, 72, 2, 3},
    {"the last hex of the map", 31, 29, 567, 470, 44, 39},
    {"below the last row's bottom corner", 31, 29, 567, 475, 44, 40},
};

TEST(MainLoop, ClickPointsToHexes) {
    testing::DialogRig rig;
    for (const auto& c : kClicks) {
        SCOPED_TRACE(c.what);
        rig.s.Window = MapWindow(c.left, c.top);
        const auto [column, row] = rig.s.Window.HexAt({c.x, c.y});
        EXPECT_EQ(column, c.column);
        EXPECT_EQ(row, c.row);
    }
}

struct ScrollCase {
    const char* what;
    int left, top;
    std::vector<Keystroke> keys;
    int endLeft, endTop;
};

TEST(MainLoop, ScrollingStopsAtTheMapsEdges) {
    const ScrollCase cases[] = {
        {"down once", 1, 1, {keys::kDown}, 1, 11},
        {"down twice", 1, 1, {keys::kDown, keys::kDown}, 1, 21},
        {"down to the last window", 1, 1, {keys::kDown, keys::kDown, keys::kDown}, 1, 29},
        {"down at the bottom stays", 1, 1, {keys::kDown, keys::kDown, keys::kDown, keys::kDown}, 1, 29},
        {"up from the bottom", 1, 29, {keys::kUp}, 1, 19},
        {"up twice from the bottom", 1, 29, {keys::kUp, keys::kUp}, 1, 9},
        {"up to the top", 1, 29, {keys::kUp, keys::kUp, keys::kUp}, 1, 1},
        {"up at the top stays", 1, 1, {keys::kUp}, 1, 1},
        {"right once", 1, 1, {keys::kRight}, 14, 1},
        {"right twice", 1, 1, {keys::kRight, keys::kRight}, 27, 1},
        {"right to the last window", 1, 1, {keys::kRight, keys::kRight, keys::kRight}, 31, 1},
        {"right at the edge stays", 31, 1, {keys::kRight}, 31, 1},
        {"left from the edge", 31, 1, {keys::kLeft}, 18, 1},
        {"left twice", 31, 1, {keys::kLeft, keys::kLeft}, 5, 1},
        {"left back to 1", 31, 1, {keys::kLeft, keys::kLeft, keys::kLeft}, 1, 1},
        {"right, then left back", 1, 1, {keys::kRight, keys::kRight, keys::kRight, keys::kLeft, keys::kLeft, keys::kLeft},
         1, 1},
        {"a stored window beyond the last one scrolls from the last one", 40, 35, {keys::kUp, keys::kLeft}, 18, 19},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<ScriptStep> steps = DismissTitle();
        for (const auto& k : c.keys) {
            const auto one = MenuKeys({k});
            steps.insert(steps.end(), one.begin(), one.end());
        }
        LoopSetup setup;
        setup.left = c.left;
        setup.top = c.top;
        LoopRig rig(steps, setup);
        rig.Run();
        EXPECT_EQ(rig.s.Window.LeftColumn(), c.endLeft);
        EXPECT_EQ(rig.s.Window.TopRow(), c.endTop);
    }
}

TEST(MainLoop, CursorKeysScrollAsTheArrowsOfTheBar) {
    struct ArrowCase {
        Keystroke key;
        int column;
    };
    const ArrowCase arrows[] = {{keys::kUp, 65}, {keys::kDown, 70}, {keys::kRight, 75}, {keys::kLeft, 80}};
    for (const auto& a : arrows) {
        SCOPED_TRACE(a.column);
        LoopSetup setup;
        setup.left = 14;
        setup.top = 11;
        LoopRig byKey(Script({DismissTitle(), MenuKeys({a.key})}), setup);
        byKey.Run();
        LoopRig byMouse(Script({DismissTitle(), BarClick(8 * a.column - 4)}), setup);
        byMouse.Run();
        EXPECT_EQ(byKey.s.Window.LeftColumn(), byMouse.s.Window.LeftColumn());
        EXPECT_EQ(byKey.s.Window.TopRow(), byMouse.s.Window.TopRow());
        EXPECT_NE(byKey.s.Window.LeftColumn() * 100 + byKey.s.Window.TopRow(), 14 * 100 + 11);
        EXPECT_EQ(byKey.host.LastFrame(), byMouse.host.LastFrame());
    }
}

struct LeftClickCase {
    const char* what;
    int left, top, windowColumn, windowRow;
    int endLeft, endTop;
};
// The new view is the clicked hex less 7 columns and 5 rows, then kept to the limits. In the third
// case window hex 7,5 is hex 20,15 and gives 13,10; in the second, 44,39 gives 37,34, which is cut
// to 31,29.
constexpr LeftClickCase kLeftClicks[] = {
    {"hex 3,2 moves to the top-left limits", 1, 1, 3, 2, 1, 1},
    {"hex 44,39 moves to the bottom-right limits", 31, 29, 14, 11, 31, 29},
    {"hex 20,15 comes to the middle", 14, 11, 7, 5, 13, 10},
    {"hex 10,20 from another window", 1, 11, 10, 10, 3, 15},
};

TEST(MainLoop, LeftClickBringsTheHexNearTheMiddle) {
    for (const auto& c : kLeftClicks) {
        SCOPED_TRACE(c.what);
        const auto p = HexCentre(c.windowColumn, c.windowRow, c.top);
        LoopSetup setup;
        setup.left = c.left;
        setup.top = c.top;
        LoopRig rig(Script({DismissTitle(), HeldClick(p.x, p.y, Button::Left, 2)}), setup);
        rig.Run();
        EXPECT_EQ(rig.s.Window.LeftColumn(), c.endLeft);
        EXPECT_EQ(rig.s.Window.TopRow(), c.endTop);
        EXPECT_EQ(rig.s.Window.LeftColumn(), c.endLeft);
        EXPECT_EQ(rig.s.Window.TopRow(), c.endTop);
    }
}

// Whether the window was redrawn after a point of the script: every hex's
// terrain is changed there, so a redraw shows in the pixels.
struct RedrawCase {
    const char* what;
    LoopSetup setup;
    std::vector<ScriptStep> after;
    bool redrawn;
    int endLeft, endTop;
};

TEST(MainLoop, RedrawsTheWindowOnlyWhenItsViewChanges) {
    const Point hex32 = HexCentre(3, 2, 1);
    const RedrawCase cases[] = {
        {"left click on a hex of the window, already at the limits", {}, HeldClick(hex32.x, hex32.y, Button::Left, 2),
         true, 1, 1},
        {"scroll down", {}, MenuKeys({keys::kDown}), true, 1, 11},
        {"scroll up at the top", {}, MenuKeys({keys::kUp}), false, 1, 1},
        {"scroll left at the edge", {}, MenuKeys({keys::kLeft}), false, 1, 1},
        {"F5 before any model", {}, MenuKeys({keys::F(5)}), false, 1, 1},
        {"F8, F11", {}, MenuKeys({keys::F(8), keys::F(11)}), false, 1, 1},
        {"F9 cancelled in its hex box", {}, MenuKeys({keys::F(9), keys::kEscape}), false, 1, 1},
        {"N, with no notes to show", {}, MenuKeys({keys::Char('n')}), false, 1, 1},
        {"F6 with nothing to undo", {}, MenuKeys({keys::F(6)}), false, 1, 1},
        {"F12, closed with a key", {}, Script({MenuKeys({keys::F(12)}), Idle(), Idle(), MenuKeys({keys::kEnter})}),
         false, 1, 1},
        {"a letter", {}, MenuKeys({keys::Char('h'), keys::Char('G')}), false, 1, 1},
        {"release on an empty part of the bar", {}, BarClick(400), false, 1, 1},
        {"click below the map area", {}, HeldClick(300, 478, Button::Left, 2), false, 1, 1},
        {"F1, closed with a click on the map", {}, Script({MenuKeys({keys::F(1)}), HeldClick(hex32.x, hex32.y)}), false,
         1, 1},
        {"Help menu closed with Escape", {}, Script({BarClick(280), MenuKeys({keys::kEscape})}), false, 1, 1},
        {"Help, Banner, closed with a click on the map", {},
         Script({BarClick(280), MenuKeys({keys::kEnter}), HeldClick(hex32.x, hex32.y)}), false, 1, 1},
        {"Help, Shortcuts, closed with a click on the map", {},
         Script({BarClick(280), MenuKeys({keys::kUp, keys::kUp, keys::kEnter}), HeldClick(hex32.x, hex32.y)}), false,
         1, 1},
        {"Help, Program, closed with a key", {},
         Script({BarClick(280), MenuKeys({keys::kUp, keys::kEnter}), Idle(), Idle(), MenuKeys({keys::kEnter})}), false,
         1, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const auto before = Settled();
        std::vector<ScriptStep> steps = before;
        steps.insert(steps.end(), c.after.begin(), c.after.end());
        LoopRig rig(steps, c.setup);
        std::vector<std::uint8_t> mapBefore;
        rig.host.SetHook(before.size() - 1, [&] {
            mapBefore = MapArea(rig.Frame());
            rig.ChangeAllTerrain();
        });
        rig.Run();
        ASSERT_FALSE(mapBefore.empty());
        if (c.redrawn) {
            EXPECT_NE(MapArea(rig.Frame()), mapBefore);
        } else {
            EXPECT_EQ(MapArea(rig.Frame()), mapBefore);
        }
        EXPECT_EQ(rig.s.Window.LeftColumn(), c.endLeft);
        EXPECT_EQ(rig.s.Window.TopRow(), c.endTop);
        EXPECT_TRUE(rig.host.Tones().empty());
    }
}

TEST(MainLoop, RightClickEditsAHexRightOfTheWindowWithoutRedrawing) {
    // Row 1 is odd: right of its last hex lies column 15, outside the window.
    LoopSetup setup;
    setup.rightButtonAction = 2;
    setup.gameId = 2001;
    const auto before = Settled();
    // Editor: Army/Navy, toggle Free People, Save & Exit.
    const auto steps = Script({before, HeldClick(598, 52, Button::Right, 2),
                               MenuKeys({keys::kEnter, keys::kEnter, keys::kUp, keys::kEnter})});
    LoopRig rig(steps, setup);
    const int freeBefore = rig.Hex(15, 1).FreeArmy;
    std::vector<std::uint8_t> mapBefore;
    rig.host.SetHook(before.size() - 1, [&] {
        mapBefore = MapArea(rig.Frame());
        rig.ChangeAllTerrain();
    });
    rig.Run();
    EXPECT_EQ(rig.Hex(15, 1).FreeArmy, freeBefore == 1 ? 0 : 1) << "the editor saved hex 1501";
    EXPECT_EQ(MapArea(rig.Frame()), mapBefore);
    EXPECT_EQ(rig.s.Window.LeftColumn(), 1);
}

TEST(MainLoop, RightClickEditOfAHexInTheWindowRedrawsThatHexOnly) {
    LoopSetup setup;
    setup.rightButtonAction = 2;
    setup.gameId = 2001;
    const auto before = Settled();
    const auto p = HexCentre(5, 3, 1);
    const auto steps = Script(
        {before, HeldClick(p.x, p.y, Button::Right, 2), MenuKeys({keys::kEnter, keys::kEnter, keys::kUp, keys::kEnter})});
    LoopRig rig(steps, setup);
    Surface atHook;
    rig.host.SetHook(before.size() - 1, [&] {
        atHook = rig.Frame();
        rig.ChangeAllTerrain();
    });
    rig.Run();
    const Surface after = rig.Frame();
    int changed = 0;
    for (int y = 17; y <= 476; ++y)
        for (int x = 0; x < kScreenWidth; ++x) {
            // All terrain on disk has changed by now, so another hex drawn again would show up as
            // pixels outside the bounds below.
            if (after.At(x, y) == atHook.At(x, y)) continue;
            ++changed;
            // Only pixels of hex 5,3 (top corner at 189, 110; 42 x 54 pixels).
            ASSERT_TRUE(x >= 168 && x <= 210 && y >= 110 && y <= 164) << x << "," << y;
        }
    // Without a changed pixel the loop above would also pass for a hex that was not drawn at all.
    EXPECT_GT(changed, 0);
}

TEST(MainLoop, RightClickShowsHexInformationWithoutActingOnTheMap) {
    const auto p = HexCentre(4, 4, 1);
    LoopRig rig(Script({DismissTitle(), HeldClick(p.x, p.y, Button::Right, 2)}));
    rig.Run();
    // The information panel is open with "Hex" highlighted in the bar.
    EXPECT_EQ(rig.HighlightedText(rig.Frame(), 1, 8, 3), "Hex");
    EXPECT_EQ(rig.s.Window.LeftColumn(), 1);
    EXPECT_EQ(rig.s.Window.TopRow(), 1);
}

TEST(MainLoop, PressOnOptionsDragToHelpReleaseOpensHelp) {
    // x 120 is on Options, 170 in the gap before Movement and 280 on Help. The menu that opens
    // belongs to the title under the pointer at the release, not to the one pressed.
    const auto steps = Script({DismissTitle(), MoveTo(120, 8), Idle(), Press(), Idle(), Idle(), Idle(),
                               Idle(), Idle(), MoveTo(170, 8), Idle(), MoveTo(280, 8), Idle(), Idle(), Release()});
    LoopRig rig(steps);
    rig.Run();
    const Surface g = rig.Frame();
    EXPECT_TRUE(rig.HighlightedTop(g, 1, 35, "Help"));
    EXPECT_EQ(rig.DialogText(g, 1, 14, 7), "Options");
    EXPECT_EQ(rig.HighlightedText(g, 2, 36, 11), "Banner     ");
    EXPECT_EQ(rig.DialogText(g, 6, 36, 9), "Shortcuts");
}

TEST(MainLoop, AltAndTheCursorKeysChooseFromTheBar) {
    // Alt, Right three times, Enter: the Movement menu.
    {
        LoopRig rig(Script({DismissTitle(), AltPress(), Idle(), Idle(),
                            MenuKeys({keys::kRight, keys::kRight, keys::kRight, keys::kEnter})}));
        rig.Run();
        const Surface g = rig.Frame();
        EXPECT_TRUE(rig.HighlightedTop(g, 1, 24, "Movement"));
        EXPECT_EQ(rig.HighlightedText(g, 2, 25, 15), "Army/Navy Model");
        EXPECT_EQ(rig.s.KeyMenuIndex, 4);
    }
    // ... and the next Alt starts on Movement.
    {
        LoopRig rig(Script({DismissTitle(), AltPress(), Idle(), Idle(),
                            MenuKeys({keys::kRight, keys::kRight, keys::kRight, keys::kEnter, keys::kEscape}),
                            AltPress(), Idle(), Idle()}));
        rig.Run();
        const Surface g = rig.Frame();
        EXPECT_EQ(rig.HighlightedText(g, 1, 24, 8), "Movement");
        EXPECT_EQ(rig.DialogText(g, 1, 1, 4), "Game");
        EXPECT_NE(rig.HighlightedText(g, 2, 25, 15), "Army/Navy Model") << "the menu was closed";
    }
    // Left from Game wraps to the left arrow; Enter scrolls left (nothing at column 1).
    {
        LoopSetup setup;
        setup.left = 14;
        LoopRig rig(Script({DismissTitle(), AltPress(), Idle(), Idle(), MenuKeys({keys::kLeft, keys::kEnter})}),
                    setup);
        rig.Run();
        EXPECT_EQ(rig.s.Window.LeftColumn(), 1);
        EXPECT_EQ(rig.s.KeyMenuIndex, 9);
    }
}

TEST(MainLoop, AltThenAltLeavesKeyboardModeWithNothingChosen) {
    LoopRig quiet(Script({DismissTitle()}));
    quiet.Run();
    LoopRig rig(Script({DismissTitle(), AltPress(), Idle(), Idle(), MenuKeys({keys::kRight}),
                        AltPress(), Idle(), Idle()}));
    rig.Run();
    EXPECT_EQ(rig.host.LastFrame(), quiet.host.LastFrame()) << "bar without highlight, no menu";
    EXPECT_EQ(rig.s.KeyMenuIndex, 2);
    EXPECT_EQ(rig.s.Window.TopRow(), 1);
    // Escape leaves as well, and the loop goes on.
    LoopRig escape(Script({DismissTitle(), AltPress(), Idle(), Idle(), MenuKeys({keys::kEscape, keys::kDown})}));
    escape.Run();
    EXPECT_EQ(escape.s.Window.TopRow(), 11);
}

// Only the main loop looks for Alt. A press made while a menu, a box or a
// dialog waited is forgotten when that wait ends: the cursor key after it
// scrolls the map instead of moving along the bar in keyboard menu mode.
TEST(MainLoop, AltPressedWhileAnotherWaitWasOpenIsForgotten) {
    const struct {
        const char* name;
        std::vector<ScriptStep> steps;
    } cases[] = {
        {"title box", Script({AltPress(), Idle(), Idle(), DismissTitle()})},
        {"Game menu", Script({DismissTitle(), BarClick(12), AltPress(), Idle(), Idle(), MenuKeys({keys::kEscape})})},
        {"key screen", Script({DismissTitle(), MenuKeys({keys::F(2)}), AltPress(), Idle(), Idle(),
                               MenuKeys({keys::kEnter})})},
        {"entry field", Script({DismissTitle(), BarClick(68), MenuKeys({keys::kEnter}), AltPress(), Idle(), Idle(),
                                MenuKeys({keys::kEscape})})},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<ScriptStep> steps = c.steps;
        const auto down = MenuKeys({keys::kDown});
        steps.insert(steps.end(), down.begin(), down.end());
        LoopRig rig(steps);
        rig.Run();
        EXPECT_EQ(rig.s.Window.TopRow(), 11) << "Down scrolled the map";
        EXPECT_EQ(rig.s.KeyMenuIndex, 1);
    }
}

TEST(MainLoop, StartsWithTheTitleBoxAndF10Exits) {
    {
        LoopRig rig(Script({}));
        EXPECT_FALSE(rig.Run());
        const Surface g = rig.Frame();
        EXPECT_EQ(rig.DialogText(g, 14, 29, 20), "Varnholt Map Utility");
        EXPECT_EQ(rig.DialogText(g, 1, 1, 4), "Game");
    }
    {
        LoopRig rig(Settled());
        rig.s.ModelResult = MovementResult{.Hexes = {505, 506}, .RemainingPoints = {}};
        rig.Run();
        EXPECT_FALSE(rig.s.ModelResult);
    }
    {
        LoopRig rig(Script({DismissTitle(), MenuKeys({keys::kDown, keys::F(10)})}));
        EXPECT_TRUE(rig.Run());
        EXPECT_EQ(rig.s.Window.TopRow(), 11);
        EXPECT_EQ(rig.s.screen.GlyphTable(), rig.s.glyphs.RomGlyphTable);
    }
}

TEST(MainLoop, AStoredWindowBeyondTheLastIsClickedAsDrawn) {
    // The map drawing shows columns 31.. and rows 29.. for a stored 40, 35.
    LoopSetup setup;
    setup.left = 40;
    setup.top = 35;
    const auto p = HexCentre(1, 1, 29);
    LoopRig rig(Script({DismissTitle(), HeldClick(p.x, p.y, Button::Left, 2)}), setup);
    rig.Run();
    EXPECT_EQ(rig.s.Window.LeftColumn(), 24);  // hex 31 less 7
    EXPECT_EQ(rig.s.Window.TopRow(), 24);      // hex 29 less 5
}

// The last movement result, put in place once the loop waits.
void SetModel(LoopRig& rig) {
    rig.s.ModelResult = MovementResult{.Hexes = {505, 506, 0, 606}, .RemainingPoints = {}};  // the 0 superseded
}

TEST(MainLoop, F5AndDisplayLastShowTheLastModelUntilAKey) {
    struct ShowCase {
        const char* what;
        std::vector<ScriptStep> show;
    };
    const ShowCase cases[] = {
        {"F5", MenuKeys({keys::F(5)})},
        {"Movement, Display Last", Script({BarClick(200), MenuKeys({keys::kUp, keys::kEnter})})},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const auto before = Script({DismissTitle(), Idle()});
        // Shown and waiting: the reached hexes are inverted.
        {
            LoopRig rig(Script({before, c.show}));
            std::vector<std::uint8_t> mapBefore;
            rig.host.SetHook(before.size() - 1, [&] {
                mapBefore = MapArea(rig.Frame());
                SetModel(rig);
            });
            rig.Run();
            const auto shown = MapArea(rig.Frame());
            ASSERT_EQ(shown.size(), mapBefore.size());
            int changed = 0;
            for (std::size_t i = 0; i < shown.size(); ++i) changed += shown[i] != mapBefore[i];
            EXPECT_GT(changed, 0);
        }
        // A key takes the marks away again.
        {
            LoopRig rig(Script({before, c.show, Idle(), Idle(), MenuKeys({keys::Char('x')})}));
            std::vector<std::uint8_t> mapBefore;
            rig.host.SetHook(before.size() - 1, [&] {
                mapBefore = MapArea(rig.Frame());
                SetModel(rig);
            });
            rig.Run();
            EXPECT_EQ(MapArea(rig.Frame()), mapBefore);
            ASSERT_TRUE(rig.s.ModelResult);
            EXPECT_EQ(rig.s.ModelResult->Hexes, (std::vector<int>{505, 506, 0, 606}))
                << "the result stays for the next F5";
        }
    }
}

TEST(MainLoop, MovementModelEntryAsksForTheStartHexUnderTheBar) {
    LoopRig rig(Script({DismissTitle(), BarClick(200), MenuKeys({keys::kEnter})}));
    rig.Run();
    const auto g = rig.Frame();
    EXPECT_TRUE(rig.HighlightedTop(g, 1, 24, "Movement"));
    EXPECT_EQ(rig.DialogText(g, 2, 25, 12), "Hex Number: ");
}

TEST(MainLoop, RightClickWithActionOneRunsTheModelFromThatHex) {
    LoopSetup setup;
    setup.rightButtonAction = 1;
    const auto p = HexCentre(6, 6, 1);
    LoopRig rig(Script({DismissTitle(), HeldClick(p.x, p.y, Button::Right, 2)}), setup);
    rig.Run();
    const auto g = rig.Frame();
    EXPECT_TRUE(rig.HighlightedTop(g, 1, 24, "Movement"));
    EXPECT_EQ(rig.s.Window.LeftColumn(), 1);
}

TEST(MainLoop, ChoosingSetupDataRedrawsAndShowsTheTitleBox) {
    LoopSetup setup;
    setup.gameId = 2001;
    // Game, Set-up Data, the first scenario.
    LoopRig rig(Script({DismissTitle(), BarClick(12), MenuKeys({keys::kDown, keys::kDown, keys::kDown, keys::kEnter}),
                        MenuKeys({keys::kEnter})}),
                setup);
    rig.Run();
    const auto g = rig.Frame();
    EXPECT_EQ(rig.DialogText(g, 17, 30, 21), "Third Age, circa 1650");
    EXPECT_EQ(rig.DialogText(g, 18, 35, 11), "Set-up Data");
    EXPECT_EQ(rig.s.GameFileName(), "1650.000");
}

// Options, first item: icons on or off.
std::vector<ScriptStep> ToggleIcons() { return Script({BarClick(120), MenuKeys({keys::kEnter})}); }

TEST(MainLoop, IconsSwitchedOnAreDrawnOverTheWindowAndSwitchedOffRedrawIt) {
    const auto settled = Script({DismissTitle(), Idle()});
    // The window with icons as start-up draws it, for comparison.
    LoopSetup withIcons;
    withIcons.showIcons = 1;
    LoopRig reference(settled, withIcons);
    reference.Run();
    const auto iconsDrawn = MapArea(reference.Frame());
    LoopRig plain(settled);
    plain.Run();
    ASSERT_NE(MapArea(plain.Frame()), iconsDrawn) << "the window holds icons";

    // On: the icons go over the window as it stands; changed terrain does
    // not show, so the window was not drawn again.
    {
        LoopRig rig(Script({settled, ToggleIcons()}));
        rig.host.SetHook(settled.size() - 1, [&] { rig.ChangeAllTerrain(); });
        rig.Run();
        EXPECT_TRUE(rig.s.ShowIcons);
        EXPECT_EQ(MapArea(rig.Frame()), iconsDrawn);
    }
    // Off: the window is drawn again, which takes the icons away.
    {
        LoopRig rig(Script({settled, ToggleIcons()}), withIcons);
        std::vector<std::uint8_t> before;
        rig.host.SetHook(settled.size() - 1, [&] {
            before = MapArea(rig.Frame());
            rig.ChangeAllTerrain();
        });
        rig.Run();
        EXPECT_FALSE(rig.s.ShowIcons);
        EXPECT_NE(MapArea(rig.Frame()), before);
        LoopRig changedPlain(settled);
        changedPlain.ChangeAllTerrain();
        changedPlain.Run();
        EXPECT_EQ(MapArea(rig.Frame()), MapArea(changedPlain.Frame()));
    }
}

TEST(MainLoop, PressOnTheBarAndReleaseOverTheMapMovesTheWindow) {
    const auto p = HexCentre(10, 8, 1);
    const auto steps = Script({DismissTitle(), MoveTo(120, 8), Idle(), Press(), Idle(), Idle(), Idle(), Idle(),
                               MoveTo(p.x, p.y), Idle(), Idle(), Release()});
    LoopRig rig(steps);
    rig.Run();
    EXPECT_EQ(rig.s.Window.LeftColumn(), 3);  // hex 10 less 7
    EXPECT_EQ(rig.s.Window.TopRow(), 3);      // hex 8 less 5
    const Surface g = rig.Frame();
    EXPECT_EQ(rig.DialogText(g, 1, 14, 7), "Options") << "the bar without a highlight";
    EXPECT_NE(rig.HighlightedText(g, 2, 15, 9), "( ) Icons") << "no Options menu";
}

}  // namespace
}  // namespace vh
