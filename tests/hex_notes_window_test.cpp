// F9's note on a hex and the N key's signs in the map window, run on the
// scripted host: what the panel shows, what is written, and F6 taking it back.
#include <gtest/gtest.h>

#include <chrono>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "hex_fixture.h"
#include "loop_rig.h"
#include "map_utility/added_keys.h"
#include "map_utility/hex_notes.h"
#include "map_view/note_signs.h"
#include "map_utility/game_watch.h"
#include "records/game_facts.h"
#include "vh_notes/notes_command.h"

namespace vh {
namespace {

using namespace testing;

constexpr const char* kGame = "2950.001";
const Hex kHex{14, 6};  // Salthope, in the window at 0101
const int kRecord = kHex.RecordNumber();

std::vector<ScriptStep> Settled() { return Script({DismissTitle(), Idle()}); }

std::vector<HexNote> notesOf(const LoopRig& rig) { return GameFacts(rig.dir.Path(), kGame).Read().facts.notes; }

// Whether the frame shows `sign` in corner `corner` (0 upper left, 1 upper
// right) of the hex.
bool showsSign(const LoopRig& rig, const Surface& frame, int corner, const ImageBlock& sign) {
    const vh::Point top = rig.s.Window.TopCorner(kHex);
    const int x = top.x + (corner == 0 ? -11 : 5), y = top.y + 8;
    for (int dy = 0; dy < kNoteSignSize; ++dy) {
        for (int dx = 0; dx < kNoteSignSize; ++dx) {
            if (frame.At(x + dx, y + dy) != sign.At(dx, dy)) return false;
        }
    }
    return true;
}

// The hex asked by its number, then the note menu: Text typed, the Marks
// flag and star, Shared on, Save & Exit; then N shows the signs.
TEST(HexNoteWindow, F9WritesTheNoteAndTheSignsShowIt) {
    const auto upToSave = Script({
        Settled(), MenuKeys({keys::F(9)}), Typed("1406"), Enter(),  // the hex
        Enter(), Typed("Dark army, 3 hosts!"), Enter(),              // Text
        Choose(2), Enter(), Choose(3), Tap(keys::kUp), Enter(),     // Marks: flag, star, Done
        Choose(3), Idle(), Idle(),                                  // Shared
    });
    const auto rest = Script({Tap(keys::kUp), Enter(),  // Save & Exit
                              MenuKeys({keys::Char('n')}), Idle(), Idle()});
    LoopRig rig(Script({upToSave, rest}), {.gameId = 2001});
    ASSERT_TRUE(GameFacts(rig.dir.Path(), kGame).SetTurn(7).Written());
    Surface panel;
    rig.host.SetHook(upToSave.size() - 1, [&] { panel = rig.Frame(); });
    rig.Run();

    EXPECT_EQ(rig.DialogText(panel, 3, 33, 16), "Note on Hex 1406");
    EXPECT_EQ(rig.DialogText(panel, 5, 7, 22), "Place:  Salthope      ");
    EXPECT_EQ(rig.DialogText(panel, 6, 7, 28), "Text:   Dark army, 3 hosts! ");
    EXPECT_EQ(rig.DialogText(panel, 7, 7, 20), "Marks:  flag, star  ");
    EXPECT_EQ(rig.DialogText(panel, 8, 7, 11), "Shared: Yes");
    EXPECT_TRUE(rig.host.Tones().empty());

    const HexNote written{kRecord, "Dark army, 3 hosts!", "flag,star", 7, true, ""};
    EXPECT_EQ(notesOf(rig), std::vector<HexNote>{written});
    const Surface shown = rig.Frame();
    EXPECT_TRUE(showsSign(rig, shown, 0, MarkSign("flag")));
    EXPECT_TRUE(showsSign(rig, shown, 1, MarkSign("star")));
    EXPECT_TRUE(rig.s.ShowNoteSigns);
}

TEST(HexNoteWindow, F6TakesTheNoteBackAndItsSignGoes) {
    const auto steps = Script({
        Settled(), MenuKeys({keys::Char('n')}), MenuKeys({keys::F(9)}), Typed("1406"), Enter(),
        Choose(2), Choose(8), Tap(keys::kUp), Enter(),  // Marks: skull, Done
        Tap(keys::kUp), Enter(),                        // Save & Exit
        Idle(), Idle(),
    });
    const auto undo = Script({MenuKeys({keys::F(6)}), Idle(), Idle(), Idle(), MenuKeys({keys::kEnter}), Idle(), Idle()});
    LoopRig rig(Script({steps, undo}));
    // The hook takes the frame with the sign, before F6.
    Surface withSign;
    rig.host.SetHook(steps.size() - 1, [&] { withSign = rig.Frame(); });
    rig.Run();
    EXPECT_TRUE(showsSign(rig, withSign, 0, MarkSign("skull")));
    EXPECT_TRUE(notesOf(rig).empty());
    EXPECT_FALSE(showsSign(rig, rig.Frame(), 0, MarkSign("skull")));
    // With the note gone the hex is as drawn without signs.
    const Surface frame = rig.Frame();
    rig.s.ShowNoteSigns = false;
    RedrawMap(rig.s);
    const Surface& plain = rig.s.screen;
    const vh::Point top = rig.s.Window.TopCorner(kHex);
    for (int y = top.y; y < top.y + 54; ++y) {
        for (int x = top.x - 21; x <= top.x + 21; ++x) ASSERT_EQ(frame.At(x, y), plain.At(x, y)) << x << "," << y;
    }
}

// Each case starts from a note written by another program and works the
// panel; what the hex holds after it.
TEST(HexNoteWindow, MenuCases) {
    const HexNote kAlly{kRecord, "fleet in the bay", "ring,eye,tent,arrow", 3, true, "Bren"};
    struct Case {
        const char* what;
        std::vector<ScriptStep> keys;  // after the hex is asked
        std::vector<HexNote> after;
        bool refused;  // the refusal tones sounded
    };
    const Case cases[] = {
        {"Escape leaves it as it was", Script({Enter(), Typed("gone"), Enter(), Escape()}), {kAlly}, false},
        {"Escape in the marks menu puts them back",
         Script({Choose(2), Choose(4), Escape(), Tap(keys::kUp), Enter()}), {kAlly}, false},
        {"a fifth mark is refused", Script({Choose(2), Choose(1), Tap(keys::kUp), Enter(), Tap(keys::kUp), Enter()}),
         {kAlly}, true},
        {"a mark taken off and another put on: the player's now, of this turn",
         Script({Choose(2), Choose(4), Choose(8), Tap(keys::kUp), Enter(), Tap(keys::kUp), Enter()}),
         {{kRecord, "fleet in the bay", "eye,tent,arrow,skull", 5, true, ""}}, false},
        {"Clear Note removes it", Script({Choose(4), Tap(keys::kUp), Enter()}), {}, false},
        {"Shared off", Script({Choose(3), Tap(keys::kUp), Enter()}),
         {{kRecord, "fleet in the bay", "ring,eye,tent,arrow", 5, false, ""}}, false},
        {"Enter on the text untouched keeps it", Script({Enter(), Enter(), Tap(keys::kUp), Enter()}), {kAlly}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        LoopRig rig(Script({Settled(), MenuKeys({keys::F(9)}), Typed("1406"), Enter(), c.keys, Idle()}), {.gameId = 2001});
        const GameFacts facts(rig.dir.Path(), kGame);
        ASSERT_TRUE(facts.SetTurn(5).Written());
        ASSERT_TRUE(facts.Replace({{kRecord}, std::nullopt, std::vector<HexNote>{kAlly}}).Written());
        rig.Run();
        EXPECT_EQ(notesOf(rig), c.after);
        EXPECT_EQ(!rig.host.Tones().empty(), c.refused);
    }
}

// A note another program writes while the panel is open is not written over:
// the save is refused with the panel that says so, and the other note stays.
TEST(HexNoteWindow, ANoteChangedMeanwhileIsNotWrittenOver) {
    const auto typed = Script({Settled(), MenuKeys({keys::F(9)}), Typed("1406"), Enter(), Enter(), Typed("mine"), Enter()});
    const auto save = Script({Tap(keys::kUp), Enter(), Idle(), MenuKeys({keys::kEnter}), Idle()});
    LoopRig rig(Script({typed, save}), {.gameId = 2001});
    const HexNote theirs{kRecord, "theirs", "", 0, true, ""};
    rig.host.SetHook(typed.size() - 1, [&] {
        ASSERT_TRUE(GameFacts(rig.dir.Path(), kGame).Replace({{kRecord}, std::nullopt, std::vector<HexNote>{theirs}}).Written());
    });
    rig.Run();
    EXPECT_EQ(notesOf(rig), std::vector<HexNote>{theirs});
    EXPECT_GT(rig.host.Bells(), 0);
}

// With the signs on, a note vh-notes writes while the window waits shows on
// the next looks at the game.
TEST(HexNoteWindow, TheSignsFollowANoteWrittenByVhNotes) {
    const auto before = Script({Settled(), MenuKeys({keys::Char('N')}), Idle(), Idle()});
    std::vector<ScriptStep> steps = before;
    for (int i = 0; i < 12; ++i) steps.push_back(Idle());
    LoopRig rig(steps, {.gameId = 2001});
    rig.host.SetHook(before.size() - 1, [&] {
        const std::string game = (rig.dir / kGame).string();
        const char* argv[] = {"vh-notes", game.c_str(), "1406", "--mark", "eye"};
        std::ostringstream out, err;
        EXPECT_EQ(RunNotesCommand(5, argv, out, err), 0) << err.str();
        std::this_thread::sleep_for(kGameLookInterval + std::chrono::milliseconds(50));
    });
    rig.Run();
    EXPECT_TRUE(showsSign(rig, rig.Frame(), 0, MarkSign("eye")));
}

TEST(HexNoteWindow, TheAddedKeysListF9AndN) {
    std::vector<std::string_view> keys;
    for (const AddedKey& k : AddedKeys()) keys.push_back(k.key);
    EXPECT_NE(std::find(keys.begin(), keys.end(), "F9"), keys.end());
    EXPECT_NE(std::find(keys.begin(), keys.end(), "N"), keys.end());
}

TEST(HexNoteWindow, TextShownInTheProgramsGlyphs) {
    EXPECT_EQ(NoteTextShown("walls down", 20), "walls down");
    EXPECT_EQ(NoteTextShown("\xC3\x9C" "ber den Pass", 20), "?ber den Pass");
    EXPECT_EQ(NoteTextShown("abcdefghij", 5), "abcd>");
    EXPECT_EQ(NoteTextShown("abcde", 5), "abcde");
}

}  // namespace
}  // namespace vh
