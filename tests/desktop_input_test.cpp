// What the desktop adds to the program's input without changing a screen:
// the mouse wheel in the main loop, the window's title with the hex under
// the pointer, and picking a hex with a click while a hex-number box waits.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "loop_rig.h"
#include "map_utility/added_keys.h"
#include "map_utility/main_loop.h"
#include "map_utility/startup.h"

namespace vh {
namespace {

using testing::DismissTitle;
using testing::HeldClick;
using testing::HeldClickCell;
using testing::HexCentre;
using testing::LoopRig;
using testing::LoopSetup;
using testing::MenuKeys;
using testing::Script;

LoopSetup MiddleOfTheMap(int gameId = 2000) {
    LoopSetup setup;
    setup.left = 14;
    setup.top = 11;
    setup.gameId = gameId;
    return setup;
}

std::vector<ScriptStep> WheelSteps(WheelStep step) { return {Wheel(step), Idle(), Idle(), Idle()}; }

TEST(DesktopInput, EachWheelStepMovesTheWindowTwoRowsOrColumns) {
    // The map after the steps is the map the loop draws at that window; at
    // the map's edges the window stops as a stored origin does, and five
    // steps down go as far as the Down key.
    struct Case {
        const char* what;
        int left, top;
        std::vector<WheelStep> steps;
        int wantLeft, wantTop;
    };
    using enum WheelStep;
    const Case cases[] = {
        {"up", 14, 11, {Up}, 14, 9},
        {"down", 14, 11, {Down}, 14, 13},
        {"left", 14, 11, {Left}, 12, 11},
        {"right", 14, 11, {Right}, 16, 11},
        {"down and right twice", 14, 11, {Down, Right, Down, Right}, 18, 15},
        {"five down, a Down key's way", 14, 11, {Down, Down, Down, Down, Down}, 14, 21},
        {"up at the top", 14, 1, {Up}, 14, 1},
        {"up to the top", 14, 2, {Up}, 14, 1},
        {"right to the last column", 30, 11, {Right}, 31, 11},
        {"down at the last row", 14, 29, {Down}, 14, 29},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        LoopSetup setup = MiddleOfTheMap();
        setup.left = c.left;
        setup.top = c.top;
        std::vector<ScriptStep> script = DismissTitle();
        for (const WheelStep step : c.steps) script = Script({script, WheelSteps(step)});
        LoopRig byWheel(script, setup);
        byWheel.Run();
        EXPECT_EQ(byWheel.s.Window.LeftColumn(), c.wantLeft);
        EXPECT_EQ(byWheel.s.Window.TopRow(), c.wantTop);
        setup.left = c.wantLeft;
        setup.top = c.wantTop;
        LoopRig there(Script({DismissTitle(), Idle()}), setup);
        there.Run();
        EXPECT_EQ(byWheel.host.LastFrame(), there.host.LastFrame());
    }
    // The cursor keys still scroll by a window's width.
    LoopRig byKey(Script({DismissTitle(), MenuKeys({keys::kDown, keys::kRight})}), MiddleOfTheMap());
    byKey.Run();
    EXPECT_EQ(byKey.s.Window.LeftColumn(), 27);
    EXPECT_EQ(byKey.s.Window.TopRow(), 21);
}

TEST(DesktopInput, TheWheelDoesNothingOutsideTheMainLoop) {
    // Turned while the terrain key, a menu and the title box wait, the wheel
    // neither acts there nor scrolls once the main loop waits again.
    const std::vector<std::vector<ScriptStep>> elsewhere = {
        Script({DismissTitle(), MenuKeys({keys::F(2)}), WheelSteps(WheelStep::Down), MenuKeys({keys::kEscape})}),
        Script({DismissTitle(), HeldClickCell(1, 2), WheelSteps(WheelStep::Down), MenuKeys({keys::kEscape})}),
        Script({WheelSteps(WheelStep::Down), DismissTitle()}),
    };
    for (std::size_t i = 0; i < elsewhere.size(); ++i) {
        SCOPED_TRACE(i);
        LoopRig rig(elsewhere[i], MiddleOfTheMap());
        rig.Run();
        EXPECT_EQ(rig.s.Window.LeftColumn(), 14);
        EXPECT_EQ(rig.s.Window.TopRow(), 11);
        LoopRig still(Script({DismissTitle(), Idle()}), MiddleOfTheMap());
        still.Run();
        EXPECT_EQ(rig.host.LastFrame(), still.host.LastFrame());
    }
}

TEST(DesktopInput, TheTitleNamesTheGameAndTheHexUnderThePointer) {
    const auto hex1712 = HexCentre(4, 2, 11);
    struct Case {
        int gameId;
        int x, y;
        const char* caption;
    };
    for (const Case c : {
             Case{1007, hex1712.x, hex1712.y, "Game 7, circa 1650 \u2014 1712"},
             Case{2123, hex1712.x, hex1712.y, "Game 123, circa 2950 \u2014 1712"},
             Case{2000, hex1712.x, hex1712.y, "Set-up Data, circa 2950 \u2014 1712"},
             Case{1007, 300, 8, "Game 7, circa 1650"},     // on the menu bar
             Case{1007, 620, 300, "Game 7, circa 1650"},   // right of the map window
         }) {
        SCOPED_TRACE(c.caption);
        LoopRig rig(Script({DismissTitle(), MoveTo(c.x, c.y), Idle(), Idle()}), MiddleOfTheMap(c.gameId));
        rig.Run();
        EXPECT_EQ(rig.host.Caption(), c.caption);
    }
}

TEST(DesktopInput, TheTitleNamesTheGameWhoseTitleBoxShows) {
    // The opening title box, and the one of game 12 after Load Game (the
    // Game menu, its third item, the 2950 scenario, the number): the script
    // ends while the box waits.
    const auto hex1712 = HexCentre(4, 2, 11);
    struct Case {
        const char* what;
        std::vector<ScriptStep> steps;
        const char* caption;
    };
    const Case cases[] = {
        {"at start", Script({MoveTo(hex1712.x, hex1712.y), Idle()}), "Set-up Data, circa 2950"},
        {"after Load Game",
         Script({DismissTitle(), MoveTo(hex1712.x, hex1712.y), Idle(), HeldClickCell(1, 2, Button::Left, 5),
                 HeldClickCell(3, 4), HeldClickCell(16, 35), Type("12"), Key(keys::kEnter), Idle()}),
         "Game 12, circa 2950"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        LoopRig rig(c.steps, MiddleOfTheMap());
        rig.dir.CopyBundled("2950.000", "2950.012");
        rig.Run();
        EXPECT_EQ(rig.host.Caption(), c.caption);
    }
}

// A first run (no parameters file yet) ends the title with the F12 hint; F12
// opens the list of added keys over the window, a key closes it and the
// hint goes. A later run has none.
TEST(DesktopInput, AFirstRunTellsInTheTitleThatF12ListsTheAddedKeys) {
    const std::string hint = " \u2014 " + std::string(kAddedKeysHint);
    {
        LoopRig rig({});
        ASSERT_FALSE(rig.dir.Has("MParams.Dat"));
        LoadParameters(rig.s);
        EXPECT_TRUE(rig.s.AddedKeysHint) << "first run";
        LoopRig later({});
        later.dir.Write("MParams.Dat", {});
        LoadParameters(later.s);
        EXPECT_FALSE(later.s.AddedKeysHint) << "the file is there, even empty";
    }
    const auto opened = Script({DismissTitle(), MoveTo(300, 8), Idle(), MenuKeys({keys::kF12})});
    LoopRig shown(opened, MiddleOfTheMap(1007));
    shown.s.AddedKeysHint = true;
    shown.Run();
    EXPECT_EQ(shown.host.Caption(), "Game 7, circa 1650" + hint);
    EXPECT_EQ(shown.DialogText(shown.Frame(), 9, 36, 10), "Added Keys");
    EXPECT_EQ(shown.DialogText(shown.Frame(), 11, 24, 2), "F6");

    LoopRig closed(Script({opened, Idle(), Idle(), Idle(), MenuKeys({keys::kEnter}), Idle()}), MiddleOfTheMap(1007));
    closed.s.AddedKeysHint = true;
    closed.Run();
    EXPECT_EQ(closed.host.Caption(), "Game 7, circa 1650");
    LoopRig still(Script({DismissTitle(), MoveTo(300, 8), Idle(), Idle()}), MiddleOfTheMap(1007));
    still.Run();
    EXPECT_EQ(closed.host.LastFrame(), still.host.LastFrame()) << "the window as it was";
}

// The Hex menu's Go To (the menu's first item, on row 2) with what follows.
std::vector<ScriptStep> GoTo(std::vector<ScriptStep> then) {
    return Script({DismissTitle(), HeldClickCell(1, 9, Button::Left, 5), HeldClickCell(2, 10), then});
}

TEST(DesktopInput, AClickOnAHexInTheGoToBoxGoesThereAsTypingItsNumberDoes) {
    const auto hex1712 = HexCentre(4, 2, 11);
    LoopRig typed(GoTo(Script({Type("1712"), Key(keys::kEnter), Idle(), Idle()})), MiddleOfTheMap());
    typed.Run();
    ASSERT_NE(typed.s.Window.LeftColumn() * 100 + typed.s.Window.TopRow(), 14 * 100 + 11);
    struct Case {
        const char* what;
        std::vector<ScriptStep> steps;
    };
    const Case cases[] = {
        {"a click", HeldClick(hex1712.x, hex1712.y)},
        {"a click after two digits typed", Script({Type("25"), HeldClick(hex1712.x, hex1712.y)})},
        // The box itself and the menu bar are no hexes: the click does
        // nothing, and the number typed after it counts.
        {"a click on the box, then the number typed",
         Script({HeldClickCell(2, 14), Type("1712"), Key(keys::kEnter), Idle()})},
        {"a click on the menu bar, then the number typed",
         Script({HeldClickCell(1, 40), Type("1712"), Key(keys::kEnter), Idle()})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        LoopRig rig(GoTo(Script({c.steps, Idle(), Idle()})), MiddleOfTheMap());
        rig.Run();
        EXPECT_EQ(rig.s.Window.LeftColumn(), typed.s.Window.LeftColumn());
        EXPECT_EQ(rig.s.Window.TopRow(), typed.s.Window.TopRow());
        EXPECT_EQ(rig.host.LastFrame(), typed.host.LastFrame());
    }
}

TEST(DesktopInput, PickingWorksInTheDistanceCalculator) {
    // Movement menu (title at column 24), "Hex Distance" (its second item),
    // "Enter Origin Hex" and a click on 1712, "Enter Target Hex" and 1715
    // typed: the distance shown is the same as with both typed.
    const auto hex1712 = HexCentre(4, 2, 11);
    const auto calculator = [](std::vector<ScriptStep> origin) {
        return Script({DismissTitle(), HeldClickCell(1, 25, Button::Left, 5), HeldClickCell(3, 26), MenuKeys({keys::kEnter}),
                       origin, Idle(), MenuKeys({keys::kDown, keys::kEnter}), Type("1715"), Key(keys::kEnter), Idle(),
                       Idle()});
    };
    LoopRig typed(calculator(Script({Type("1712"), Key(keys::kEnter)})), MiddleOfTheMap());
    typed.Run();
    LoopRig clicked(calculator(HeldClick(hex1712.x, hex1712.y)), MiddleOfTheMap());
    clicked.Run();
    EXPECT_EQ(clicked.host.LastFrame(), typed.host.LastFrame());
    EXPECT_EQ(clicked.DialogText(clicked.Frame(), 8, 45, 4), "1712");
}

// A snapshot the window could not save is said on the failure panel with
// the bell, wherever the program waits (here the Go To box, two digits
// typed); a key puts the screen back and the box goes on where it was.
TEST(DesktopInput, ASnapshotThatCannotBeSavedIsSaidOnAPanel) {
    const auto typing = GoTo(Script({Type("17"), Idle(), Idle(), Idle()}));
    const auto failing = [&](std::vector<ScriptStep> then) {
        auto rig = std::make_unique<LoopRig>(Script({typing, then}), MiddleOfTheMap());
        rig->host.SetHook(typing.size() - 1, [r = rig.get()] { r->host.FailSnapshot("snap0004.png"); });
        rig->Run();
        return rig;
    };
    const auto shown = failing({Idle(), Idle()});
    EXPECT_EQ(shown->DialogText(shown->Frame(), 15, 25, 31), "Snapshot snap0004.png could not");
    EXPECT_EQ(shown->DialogText(shown->Frame(), 16, 25, 30), "be written. Nothing was saved.");
    EXPECT_EQ(shown->host.Bells(), 1);

    // One more digit after the panel, then the last two: the box shows the
    // three in their cells as it waits, and takes the number.
    const auto moreDigit = Script({Idle(), Idle(), MenuKeys({keys::kEnter}), Type("1"), Idle(), Idle()});
    const auto waiting = failing(moreDigit);
    LoopRig typedThree(GoTo(Script({Type("171"), Idle(), Idle()})), MiddleOfTheMap());
    typedThree.Run();
    EXPECT_EQ(waiting->host.LastFrame(), typedThree.host.LastFrame()) << "the box went on where it was";

    const auto dismissed = failing(Script({moreDigit, Type("2"), Key(keys::kEnter), Idle(), Idle()}));
    LoopRig typed(GoTo(Script({Type("1712"), Key(keys::kEnter), Idle(), Idle()})), MiddleOfTheMap());
    typed.Run();
    EXPECT_EQ(dismissed->s.Window.LeftColumn(), typed.s.Window.LeftColumn());
    EXPECT_EQ(dismissed->s.Window.TopRow(), typed.s.Window.TopRow());
    EXPECT_EQ(dismissed->host.LastFrame(), typed.host.LastFrame());
    EXPECT_EQ(dismissed->host.Bells(), 1);
}

}  // namespace
}  // namespace vh
