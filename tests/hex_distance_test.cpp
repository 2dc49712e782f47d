// The hex distance calculator: entering hexes from its menu, the distance
// field, staying open until "Exit Calculator", and the screen put back.
#include "map_utility/hex_distance.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "movement_rig.h"
#include "records/hex_grid.h"
#include "surface/scripted_host.h"

namespace vh {
namespace {

using testing::ExpectTitleRule;
using testing::Keys;
using testing::MovementSession;
using testing::TextInFrame;

// Types a number with one quiet poll after each key, then Enter, so "1020" becomes ten steps. The
// first two digits are the column of the hex and the last two its row.
std::vector<ScriptStep> Digits(const std::string& text) {
    std::vector<ScriptStep> steps;
    for (char c : text) {
        steps.push_back(Key(c));
        steps.push_back(Idle());
    }
    steps.push_back(Key(keys::kEnter));
    steps.push_back(Idle());
    return steps;
}

// Menu item 1 or 2 chosen by keys, then the hex typed into the box.
std::vector<ScriptStep> EnterOrigin(const std::string& hex) {
    // Enter alone picks the origin, and one Down picks the target. Scripts can chain these in any
    // order because the menu reopens on its first item after every entry.
    auto steps = Keys({keys::kEnter});
    for (const auto& s : Digits(hex)) steps.push_back(s);
    return steps;
}
std::vector<ScriptStep> EnterTarget(const std::string& hex) {
    auto steps = Keys({keys::kDown, keys::kEnter});
    for (const auto& s : Digits(hex)) steps.push_back(s);
    return steps;
}
// Up from the first item wraps round to the last, which is Exit Calculator.
const std::vector<ScriptStep> kExit = Keys({keys::kUp, keys::kEnter});
const std::vector<ScriptStep> kSettle = {Idle(), Idle(), Idle()};

// Runs the calculator over the steps until the script ends with it still open.
void RunOpen(MovementSession& t, const std::vector<std::vector<ScriptStep>>& parts) {
    for (const auto& p : parts) t.host.Then(p);
    t.host.Then(kSettle);
    EXPECT_THROW(HexDistanceCalculator(t.s), HostInputEnded);
}

TEST(HexDistanceCalculator, LabelsAndDividerWhereTheyBelong) {
    MovementSession t;
    // Both hexes lie in column 10, in rows 20 and 19, so they are neighbours at distance 1.
    RunOpen(t, {EnterOrigin("1020"), EnterTarget("1019")});
    struct Shown { int row, column; std::string text; };
    // One cell either side of each text, on the panel's fill.
    const Shown texts[] = {
        {6, 34, " Hex Distance "},
        {8, 32, " Origin Hex: 1020"},
        {9, 32, " Target Hex: 1019"},
        {11, 34, " Distance: 1  "},
    };
    for (const Shown& x : texts) {
        EXPECT_EQ(TextInFrame(t, x.row, x.column, static_cast<int>(x.text.size())), x.text) << x.row;
    }
    ExpectTitleRule(t, 248, 392, 97);
}

TEST(HexDistanceCalculator, ShowsTheDistanceOnceBothHexesAreEntered) {
    struct Case {
        const char* what;
        std::vector<std::vector<ScriptStep>> parts;
        std::string origin, target, distance;
    };
    const Case cases[] = {
        {"same hex", {EnterOrigin("0101"), EnterTarget("0101")}, "0101", "0101", "0  "},
        {"target only", {EnterTarget("0305")}, "    ", "0305", "   "},
        {"target first, then origin", {EnterTarget("0305"), EnterOrigin("0101")}, "0101", "0305",
         std::to_string(HexDistance({1, 1}, {3, 5})) + "  "},
        {"two digits, then one", {EnterOrigin("0101"), EnterTarget("1020"), EnterTarget("0102")}, "0101", "0102", "1  "},
        {"far corners", {EnterOrigin("0101"), EnterTarget("4439")}, "0101", "4439",
         std::to_string(HexDistance({1, 1}, {44, 39})) + " "},
        {"a second origin against the same target", {EnterTarget("1020"), EnterOrigin("0101"), EnterOrigin("1019")},
         "1019", "1020", "1  "},
        {"a rejected hex number is asked again", {Keys({keys::kEnter}), Digits("4500"), Digits("0203"), EnterTarget("0204")},
         "0203", "0204", "1  "},
    };
    ASSERT_GE(HexDistance({1, 1}, {10, 20}), 10) << "the two-digit case needs a two-digit distance";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        MovementSession t;
        RunOpen(t, c.parts);
        EXPECT_EQ(TextInFrame(t, 8, 45, 4), c.origin);
        EXPECT_EQ(TextInFrame(t, 9, 45, 4), c.target);
        EXPECT_EQ(TextInFrame(t, 11, 45, static_cast<int>(c.distance.size())), c.distance);
        EXPECT_EQ(TextInFrame(t, 6, 35, 12), "Hex Distance");
    }
}

TEST(HexDistanceCalculator, ACancelledEntryKeepsTheOldNumberAndDistance) {
    MovementSession t;
    const int d = HexDistance({1, 1}, {3, 5});
    // The target is cancelled, then a new origin: no distance is computed, the old one stays.
    RunOpen(t, {EnterOrigin("0101"), EnterTarget("0305"), Keys({keys::kDown, keys::kEnter, keys::kEscape}),
                EnterOrigin("2020")});
    EXPECT_EQ(TextInFrame(t, 8, 45, 4), "2020");
    EXPECT_EQ(TextInFrame(t, 9, 45, 4), "0305");
    EXPECT_EQ(TextInFrame(t, 11, 45, 2), std::to_string(d) + " ");
}

TEST(HexDistanceCalculator, EscapeInTheMenuDoesNotCloseIt) {
    MovementSession t;
    RunOpen(t, {EnterOrigin("0101"), Keys({keys::kEscape}), Keys({keys::kEscape})});
    EXPECT_EQ(TextInFrame(t, 6, 35, 12), "Hex Distance");
    EXPECT_EQ(TextInFrame(t, 8, 45, 4), "0101");
    // This is the second menu item, cut to its first 15 characters; the first item carries the
    // highlight when the menu opens.
    EXPECT_EQ(TextInFrame(t, 15, 33, 15), "Enter Target He") << "the menu is open again";
}

TEST(HexDistanceCalculator, ExitRestoresTheScreenAndReopensEmpty) {
    MovementSession t;
    // Something under the calculator to be put back.
    for (int y = 60; y < 200; ++y) {
        // The colour moves by 7 from one column to the next and by 3 from one row to the next,
        // modulo 16. Neighbouring pixels therefore differ, and a restore that is off by a pixel
        // would show.
        for (int x = 220; x < 420; ++x) t.s.screen.SetPixel(x, y, (x * 7 + y * 3) % 16);
    }
    // A copy is needed because the calculator draws on the same pixels.
    const std::vector<std::uint8_t> before(t.s.screen.Pixels().begin(), t.s.screen.Pixels().end());
    // The Escape only brings the menu back, so the exit that follows still starts from the first
    // item.
    t.host.Then(EnterOrigin("0101")).Then(EnterTarget("0505")).Then(Keys({keys::kEscape})).Then(kExit).Then(kSettle);
    EXPECT_NO_THROW(HexDistanceCalculator(t.s));
    EXPECT_LE(t.host.StepsLeft(), kSettle.size()) << "every step but the quiet ones was used";
    EXPECT_TRUE(std::equal(before.begin(), before.end(), t.s.screen.Pixels().begin())) << "screen restored";

    // The second run uses the same map state, so blank fields show that neither the hexes nor the
    // distance outlive the first one.
    t.host.Then(kSettle);
    EXPECT_THROW(HexDistanceCalculator(t.s), HostInputEnded);
    EXPECT_EQ(TextInFrame(t, 8, 45, 4), "    ");
    EXPECT_EQ(TextInFrame(t, 9, 45, 4), "    ");
    EXPECT_EQ(TextInFrame(t, 11, 45, 2), "  ");
}

}  // namespace
}  // namespace vh
