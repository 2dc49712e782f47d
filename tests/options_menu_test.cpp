// The Options menu: the icon setting, the right button's action and moving a
// neutral nation into an alliance.

#include <gtest/gtest.h>

#include "hex_fixture.h"
#include "map_utility/hex_info.h"
#include "map_view/map_icons.h"
#include "map_view/map_drawing.h"
#include "window_drawing.h"
#include "map_utility/options_menu.h"
#include "map_utility/startup.h"
#include "records/file_names.h"
#include "records/file_steps.h"
#include "support/unprivileged.h"

namespace vh {
namespace {

using testing::Choose;
using testing::Enter;
using testing::Escape;
using testing::GameDir;
using testing::HexWorld;
using testing::Script;
using testing::Session;
using testing::ReadParams;
using testing::RunWithoutPrivileges;
using testing::WriteParams;

constexpr const char* kGame = "1650.007";

// Tells how the menu ended. True means the key script ran out while a menu or panel was still
// waiting, so the last frame holds it and can be read. False means OptionsMenu returned by itself,
// so its effects can be checked.
bool runOptions(Session& session) {
    try {
        OptionsMenu(session.s);
    } catch (const HostInputEnded&) {
        return true;
    }
    return false;
}

TEST(OptionsMenu, IconsItemIsMarkedWhenIconsAreOn) {
    GameDir dir;
    HexWorld{}.WriteTo(dir, kGame);
    for (int icons : {1, 0, -1}) {
        SCOPED_TRACE(icons);
        Session session(dir, kGame, {});
        session.s.ShowIcons = icons != 0;
        EXPECT_TRUE(runOptions(session));
        EXPECT_EQ(session.FrameText(2, 15, 9, true), icons != 0 ? "(+) Icons" : "( ) Icons");
        EXPECT_EQ(session.FrameText(3, 15, 5), "Mouse");
        EXPECT_EQ(session.FrameText(4, 15, 8), "Alliance");
    }
}

// ShowIcons before and after the keys are played.
struct IconCase {
    int before;
    std::vector<ScriptStep> keys;
    int after;
};

TEST(OptionsMenu, IconsItemSwitchesTheSetting) {
    const IconCase cases[] = {
        {1, Choose(1), 0},
        {0, Choose(1), 1},
        {7, Choose(1), 0},
        {1, Escape(), 1},
    };
    GameDir dir;
    HexWorld{}.WriteTo(dir, kGame);
    const auto before = dir.Bytes(kGame);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.before);
        Session session(dir, kGame, c.keys);
        session.s.ShowIcons = c.before != 0;
        const std::vector<std::uint8_t> screen(session.s.screen.Pixels().begin(), session.s.screen.Pixels().end());
        EXPECT_FALSE(runOptions(session));
        EXPECT_EQ(session.s.ShowIcons, c.after != 0);
        // Nothing is drawn here; the main loop redraws.
        EXPECT_TRUE(std::equal(screen.begin(), screen.end(), session.s.screen.Pixels().begin()));
    }
    EXPECT_EQ(dir.Bytes(kGame), before);
}

// RightButtonAction before and after. The stored value is the item's position less one, so
// Choose(2) stores 1.
struct MouseCase {
    const char* what;
    int before;
    std::vector<ScriptStep> keys;  // inside the right-button menu
    int after;
};

TEST(OptionsMenu, RightButtonActionIsChosenFromAMarkedMenu) {
    const MouseCase cases[] = {
        {"hex information", 2, Choose(1), 0},
        {"movement model", 0, Choose(2), 1},
        {"edit hex", 1, Choose(3), 2},
        {"escape keeps it", 2, Escape(), 2},
        {"a stored value outside 0..2 is replaced", 5, Choose(2), 1},
    };
    GameDir dir;
    HexWorld{}.WriteTo(dir, kGame);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Session session(dir, kGame, Script({Choose(2), c.keys}));
        session.s.RightButtonAction = static_cast<RightClick>(c.before);
        EXPECT_FALSE(runOptions(session));
        EXPECT_EQ(static_cast<int>(session.s.RightButtonAction), c.after);
    }
}

TEST(OptionsMenu, RightButtonMenuMarksTheActionInForce) {
    const std::string items[] = {"( ) Hex Information", "( ) Movement Model", "( ) Edit Hex"};
    GameDir dir;
    HexWorld{}.WriteTo(dir, kGame);
    for (int action : {0, 1, 2, 3}) {
        SCOPED_TRACE(action);
        Session session(dir, kGame, Choose(2));
        session.s.RightButtonAction = static_cast<RightClick>(action);
        EXPECT_TRUE(runOptions(session));
        EXPECT_EQ(session.FrameText(14, 32, 11), "Right Mouse");
        for (int i = 0; i < 3; ++i) {
            std::string expected = items[i];
            if (i == action) expected[1] = '+';
            EXPECT_EQ(session.FrameText(15 + i, 31, static_cast<int>(expected.size()), i == 0), expected);
        }
    }
}

// Nation 23 lives in three hexes with differing alliances, including the
// last record; nations 3 and 24 share its old alliance codes.
HexWorld nationsWorld() {
    HexWorld w;
    // Nation 0 with alliance 3 and nation 13 with alliance 2 are bystanders: a rewrite that went
    // by alliance or by position would change them and show up in the byte comparison.
    const struct {
        int column, row, nation, alliance;
    } hexes[] = {
        {1, 1, 23, 3}, {20, 20, 23, 1}, {44, 39, 23, 0}, {5, 5, 3, 3}, {6, 6, 24, 3}, {7, 7, 0, 3}, {8, 8, 13, 2},
    };
    for (const auto& h : hexes) {
        HexRecord& r = w.Hex(h.column, h.row);
        // This replaces the whole record, so it must come before the single fields are set.
        r = testing::Place("Somewhere", 2, 1);
        r.Nation = static_cast<std::int16_t>(h.nation);
        r.Alliance = static_cast<std::int16_t>(h.alliance);
        // Bridges and armies have nothing to do with the alliance. They are filled so that a
        // rewrite that dropped them would be noticed.
        r.Bridges = 1;
        r.DarkArmy = 1;
    }
    return w;
}

// The pick is a menu position, so pick 3 is nation 20 + 3 = 23. The new alliance is both the menu
// position and the code stored in the hex.
struct AllianceCase {
    const char* what;
    int pick;           // 1..5: nation 21..25
    int newAlliance;    // 1..3
};

TEST(OptionsMenu, AllianceChangeRewritesOnlyThatNationsHexes) {
    const AllianceCase cases[] = {
        {"nation 23 to the Dark Servants", 3, 2},
        {"nation 23 to the Free People", 3, 1},
        {"nation 24 back to the Neutrals", 4, 3},
        {"nation 25, which holds no hex", 5, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // A fresh directory for each case, since a run rewrites the game file and would change the
        // next case's starting point.
        GameDir dir;
        HexWorld world = nationsWorld();
        world.WriteTo(dir, kGame);
        const auto mapBefore = dir.Bytes("Map.Dat");
        const auto baseBefore = dir.Bytes("1650.000");
        // Three menus in a row: "Alliance" in the Options menu, then the nation, then the alliance
        // it moves to.
        Session session(dir, kGame, Script({Choose(3), Choose(c.pick), Choose(c.newAlliance)}));
        EXPECT_FALSE(runOptions(session));
        // The expected file is the original world with the same change made in memory. For pick 5
        // no hex has nation 25, and for pick 4 nation 24 already has alliance 3, so in both cases
        // the file must come out as it was.
        for (auto& h : world.hexes) {
            if (h.Nation == 20 + c.pick) h.Alliance = static_cast<std::int16_t>(c.newAlliance);
        }
        EXPECT_EQ(dir.Bytes(kGame), world.HexBytes());
        EXPECT_EQ(dir.Bytes("Map.Dat"), mapBefore);
        EXPECT_EQ(dir.Bytes("1650.000"), baseBefore);
    }
}

TEST(OptionsMenu, AllianceChangeShowsTheNewColoursAtOnceEvenWithIconsOff) {
    for (int icons : {1, 0}) {
        SCOPED_TRACE(icons);
        GameDir dir;
        HexWorld world;
        HexRecord& town = world.Hex(3, 3);
        town = testing::Place("Greyford", 3, 0);
        town.Nation = 23;
        town.Alliance = 3;
        world.WriteTo(dir, kGame);

        Session session(dir, kGame, Script({Choose(3), Choose(3), Choose(2)}));
        session.s.ShowIcons = icons != 0;
        LoadTerrainTiles(session.s);
        DrawWindowAt(session.s, 1, 1);
        DrawLabelsAt(session.s, 1, 1);
        if (icons != 0) DrawIconsAt(session.s, 1, 1);
        const std::vector<std::uint8_t> before(session.s.screen.Pixels().begin(), session.s.screen.Pixels().end());
        EXPECT_FALSE(runOptions(session));

        // The window as drawn before, with the icons of the changed file over it.
        Session expected(dir, kGame, {});
        LoadTerrainTiles(expected.s);
        DrawWindowAt(expected.s, 1, 1);
        DrawLabelsAt(expected.s, 1, 1);
        DrawIconsAt(expected.s, 1, 1);
        const std::vector<std::uint8_t> after(session.s.screen.Pixels().begin(), session.s.screen.Pixels().end());
        EXPECT_NE(after, before);
        EXPECT_TRUE(std::equal(after.begin(), after.end(), expected.s.screen.Pixels().begin()));
    }
}

TEST(OptionsMenu, AllianceChangeAppliesToABaseSetupFileToo) {
    GameDir dir;
    HexWorld world = nationsWorld();
    world.WriteTo(dir, "2950.000");
    Session session(dir, "2950.000", Script({Choose(3), Choose(3), Choose(2)}));
    // A question before writing would find no key left in the script and make this true.
    EXPECT_FALSE(runOptions(session));
    EXPECT_EQ(session.host.Bells(), 0) << "no warning, no confirmation";
    for (auto& h : world.hexes) {
        if (h.Nation == 23) h.Alliance = 2;
    }
    EXPECT_EQ(dir.Bytes("2950.000"), world.HexBytes());
}

TEST(OptionsMenu, CancelledAllianceChangeLeavesTheFileUntouched) {
    // One Escape in the nation menu, or one in the alliance menu after a nation was picked. Either
    // closes everything, with no step back to the menu before.
    const std::vector<ScriptStep> scripts[] = {
        Script({Choose(3), Escape()}),
        Script({Choose(3), Choose(3), Escape()}),
    };
    for (const auto& script : scripts) {
        GameDir dir;
        nationsWorld().WriteTo(dir, kGame);
        const auto before = dir.Bytes(kGame);
        Session session(dir, kGame, script);
        EXPECT_FALSE(runOptions(session));
        EXPECT_EQ(dir.Bytes(kGame), before);
    }
}

TEST(OptionsMenu, AllianceMenusShowTheNeutralNationsAndTheAlliances) {
    GameDir dir;
    nationsWorld().WriteTo(dir, kGame);
    {
        // The script stops with the nation menu open, so that menu is what the last frame shows.
        Session session(dir, kGame, Choose(3));
        EXPECT_TRUE(runOptions(session));
        EXPECT_EQ(session.FrameText(13, 33, 15), "Change Alliance");
        for (int i = 0; i < 5; ++i) {
            // The names are asked of the program for this game, and the rows follow the nation
            // numbers: row 14 is nation 21, row 18 is nation 25.
            const std::string name = NationName(session.s, 21 + i);
            EXPECT_EQ(session.FrameText(14 + i, 32, static_cast<int>(name.size()), i == 0), name);
        }
    }
    // Picking nation 21 opens the second menu, which is then left waiting. The rows keep the order
    // of the alliance codes 1 to 3.
    Session session(dir, kGame, Script({Choose(3), Choose(1)}));
    EXPECT_TRUE(runOptions(session));
    EXPECT_EQ(session.FrameText(14, 35, 10), "Change To:");
    EXPECT_EQ(session.FrameText(15, 34, 11, true), "Free People");
    EXPECT_EQ(session.FrameText(16, 34, 13), "Dark Servants");
    EXPECT_EQ(session.FrameText(17, 34, 8), "Neutrals");
}

// --- Whole runs ---------------------------------------------------------------

constexpr int kOptionsTitle = 14;

// Returned by value, so that frames can be compared after their hosts are gone.
std::vector<std::uint8_t> lastFrame(const ScriptedHost& host) { return host.LastFrame(); }

TEST(OptionsMenu, SettingsReachTheParametersFileOnlyAtExit) {
    GameDir dir;
    HexWorld{}.WriteTo(dir, kGame);
    // The arguments after the directory are the game id, the view's left column and top row, the
    // icon setting and the right button's action.
    WriteParams(dir, 1007, 3, 4, 1, 0);
    const auto paramsBefore = dir.Bytes("MParams.Dat");
    // The Options menu closes after a choice, so it is opened from the menu bar once for each
    // setting.
    const auto changes = Script({Enter(),  // the title box
                                 testing::MenuBar(kOptionsTitle), Choose(2), Choose(3),
                                 testing::MenuBar(kOptionsTitle), Choose(1)});
    {
        ScriptedHost host(changes);
        RunMapUtility(host, dir.Path(), std::cout);
        // Shows that both changes were really made. If keys were left over, the unchanged file
        // below would prove nothing.
        EXPECT_EQ(host.StepsLeft(), 0u);
        EXPECT_EQ(dir.Bytes("MParams.Dat"), paramsBefore) << "written before the exit";
    }
    // The same changes again, from a parameters file the first run left alone, this time ended
    // with F10.
    ScriptedHost host(Script({changes, testing::Tap(keys::F(10))}));
    EXPECT_EQ(RunMapUtility(host, dir.Path(), std::cout), 0);
    const ParamsRecord p = ReadParams(dir);
    EXPECT_EQ(p.ShowIcons, 0);
    EXPECT_EQ(p.RightButtonAction, 2);
    // The game and the view were not touched by the keys, so they must come back as they were
    // written above.
    EXPECT_EQ(p.CurrentGameId, 1007);
    EXPECT_EQ(p.ViewLeftColumn, 3);
    EXPECT_EQ(p.ViewTopRow, 4);
}

// Switched off and on again, an icons word other than 1 is saved as 1.
TEST(OptionsMenu, IconsSwitchedTwiceAreSavedAsOn) {
    GameDir dir;
    HexWorld{}.WriteTo(dir, kGame);
    WriteParams(dir, 1007, 3, 4, 7, 0);
    ScriptedHost host(Script({Enter(), testing::MenuBar(kOptionsTitle), Choose(1), testing::MenuBar(kOptionsTitle),
                              Choose(1), testing::Tap(keys::F(10))}));
    EXPECT_EQ(RunMapUtility(host, dir.Path(), std::cout), 0);
    EXPECT_EQ(ReadParams(dir).ShowIcons, 1);
}

TEST(OptionsMenu, SwitchingIconsOffRedrawsTheWindowWithoutThem) {
    GameDir dir;
    HexWorld world;
    world.Hex(4, 4) = testing::Place("Greyford", 4, 3);
    world.Hex(6, 5).FreeArmy = 1;
    world.WriteTo(dir, kGame);

    std::vector<std::uint8_t> withIcons, switchedOff, neverOn;
    {
        // The parameters are written anew before each of the three runs, so that none depends on
        // what an earlier one saved.
        WriteParams(dir, 1007, 1, 1, 1, 0);
        ScriptedHost host(Enter());
        RunMapUtility(host, dir.Path(), std::cout);
        withIcons = lastFrame(host);
    }
    {
        WriteParams(dir, 1007, 1, 1, 1, 0);
        ScriptedHost host(Script({Enter(), testing::MenuBar(kOptionsTitle), Choose(1)}));
        RunMapUtility(host, dir.Path(), std::cout);
        EXPECT_EQ(host.StepsLeft(), 0u);
        switchedOff = lastFrame(host);
    }
    {
        WriteParams(dir, 1007, 1, 1, 0, 0);
        ScriptedHost host(Enter());
        RunMapUtility(host, dir.Path(), std::cout);
        neverOn = lastFrame(host);
    }
    // If the fixture had no icons in view, the comparison below would hold even when switching
    // them off did nothing.
    EXPECT_NE(withIcons, neverOn) << "the fixture shows icons";
    EXPECT_EQ(switchedOff, neverOn);
}

// A move that cannot be written is said so on a panel with the bell, in
// the words of its cause; the key that dismisses it leaves the screen as it
// was and the file untouched.
TEST(OptionsMenu, AllianceMoveThatCannotBeWrittenSaysSo) {
    enum class Cause { ReadOnly, Missing, FullDisk };
    struct Case {
        const char* what;
        Cause cause;
        std::string first, second;
    };
    const Case cases[] = {
        {"read-only game file", Cause::ReadOnly, "Game file 1650.007 could not be", "written. Nothing was changed."},
        {"missing game file", Cause::Missing, "Game file 1650.007 is missing.", "Nothing was changed."},
        {"a write that fails", Cause::FullDisk, "Game file 1650.007 could not be", "written. Nothing was changed."},
    };
    RunWithoutPrivileges([&] {
        for (const Case& c : cases) {
            SCOPED_TRACE(c.what);
            GameDir dir;
            HexWorld world;
            world.Hex(20, 20).Nation = 23;
            world.Hex(21, 20).Nation = 23;
            world.WriteTo(dir, kGame);
            if (c.cause == Cause::ReadOnly) std::filesystem::permissions(dir / kGame, std::filesystem::perms::owner_read);
            if (c.cause == Cause::Missing) std::filesystem::remove(dir / kGame);
            if (c.cause == Cause::FullDisk) {
                // The game directory's own files fail; history/ takes its version.
                SetFileStepHook([&](FileStep, const std::filesystem::path& file) {
                    return file.parent_path() == dir.Path() ? StepVerdict::Fail : StepVerdict::Proceed;
                });
            }
            const auto before = dir.Bytes(kGame);
            const auto steps = Script({Choose(3), Choose(3), Choose(2)});
            Session shown(dir, kGame, steps);
            EXPECT_TRUE(runOptions(shown));
            EXPECT_EQ(shown.FrameText(15, 25, static_cast<int>(c.first.size())), c.first);
            EXPECT_EQ(shown.FrameText(16, 25, static_cast<int>(c.second.size())), c.second);
            testing::ExpectPanelAt(shown.host, {184, 223, 456, 256});
            EXPECT_EQ(shown.host.Bells(), 1);

            Session dismissed(dir, kGame, Script({steps, Enter()}));
            const std::vector<std::uint8_t> screen(dismissed.s.screen.Pixels().begin(),
                                                   dismissed.s.screen.Pixels().end());
            EXPECT_FALSE(runOptions(dismissed));
            SetFileStepHook({});
            EXPECT_TRUE(std::equal(screen.begin(), screen.end(), dismissed.s.screen.Pixels().begin()))
                << "the screen is restored";
            EXPECT_EQ(dir.Has(kGame), c.cause != Cause::Missing) << "a missing file is not created";
            EXPECT_EQ(dir.Bytes(kGame), before);
            EXPECT_TRUE(dismissed.s.Undo.Empty());
        }
    });
}

}  // namespace
}  // namespace vh
