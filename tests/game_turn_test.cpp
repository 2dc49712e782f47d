// The game's turn in the map window: stamps written by edits and by marking
// hexes seen, F8 beginning the next turn, F6 and a restore bringing stamps
// back, and the window's title.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "loop_rig.h"
#include "records/game_facts.h"
#include "records/game_history.h"
#include "records/hex_grid.h"
#include "support/fact_text.h"
#include "surface/png_writer.h"

namespace vh {

namespace {

using testing::EditorOnTheRightButton;
using testing::HeldClick;
using testing::HexCentre;
using testing::LoopRig;
using testing::LoopSetup;
using testing::MenuKeys;
using testing::Script;

constexpr const char* kGame = "2950.001";

// The editor on hex (column, row) of the window at 1,1: Army/Navy, the Free
// People army toggled, Save & Exit.
std::vector<ScriptStep> ToggleFreeArmy(int column, int row) {
    const auto p = HexCentre(column, row, 1);
    return Script({HeldClick(p.x, p.y, Button::Right, 2), MenuKeys({keys::kEnter, keys::kEnter, keys::kUp, keys::kEnter})});
}
// A key that ends a showing of hexes, after the polls in which the program
// drops what was typed ahead.
std::vector<ScriptStep> Dismiss() { return Script({Idle(), Idle(), Idle(), MenuKeys({keys::kEnter})}); }
std::vector<ScriptStep> F8(char answer) { return Script({MenuKeys({keys::F(8)}), MenuKeys({keys::Char(answer)})}); }
std::vector<ScriptStep> F6() { return Script({MenuKeys({keys::F(6)}), Dismiss()}); }
// Shift held over a press on one hex and the release on another.
std::vector<ScriptStep> ShiftDrag(int c1, int r1, int c2, int r2) {
    const auto from = HexCentre(c1, r1, 1), to = HexCentre(c2, r2, 1);
    return Script({HoldShift(true), MoveTo(from.x, from.y), Idle(), Press(), Idle(), Idle(), MoveTo(to.x, to.y), Idle(),
                   Idle(), Release(), HoldShift(false), Dismiss()});
}
std::vector<ScriptStep> PointAt(int column, int row) {
    const auto p = HexCentre(column, row, 1);
    return {MoveTo(p.x, p.y), Idle(), Idle()};
}

int K(int column, int row) { return RecordNumber(column, row); }
std::vector<FactStamp> AllGroups(int k, int turn) {
    std::vector<FactStamp> stamps;
    for (const FactGroup g : kFactGroups) stamps.push_back({k, g, turn, ""});
    return stamps;
}
std::vector<FactStamp> Joined(std::vector<std::vector<FactStamp>> parts) {
    std::vector<FactStamp> all;
    for (auto& p : parts) all.insert(all.end(), p.begin(), p.end());
    return all;
}

// A session across three turns: edits in turn 1, a marking in turn 2, an
// edit in turn 3 and its undo, then a restore of the version F8 kept at the
// end of turn 1. After every step the database holds exactly the stamps it
// should, and the game's turn; the title follows.
TEST(GameTurn, ThreeTurnsOfEditsMarkingsUndoAndRestore) {
    LoopRig rig(Script({testing::DismissTitle(), Idle()}), EditorOnTheRightButton());
    const GameFacts facts(rig.dir.Path(), kGame);
    ASSERT_TRUE(facts.SetTurn(1).Written());
    const std::vector<FactStamp> turn1 = {{K(5, 3), FactGroup::FreeArmy, 1, ""}, {K(7, 4), FactGroup::FreeArmy, 1, ""}};
    const auto marked = Joined({AllGroups(K(8, 5), 2), AllGroups(K(9, 5), 2), AllGroups(K(8, 6), 2),
                                AllGroups(K(9, 6), 2)});
    std::vector<FactStamp> afterMarking = Joined({turn1, marked});
    std::stable_sort(afterMarking.begin(), afterMarking.end(),
              [](const FactStamp& a, const FactStamp& b) { return a.hex < b.hex; });
    std::vector<FactStamp> turn3 = afterMarking;
    for (FactStamp& st : turn3) {
        if (st.hex == K(9, 5) && st.group == FactGroup::FreeArmy) st.turn = 3;  // 0905's army, edited
    }
    struct Step {
        const char* what;
        std::vector<ScriptStep> script;
        int turn;
        std::vector<FactStamp> stamps;
        std::string caption;
    };
    const Step steps[] = {
        {"two edits in turn 1", Script({ToggleFreeArmy(5, 3), ToggleFreeArmy(7, 4), PointAt(5, 3)}), 1, turn1,
         "Game 1, circa 2950, turn 1 \u2014 0503, as of turn 1"},
        {"F8 answered N", F8('N'), 1, turn1, ""},
        {"F8 answered Y", Script({F8('Y'), PointAt(9, 5)}), 2, turn1, "Game 1, circa 2950, turn 2 \u2014 0905"},
        {"a Shift+drag over four hexes in turn 2", Script({ShiftDrag(9, 6, 8, 5), PointAt(9, 5)}), 2, afterMarking,
         "Game 1, circa 2950, turn 2 \u2014 0905, as of turn 2"},
        {"F8 answered Y again", F8('y'), 3, afterMarking, ""},
        {"an edit in turn 3: the title says the oldest group", Script({ToggleFreeArmy(9, 5), PointAt(9, 5)}), 3, turn3,
         "Game 1, circa 2950, turn 3 \u2014 0905, as of turn 2"},
        {"F6 takes the edit's stamp back", Script({F6(), PointAt(5, 3)}), 3, afterMarking,
         "Game 1, circa 2950, turn 3 \u2014 0503, as of turn 1"},
        {"F6 takes the marking back", F6(), 3, turn1, ""},
    };
    rig.Run();
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        rig.host.Then(testing::DismissTitle()).Then(step.script);
        rig.Run();
        const auto known = facts.Read();
        EXPECT_EQ(known.trouble, "");
        EXPECT_EQ(known.turn, step.turn);
        EXPECT_EQ(StampsText(known.facts.stamps), StampsText(step.stamps));
        if (!step.caption.empty()) {
            EXPECT_EQ(rig.host.Caption(), step.caption);
        }
    }
    EXPECT_EQ(rig.host.Bells(), 0);

    // The versions F8 kept, each with its turn, label and stamps.
    const GameHistory history(rig.dir.Path(), kGame);
    const HistoryListing listing = history.List();
    ASSERT_EQ(listing.versions.size(), 3u) << "before the first edit, at the end of turns 1 and 2";
    EXPECT_EQ(listing.versions[1].label, "turn 1");
    EXPECT_EQ(listing.versions[1].turn, 1);
    EXPECT_EQ(listing.versions[2].label, "turn 2");
    std::string error;
    ASSERT_EQ(StampsText(facts.OfVersion(listing.versions[2].number, error)->stamps), StampsText(afterMarking));

    // A restore of the end of turn 2 brings its marking back; the window
    // reads it at its next look.
    ASSERT_TRUE(history.WriteBack(listing.versions[2].number, error)) << error;
    EXPECT_EQ(StampsText(facts.Read().facts.stamps), StampsText(afterMarking));
    rig.s.Shown.nextLook = {};
    rig.host.Then(testing::DismissTitle()).Then(PointAt(9, 6)).Then(Idle()).Then(Idle()).Then(Idle());
    rig.Run();
    EXPECT_EQ(StampsText(rig.s.Shown.facts.stamps), StampsText(afterMarking));
    EXPECT_EQ(rig.host.Caption(), "Game 1, circa 2950, turn 3 \u2014 0906, as of turn 2");
}

// The marked hexes show inverted until the next key, as the movement model
// shows the hexes it reaches; then the map is as it was.
TEST(GameTurn, AShiftClickShowsItsHexUntilAKey) {
    const auto p = HexCentre(6, 4, 1);
    const auto clicked = Script({testing::DismissTitle(), HoldShift(true), HeldClick(p.x, p.y, Button::Left, 5)});
    const std::vector<ScriptStep> waiting(6, Idle());
    LoopRig rig(Script({clicked, waiting, HoldShift(false), MenuKeys({keys::kEnter})}), EditorOnTheRightButton());
    Surface shown;
    rig.host.SetHook(clicked.size() + waiting.size() - 1, [&] { shown = rig.Frame(); });
    rig.Run();
    LoopRig untouched(Script({testing::DismissTitle(), Idle()}), EditorOnTheRightButton());
    untouched.Run();
    const Surface before = untouched.Frame();
    const int hexes[] = {604};
    ToggleHexHighlights(shown, MapWindow(1, 1), hexes, 0);
    EXPECT_EQ(testing::MapArea(shown), testing::MapArea(rig.Frame())) << "the hex was shown inverted";
    EXPECT_EQ(testing::MapArea(rig.Frame()), testing::MapArea(before)) << "and is as it was afterwards";
    EXPECT_EQ(StampsText(GameFacts(rig.dir.Path(), kGame).Read().facts.stamps), StampsText(AllGroups(K(6, 4), 0)));
    EXPECT_EQ(rig.dir.Bytes(kGame), testing::GameDir::WithBundledWorld().Bytes("2950.000")) << "no record written";
}

// F8's panel, in the look of the program's two-line panels; set-up data has
// no turns and F8 only rings the bell there.
TEST(GameTurn, TheNextTurnPanelAndSetUpData) {
    const auto asked = Script({testing::DismissTitle(), Key(keys::F(8)), std::vector<ScriptStep>(8, Idle())});
    LoopRig rig(Script({asked, MenuKeys({keys::Char('n')})}), EditorOnTheRightButton());
    ASSERT_TRUE(GameFacts(rig.dir.Path(), kGame).SetTurn(14).Written());
    Surface panel;
    rig.host.SetHook(asked.size() - 1, [&] { panel = rig.Frame(); });
    rig.Run();
    LoopRig untouched(Script({testing::DismissTitle(), Idle()}), EditorOnTheRightButton());
    untouched.Run();
    const Surface before = untouched.Frame();
    EXPECT_EQ(rig.DialogText(panel, 15, 25, 32), "Game file 2950.001: turn 14.    ");
    EXPECT_EQ(rig.DialogText(panel, 16, 25, 32), "Begin turn 15? (Press Y or N).  ");
    EXPECT_EQ(testing::MapArea(rig.Frame()), testing::MapArea(before)) << "N puts the screen back";
    EXPECT_EQ(GameFacts(rig.dir.Path(), kGame).Read().turn, 14);

    // The panel's pixels, kept as a picture a person has looked at.
    const Rect box{176, 216, 464, 263};
    std::vector<std::uint8_t> pixels;
    for (int y = box.y1; y <= box.y2; ++y)
        for (int x = box.x1; x <= box.x2; ++x) pixels.push_back(panel.At(x, y));
    const int width = box.x2 - box.x1 + 1, height = box.y2 - box.y1 + 1;
    const std::filesystem::path golden = std::filesystem::path(VH_SOURCE_DIR) / "tests/fixtures/next_turn_panel.png";
    if (!std::filesystem::exists(golden)) {
        ASSERT_TRUE(WritePng(golden, width, height, pixels));
        FAIL() << "wrote " << golden << ": look at it and commit it";
    }
    const auto image = ReadPng(golden);
    ASSERT_TRUE(image.has_value());
    ASSERT_EQ(image->width, width);
    ASSERT_EQ(image->height, height);
    bool same = true;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) same = same && image->IndexAt(x, y) == pixels[static_cast<std::size_t>(y) * width + x];
    if (!same) {
        WritePng(std::filesystem::path(golden).replace_extension("").string() + "-ACTUAL.png", width, height, pixels);
        FAIL() << "the panel differs from " << golden;
    }

    LoopSetup setUp = EditorOnTheRightButton();
    setUp.gameId = 2000;
    LoopRig base(Script({testing::DismissTitle(), MenuKeys({keys::F(8)}), MenuKeys({keys::Char('y')})}), setUp);
    base.Run();
    EXPECT_EQ(base.host.Bells(), 1);
    EXPECT_EQ(GameFacts(base.dir.Path(), "2950.000").Read().turn, 0);
    EXPECT_TRUE(GameHistory(base.dir.Path(), "2950.000").List().versions.empty());
}

}  // namespace
}  // namespace vh
