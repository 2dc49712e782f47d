// F7 in the map window: the start and the target asked in hex-number boxes,
// the movement dialogs, then the route over the window, which the cursor
// keys, the wheel and the bar's arrows scroll without losing it.
#include "map_utility/route_display.h"

#include <gtest/gtest.h>

#include <vector>

#include "loop_rig.h"
#include "map_utility/main_loop.h"
#include "movement/route.h"
#include "records/hex_grid.h"

namespace vh {
namespace {

using testing::DismissTitle;
using testing::HeldClick;
using testing::LoopRig;
using testing::MapArea;
using testing::MenuKeys;
using testing::Script;

// The options dialog's Continue button.
std::vector<ScriptStep> Continue() { return HeldClick(250, 327, Button::Left, 2); }

// Four digits and Enter in a hex-number box.
std::vector<ScriptStep> TypeHex(const char* digits) {
    std::vector<ScriptStep> steps;
    for (const char* c = digits; *c != '\0'; ++c) {
        for (const auto& s : MenuKeys({keys::Char(*c)})) steps.push_back(s);
    }
    for (const auto& s : MenuKeys({keys::kEnter})) steps.push_back(s);
    return steps;
}

// The map area of the window at (left, top) as the loop draws it, with the
// route's marks when `route` is given.
std::vector<std::uint8_t> ExpectedMap(int left, int top, const Route* route) {
    LoopRig ref({});
    ref.s.Window = MapWindow(left, top);
    DrawMenuBar(ref.s);
    RedrawMap(ref.s);
    if (route != nullptr) ToggleRouteMarks(ref.s.screen, ref.s.Window, *route);
    return MapArea(ref.s.screen);
}

Route CavalryRoute(const LoopRig& rig, int from, int to) {
    const World world = ReadWorld(rig.s);
    const std::vector<MapRecord> map = world.MapRecords();
    return ComputeRoute(MovementWorld{map, {}, 0}, MovementOptions{}, from, to);
}

struct DisplayCase {
    const char* what;
    std::vector<ScriptStep> after;  // once the route shows
    int left, top;                  // the window at the end
    bool shown;                     // the route still on the map
};

TEST(RouteDisplay, FollowsTheRouteAcrossTheMapUntilAnotherKey) {
    const DisplayCase cases[] = {
        {"shown", {}, 1, 1, true},
        {"a cursor key scrolls", MenuKeys({keys::kDown}), 1, 11, true},
        {"the wheel scrolls", std::vector<ScriptStep>{Wheel(WheelStep::Right), Idle(), Idle(), Idle()}, 14, 1, true},
        {"the bar's arrow scrolls", testing::BarClick(552), 1, 11, true},
        {"scrolled twice, then down the map",
         Script({MenuKeys({keys::kDown, keys::kRight}), testing::BarClick(552)}), 14, 21, true},
        {"at the edge nothing moves", MenuKeys({keys::kUp}), 1, 1, true},
        {"another key clears", MenuKeys({keys::Char('x')}), 1, 1, false},
        {"a click on the map clears without moving the window", HeldClick(300, 200, Button::Left, 2), 1, 1, false},
        {"scrolled, then cleared", MenuKeys({keys::kDown, keys::kEscape}), 1, 11, false},
    };
    for (const DisplayCase& c : cases) {
        SCOPED_TRACE(c.what);
        LoopRig rig(Script({DismissTitle(), MenuKeys({keys::F(7)}), TypeHex("0505"), TypeHex("4130"), Continue(),
                            c.after}));
        rig.Run();
        EXPECT_EQ(rig.s.Window.LeftColumn(), c.left);
        EXPECT_EQ(rig.s.Window.TopRow(), c.top);
        const Route route = CavalryRoute(rig, 505, 4130);
        ASSERT_GT(route.Turns(), 1);
        const auto frame = MapArea(rig.Frame());
        EXPECT_EQ(frame, ExpectedMap(c.left, c.top, c.shown ? &route : nullptr));
        if (c.shown) {
            EXPECT_NE(frame, ExpectedMap(c.left, c.top, nullptr)) << "no mark in the window";
        }
        EXPECT_EQ(rig.host.Bells(), 0);
    }
}

// Each turn's number is on the hex where it ends; a second toggle restores.
TEST(RouteDisplay, MarksEachTurnsEndWithItsNumber) {
    Route route;
    route.Outcome = RouteOutcome::Found;
    route.Legs = {{1, {303, 304, 305}, 0}, {2, {305, 306}, 4}};
    Surface g;
    g.EnterGraphicsScreen();
    const MapWindow window(1, 1);
    const std::vector<std::uint8_t> before(g.Pixels().begin(), g.Pixels().end());
    ToggleRouteMarks(g, window, route);
    for (const int hex : {303, 304, 305, 306}) {
        const auto [x, y] = window.TopCorner(Hex::FromHexNumber(hex));
        EXPECT_EQ(g.At(x, y + 8), 15) << hex << " inverted";
    }
    const auto [x7, y7] = window.TopCorner({7, 7});
    EXPECT_EQ(g.At(x7, y7 + 8), 0) << "off the route";
    // The digit's pixels differ from the inverted fill in the turns' ends only.
    const auto digitPixels = [&g, &window](int hex) {
        const auto [x, y] = window.TopCorner(Hex::FromHexNumber(hex));
        int n = 0;
        for (int dy = 19; dy < 35; ++dy) {
            for (int dx = -4; dx < 4; ++dx) n += g.At(x + dx, y + dy) != 15 ? 1 : 0;
        }
        return n;
    };
    EXPECT_GT(digitPixels(305), 10);
    EXPECT_GT(digitPixels(306), 10);
    EXPECT_EQ(digitPixels(304), 0);
    EXPECT_NE(digitPixels(305), digitPixels(306)) << "1 and 2 differ";
    ToggleRouteMarks(g, window, route);
    EXPECT_TRUE(std::equal(before.begin(), before.end(), g.Pixels().begin()));
}

TEST(RouteDisplay, AsksTheStartThenTheTargetUnderTheBar) {
    {
        LoopRig rig(Script({DismissTitle(), MenuKeys({keys::F(7)})}));
        rig.Run();
        const auto g = rig.Frame();
        EXPECT_EQ(rig.DialogText(g, 2, 25, 20), "Route: the start hex");
        EXPECT_EQ(rig.DialogText(g, 4, 25, 12), "Hex Number: ");
    }
    {
        LoopRig rig(Script({DismissTitle(), MenuKeys({keys::F(7)}), TypeHex("0505")}));
        rig.Run();
        EXPECT_EQ(rig.DialogText(rig.Frame(), 2, 25, 23), "Route from 0505: target");
    }
}

TEST(RouteDisplay, NoRouteRingsTheBellAndLeavesTheMap) {
    struct Case {
        const char* what;
        std::vector<ScriptStep> steps;
        bool bell;
    };
    const Case cases[] = {
        {"the target at sea", Script({TypeHex("0505"), TypeHex("0101"), Continue()}), true},
        {"the start at sea", Script({TypeHex("0101"), TypeHex("0505"), Continue()}), true},
        {"Escape in the start box", MenuKeys({keys::kEscape}), false},
        {"Escape in the target box", Script({TypeHex("0505"), MenuKeys({keys::kEscape})}), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        LoopRig rig(Script({DismissTitle(), MenuKeys({keys::F(7)}), c.steps}));
        rig.Run();
        EXPECT_EQ(MapArea(rig.Frame()), ExpectedMap(1, 1, nullptr));
        EXPECT_EQ(rig.host.Bells(), c.bell ? 1 : 0);
    }
}

}  // namespace
}  // namespace vh
