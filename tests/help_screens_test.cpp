#include <gtest/gtest.h>
#include <functional>

#include <string>
#include <vector>

#include "dialog_rig.h"
#include "loop_rig.h"
#include "map_utility/added_keys.h"
#include "map_utility/help_screens.h"
#include "map_utility/key_screens.h"

namespace vh {
namespace {

using testing::DialogRig;
using testing::Finishes;
using testing::HeldClick;
using testing::MenuKeys;
using testing::Script;

struct TitleCase {
    const char* gameFile;
    const char* age;
    const char* caption;
    // Captions are centred: the column is 40 less half the length, rounded down. "Set-up Data" has
    // 11 characters and starts at 35, while "Game 5" and "Game 17" both start at 37.
    int captionColumn;
};
// The extension decides the caption: 000 is the set-up data, and any other number appears without
// its leading zeros.
constexpr TitleCase kTitles[] = {
    {"2950.000", "Third Age, circa 2950", "Set-up Data", 35},
    {"1650.000", "Third Age, circa 1650", "Set-up Data", 35},
    {"1650.017", "Third Age, circa 1650", "Game 17", 37},
    {"1650.005", "Third Age, circa 1650", "Game 5", 37},
    {"2950.999", "Third Age, circa 2950", "Game 999", 36},
    {"2950.100", "Third Age, circa 2950", "Game 100", 36},
};

TEST(HelpScreens, TitleBoxNamesTheCurrentGame) {
    for (const auto& c : kTitles) {
        SCOPED_TRACE(c.gameFile);
        DialogRig rig;
        rig.s.Game = *GameId::FromFileName(c.gameFile);
        EXPECT_FALSE(Finishes([&] { ShowTitleBox(rig.s, rig.s.Game); }));
        const Surface g = rig.Frame();
        EXPECT_EQ(rig.DialogText(g, 14, 29, 20), "Varnholt Map Utility");
        EXPECT_EQ(rig.DialogText(g, 15, 37, 8), "ver. 2.2");
        EXPECT_EQ(rig.DialogText(g, 17, 30, 21), c.age);
        const std::string caption = c.caption;
        EXPECT_EQ(rig.DialogText(g, 18, c.captionColumn - 1, static_cast<int>(caption.size()) + 2),
                  " " + caption + " ");
        // Panel of columns 28..53, rows 14..18: x 216..424, y 207..288.
        EXPECT_EQ(g.At(216, 250), 0);
        EXPECT_EQ(g.At(217, 250), 3);
        EXPECT_EQ(g.At(219, 250), 0);
        EXPECT_EQ(g.At(220, 250), 11);
        EXPECT_EQ(g.At(424, 250), 0);
        EXPECT_EQ(g.At(300, 204), 0);
        EXPECT_EQ(g.At(300, 291), 0);
        EXPECT_EQ(g.At(300, 203), 0) << "screen outside the panel is untouched (black)";
        EXPECT_EQ(g.At(215, 250), 0);
    }
}

struct ScreenCase {
    const char* what;
    std::function<void(MapState&)> show;
};
const ScreenCase kScreens[] = {
    {"title box", [](MapState& s) { ShowTitleBox(s, s.Game); }},
    {"program banner", ShowProgramBanner},
    {"shortcut keys", ShowShortcutKeys},
    {"added keys", ShowAddedKeys},
};

TEST(HelpScreens, ClosingWithAClickOrAKeyRestoresTheScreen) {
    for (const auto& c : kScreens) {
        for (bool byKey : {false, true}) {
            SCOPED_TRACE(::testing::Message() << c.what << (byKey ? " closed by a key" : " closed by a click"));
            // The key comes after two quiet polls because the banner and the card throw away keys
            // that are already waiting when they open.
            DialogRig rig(byKey ? Script({Idle(), Idle(), Key('q')}) : HeldClick(300, 240));
            rig.s.Game = *GameId::FromFileName("1650.017");
            rig.PaintBackground();
            const auto before = rig.Pixels();
            ASSERT_TRUE(Finishes([&] { c.show(rig.s); }));
            EXPECT_EQ(rig.Pixels(), before);
            // The button is up and nothing is left over for the next reader.
            EXPECT_FALSE(rig.s.input.ReadKeystroke().has_value());
        }
    }
}

TEST(HelpScreens, KeysTypedBeforeTheBannerOpensDoNotCloseIt) {
    // The banner and the card drop waiting keys before they wait.
    const std::function<void(MapState&)> shows[] = {ShowProgramBanner, ShowShortcutKeys, ShowAddedKeys};
    for (const auto& show : shows) {
        DialogRig rig(Script({Key('x')}));
        EXPECT_FALSE(Finishes([&] { show(rig.s); }));
    }
}

TEST(HelpScreens, ProgramBannerLayout) {
    DialogRig rig;
    EXPECT_FALSE(Finishes([&] { ShowProgramBanner(rig.s); }));
    const Surface g = rig.Frame();
    EXPECT_EQ(rig.DialogText(g, 9, 23, 30), "Varnholt Map Utility, ver. 2.2");
    // The divider under the heading: y 145..148 of the panel x 128..504.
    EXPECT_EQ(g.At(300, 145), 0);
    // The divider is two lines of colour 3 between two black ones, checked here from top to
    // bottom.
    EXPECT_EQ(g.At(300, 146), 3);
    EXPECT_EQ(g.At(300, 147), 3);
    EXPECT_EQ(g.At(300, 148), 0);
    // At its ends the coloured part runs into the frame, while the black lines stop short of it
    // and leave colour 3 at x 130.
    EXPECT_EQ(g.At(130, 146), 3);
    EXPECT_EQ(g.At(131, 145), 0);
    EXPECT_EQ(g.At(130, 145), 3) << "the black line stops at x1 + 3";
    EXPECT_EQ(g.At(502, 147), 3);
    // Eleven lines of credits from column 18, within 45 cells.
    for (int row : {11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 22}) {
        SCOPED_TRACE(row);
        // Nothing left of column 18: the fill of column 17's cell (x 132..135,
        // inside the frame) stays plain light cyan.
        for (int y = 16 * (row - 1); y < 16 * row; ++y)
            for (int x = 132; x <= 135; ++x) ASSERT_EQ(g.At(x, y), 11) << x << "," << y;
        // Together with the empty margin, a filled first cell fixes the start of the line at
        // exactly column 18.
        EXPECT_NE(rig.DialogText(g, row, 18, 1), " ");
        const std::string line = rig.DialogText(g, row, 18, 45);
        EXPECT_EQ(line.find('\x80'), std::string::npos) << "only characters of the inverted set";
    }
    // Row 21 is the blank line before the last credit, which is why the loop above skips it.
    EXPECT_EQ(rig.DialogText(g, 21, 18, 45), std::string(45, ' '));
}

struct TextAt {
    int row, column;
    const char* text;
};
// Codes 0x18 to 0x1b draw the up, down, right and left arrows. F10 starts one column left of the
// other keys, so that all the descriptions line up at column 37.
constexpr TextAt kShortcutCard[] = {
    {11, 34, "Shortcut Keys"}, {13, 33, "F1  Current Game"}, {14, 33, "F2  Terrain Key"},
    {15, 33, "F3  Pop Centers"}, {16, 33, "F4  Icon Key"},   {17, 33, "F5  Last Model"},
    {18, 32, "F10  Exit Program"}, {20, 34, "Screen Shifts"}, {21, 34, "\x18   \x19   \x1a   \x1b"},
};

TEST(HelpScreens, ShortcutCardLayout) {
    DialogRig rig;
    EXPECT_FALSE(Finishes([&] { ShowShortcutKeys(rig.s); }));
    const Surface g = rig.Frame();
    for (const auto& t : kShortcutCard) {
        const std::string text = t.text;
        // The cell before each text is read too and must be blank, which catches text that starts
        // too far left.
        EXPECT_EQ(rig.DialogText(g, t.row, t.column - 1, static_cast<int>(text.size()) + 1), " " + text) << t.row;
    }
    // Panel x 240..392, y 159..336, divider at y 177..180.
    EXPECT_EQ(g.At(240, 200), 0);
    EXPECT_EQ(g.At(392, 200), 0);
    EXPECT_EQ(g.At(300, 156), 0);
    EXPECT_EQ(g.At(300, 339), 0);
    EXPECT_EQ(g.At(300, 177), 0);
    EXPECT_EQ(g.At(300, 178), 3);
    EXPECT_EQ(g.At(300, 179), 3);
    EXPECT_EQ(g.At(300, 180), 0);
    EXPECT_EQ(g.At(300, 181), 11);
}

// F12's panel: its heading over a rule, then every added key with its
// action, one a row, inside the panel's frame.
TEST(HelpScreens, AddedKeysListEveryKeyOfTheTable) {
    DialogRig rig;
    EXPECT_FALSE(Finishes([&] { ShowAddedKeys(rig.s); }));
    const Surface g = rig.Frame();
    EXPECT_EQ(rig.DialogText(g, 9, 35, 12), " Added Keys ");
    int row = 11;
    for (const AddedKey& k : AddedKeys()) {
        SCOPED_TRACE(k.key);
        EXPECT_EQ(rig.DialogText(g, row, 23, 14), " " + std::string(k.key) + std::string(13 - k.key.size(), ' '));
        EXPECT_EQ(rig.DialogText(g, row, 38, 21), std::string(k.action) + std::string(21 - k.action.size(), ' '));
        ++row;
    }
    // Panel x 168..472, y 127..288 (rows 9..18), the rule at y 145..148.
    EXPECT_EQ(g.At(168, 200), 0);
    EXPECT_EQ(g.At(472, 200), 0);
    EXPECT_EQ(g.At(300, 145), 0);
    EXPECT_EQ(g.At(300, 146), 3);
    EXPECT_EQ(g.At(300, 148), 0);
    EXPECT_EQ(g.At(300, 16 * (row - 1) + 3), 0) << "the frame closes below the last key";
}

TEST(HelpScreens, HelpMenuItemsAndEscape) {
    {
        DialogRig rig;
        EXPECT_FALSE(Finishes([&] { HelpMenu(rig.s); }));
        const Surface g = rig.Frame();
        const char* items[] = {"Banner", "Terrain Key", "Pop Centers", "Icon Key", "Shortcuts", "Program"};
        // The highlight spans the full width of the menu, 11 cells for the longest items, so the
        // shorter "Banner" is padded with five blanks.
        EXPECT_EQ(rig.HighlightedText(g, 2, 36, 11), "Banner     ");
        for (int i = 1; i < 6; ++i) EXPECT_EQ(rig.DialogText(g, 2 + i, 36, static_cast<int>(std::string(items[i]).size())), items[i]);
    }
    {
        // Moving down first shows that Escape leaves without opening the item that is highlighted.
        DialogRig rig(MenuKeys({keys::kDown, keys::kEscape}));
        rig.PaintBackground();
        const auto before = rig.Pixels();
        ASSERT_TRUE(Finishes([&] { HelpMenu(rig.s); }));
        EXPECT_EQ(rig.Pixels(), before) << "Escape closes the menu and shows nothing";
    }
}

struct ChoiceCase {
    // Presses of Down before Enter, which is also the item's position counted from 0.
    int downs;
    int row, column;
    const char* text;
};
// Items 1 to 3 are not listed because they open pictures; they are compared as whole frames
// further down.
constexpr ChoiceCase kChoices[] = {
    {0, 14, 29, "Varnholt Map Utility"},
    {4, 11, 34, "Shortcut Keys"},
    {5, 9, 23, "Varnholt Map Utility, ver. 2.2"},
};

TEST(HelpScreens, HelpMenuOpensTheChosenScreen) {
    for (const auto& c : kChoices) {
        SCOPED_TRACE(c.text);
        std::vector<ScriptStep> steps;
        for (int i = 0; i < c.downs; ++i) steps = Script({steps, MenuKeys({keys::kDown})});
        steps = Script({steps, MenuKeys({keys::kEnter})});
        DialogRig rig(steps);
        rig.s.Game = *GameId::FromFileName("2950.000");
        EXPECT_FALSE(Finishes([&] { HelpMenu(rig.s); }));
        const Surface g = rig.Frame();
        EXPECT_EQ(rig.DialogText(g, c.row, c.column, static_cast<int>(std::string(c.text).size())), c.text);
    }
    // The second to fourth items open the key screens, each the same
    // picture as the screen opened on its own.
    void (*const keyScreens[])(RunContext&) = {ShowTerrainKey, ShowPopCentreKey, ShowIconKey};
    for (int downs = 1; downs <= 3; ++downs) {
        SCOPED_TRACE(downs);
        std::vector<ScriptStep> steps;
        for (int i = 0; i < downs; ++i) steps = Script({steps, MenuKeys({keys::kDown})});
        DialogRig direct;
        EXPECT_FALSE(Finishes([&] { keyScreens[downs - 1](direct.s); }));
        DialogRig rig(Script({steps, MenuKeys({keys::kEnter})}));
        EXPECT_FALSE(Finishes([&] { HelpMenu(rig.s); }));
        EXPECT_EQ(rig.host.LastFrame(), direct.host.LastFrame());
    }
}

TEST(HelpScreens, F1ShowsTheSameTitleBoxAsBanner) {
    using testing::LoopRig;
    LoopRig byKey(Script({testing::DismissTitle(), MenuKeys({keys::F(1)})}));
    byKey.Run();
    // The bar click opens the Help menu, and Enter takes its first item, Banner.
    LoopRig byMenu(Script({testing::DismissTitle(), testing::BarClick(280), MenuKeys({keys::kEnter})}));
    byMenu.Run();
    const Surface a = byKey.Frame(), b = byMenu.Frame();
    EXPECT_EQ(byKey.DialogText(a, 14, 29, 20), "Varnholt Map Utility");
    // Counts differing pixels over the title box and its frame only, since the check is about the
    // box and not about the rest of the screen.
    int differences = 0;
    for (int y = 204; y <= 291; ++y)
        for (int x = 216; x <= 424; ++x) differences += a.At(x, y) != b.At(x, y);
    EXPECT_EQ(differences, 0);
}

}  // namespace
}  // namespace vh
