// Notes and marks on hexes: the marks' names, what a note's text may hold,
// and vh-notes editing them in the game directory's database.
#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "records/game_facts.h"
#include "records/hex_facts.h"
#include "records/hex_grid.h"
#include "support/game_dir.h"
#include "support/lock_holder.h"
#include "vh_notes/notes_command.h"

namespace vh {
namespace {

using testing::GameDir;

TEST(HexMarks, ParsedByNameAtMostFourNoneTwice) {
    struct Case {
        const char* text;
        std::optional<std::vector<HexMark>> marks;
        const char* errorHas;
    };
    const Case cases[] = {
        {"", std::vector<HexMark>{}, ""},
        {"flag", std::vector<HexMark>{HexMark::Flag}, ""},
        {"skull,flag,eye", std::vector<HexMark>{HexMark::Skull, HexMark::Flag, HexMark::Eye}, ""},
        {"cross,star,ring,arrow", std::vector<HexMark>{HexMark::Cross, HexMark::Star, HexMark::Ring, HexMark::Arrow}, ""},
        {"cross,star,ring,arrow,tent", std::nullopt, "at most four"},
        {"flag,flag", std::nullopt, "twice"},
        {"Flag", std::nullopt, "no such mark: Flag"},
        {"flag,,star", std::nullopt, "empty"},
        {"flag,", std::nullopt, "empty"},
        {" flag", std::nullopt, "no such mark"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        std::string error;
        const auto marks = ParseMarks(c.text, &error);
        EXPECT_EQ(marks, c.marks);
        EXPECT_NE(error.find(c.errorHas), std::string::npos) << error;
        if (marks) {
            EXPECT_EQ(MarksText(*marks), c.text);
        }
    }
    for (const HexMark m : kHexMarks) EXPECT_EQ(HexMarkNamed(HexMarkName(m)), m);
    // A name another program does not know is still a name to draw a sign for.
    EXPECT_EQ(MarkNames("flag,banner"), (std::vector<std::string_view>{"flag", "banner"}));
}

TEST(NoteText, UnicodeTextIsANoteControlCharactersAndBrokenBytesAreNot) {
    struct Case {
        std::string text;
        bool fine;
    };
    const Case cases[] = {
        {"dark army seen moving north", true},
        {"", true},
        {"\xC3\x9C" "ber den Pass \xE2\x80\x94 \xF0\x9F\x97\xA1", true},  // Ü, an em dash, a dagger sign
        {"two\nlines", false},
        {"a\tb", false},
        {std::string("nul\0here", 8), false},
        {"\x7F", false},
        {"\xC2\x85", false},      // U+0085, a control character of Latin-1
        {"\xE2\x80\xA8", false},  // the line separator
        {"\xC3", false},          // cut inside a character
        {"\xC0\xAF", false},      // an overlong slash
        {"\xED\xA0\x80", false},  // a surrogate
        {"\xF4\x90\x80\x80", false},
        {"\xFF", false},
        {std::string(kMaxNoteBytes, 'x'), true},
        {std::string(kMaxNoteBytes + 1, 'x'), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.text.substr(0, 40)));
        EXPECT_EQ(!NoteTextProblem(c.text).has_value(), c.fine);
    }
}

constexpr const char* kGame = "2950.012";

struct NotesRun {
    int status = -1;
    std::string out, err;
};

NotesRun notes(const GameDir& dir, std::vector<std::string> args) {
    std::vector<std::string> all = {"vh-notes"};
    for (const std::string& a : args) all.push_back(a == "GAME" ? (dir / kGame).string() : a);
    std::vector<const char*> argv;
    for (const std::string& a : all) argv.push_back(a.c_str());
    std::ostringstream out, err;
    NotesRun run;
    run.status = RunNotesCommand(static_cast<int>(argv.size()), argv.data(), out, err);
    run.out = out.str();
    run.err = err.str();
    return run;
}

std::vector<HexNote> notesOf(const GameDir& dir) { return GameFacts(dir.Path(), kGame).Read().facts.notes; }

constexpr int k0512 = RecordNumber(5, 12);
constexpr int k1406 = RecordNumber(14, 6);

// Each case starts from a game at turn 11 holding one shared note on 1406
// that came from an ally's map, runs one command and looks at the notes after.
TEST(NotesCommand, EditsAndStatuses) {
    const HexNote kAllyNote{k1406, "fleet in the bay", "ring", 9, true, "Bren"};
    struct Case {
        const char* what;
        std::vector<std::string> args;
        int status;
        const char* outHas;
        const char* errHas;
        std::vector<HexNote> after;
    };
    const Case cases[] = {
        {"lists every note", {"GAME"}, 0,
         "1406  Salthope              turn 9   shared   ring  \"fleet in the bay\"  (from Bren)\n", "", {kAllyNote}},
        {"a hex without a note", {"GAME", "0512"}, 1, "", "0512 of 2950.012 has no note", {kAllyNote}},
        {"a new note: private, the game's turn, marks in the order given",
         {"GAME", "0512", "--set", "dark army seen moving north", "--mark", "skull", "--mark", "arrow"}, 0,
         "0512  -                     turn 11  private  skull,arrow  \"dark army seen moving north\"", "",
         {kAllyNote, {k0512, "dark army seen moving north", "skull,arrow", 11, false, ""}}},
        {"a changed note keeps its setting and becomes the player's, of this turn",
         {"GAME", "1406", "--set", "fleet gone"}, 0, "", "", {{k1406, "fleet gone", "ring", 11, true, ""}}},
        {"--mark adds to the marks there; one there already stays",
         {"GAME", "1406", "--mark", "ring", "--mark", "flag"}, 0, "", "",
         {{k1406, "fleet in the bay", "ring,flag", 11, true, ""}}},
        {"--unmark takes one away", {"GAME", "1406", "--unmark", "ring", "--private"}, 0, "", "",
         {{k1406, "fleet in the bay", "", 11, false, ""}}},
        {"a fifth mark is refused and nothing written",
         {"GAME", "1406", "--mark", "flag", "--mark", "star", "--mark", "eye", "--mark", "tent"}, 2, "",
         "at most four marks; 1406 would have ring,flag,star,eye,tent; nothing changed", {kAllyNote}},
        {"--clear and new marks replace them", {"GAME", "1406", "--clear", "--mark", "cross"}, 0, "", "",
         {{k1406, "", "cross", 11, true, ""}}},
        {"--clear alone removes the note", {"GAME", "1406", "--clear"}, 0, "", "is cleared", {}},
        {"the text cleared and no marks left removes it", {"GAME", "1406", "--set", "", "--unmark", "ring"}, 0, "",
         "", {}},
        {"the same content again is nothing to do", {"GAME", "1406", "--set", "fleet in the bay", "--shared"}, 1, "",
         "already has that note", {kAllyNote}},
        {"clearing where there is none", {"GAME", "0512", "--clear"}, 1, "", "already has no note", {kAllyNote}},
        {"UTF-8 text is kept as typed", {"GAME", "0512", "--set", "\xC3\x9C" "berfall"}, 0, "", "",
         {kAllyNote, {k0512, "\xC3\x9C" "berfall", "", 11, false, ""}}},
        {"a control character is refused", {"GAME", "0512", "--set", "a\nb"}, 2, "", "control character",
         {kAllyNote}},
        {"an unknown mark", {"GAME", "0512", "--mark", "banner"}, 2, "", "no such mark: banner", {kAllyNote}},
        {"a change without a hex", {"GAME", "--set", "x"}, 2, "", "needs the HEX", {kAllyNote}},
        {"a hex off the map", {"GAME", "4540", "--set", "x"}, 2, "", "not a hex of the map", {kAllyNote}},
        {"both settings at once", {"GAME", "0512", "--set", "x", "--shared", "--private"}, 2, "", "exclude",
         {kAllyNote}},
        {"a missing game file", {"2950.099"}, 2, "", "no such game file", {kAllyNote}},
        {"an unknown option", {"GAME", "--bogus"}, 2, "", "no such option: --bogus", {kAllyNote}},
        {"a flag given a value", {"GAME", "0512", "--shared=1"}, 2, "", "--shared takes no value", {kAllyNote}},
    };
    // A mark of a name another program wrote stays through an edit and can
    // be taken away.
    const HexNote kBanner{k1406, "fleet in the bay", "banner,ring", 9, true, "Bren"};
    const Case foreign[] = {
        {"a text changed beside an unknown mark", {"GAME", "1406", "--set", "fleet gone"}, 0, "", "",
         {{k1406, "fleet gone", "banner,ring", 11, true, ""}}},
        {"the unknown mark taken away", {"GAME", "1406", "--unmark", "banner"}, 0, "", "",
         {{k1406, "fleet in the bay", "ring", 11, true, ""}}},
    };
    const auto check = [&](const Case& c, const HexNote& start) {
        SCOPED_TRACE(c.what);
        const GameDir dir = GameDir::WithBundledWorld();
        dir.CopyBundled("2950.000", kGame);
        const GameFacts facts(dir.Path(), kGame);
        ASSERT_TRUE(facts.SetTurn(11).Written());
        ASSERT_TRUE(facts.Replace({{k1406}, std::nullopt, std::vector<HexNote>{start}}).Written());
        const auto gameBefore = dir.Bytes(kGame);

        const NotesRun run = notes(dir, c.args);
        EXPECT_EQ(run.status, c.status) << run.err;
        EXPECT_NE(run.out.find(c.outHas), std::string::npos) << run.out;
        EXPECT_NE(run.err.find(c.errHas), std::string::npos) << run.err;
        EXPECT_EQ(notesOf(dir), c.after);
        EXPECT_EQ(dir.Bytes(kGame), gameBefore);  // notes never touch the game file
    };
    for (const Case& c : cases) check(c, kAllyNote);
    for (const Case& c : foreign) check(c, kBanner);
}

TEST(NotesCommand, WaitsForTheDirectoryAndChangesNothingWhileAnotherProgramHoldsIt) {
    const GameDir dir = GameDir::WithBundledWorld();
    dir.CopyBundled("2950.000", kGame);
    testing::LockHolder holder(dir, std::chrono::milliseconds(0));
    ASSERT_GT(holder.pid, 0);
    const NotesRun refused = notes(dir, {"GAME", "0512", "--set", "x"});
    holder.End();
    EXPECT_EQ(refused.status, 2);
    EXPECT_NE(refused.err.find("in use by another program; nothing changed"), std::string::npos) << refused.err;
    EXPECT_TRUE(notesOf(dir).empty());
    EXPECT_EQ(notes(dir, {"GAME", "0512", "--set", "x"}).status, 0);
    EXPECT_EQ(notesOf(dir).size(), 1u);
}

TEST(NotesCommand, ADamagedDatabaseIsTroubleNotAnEmptyList) {
    const GameDir dir = GameDir::WithBundledWorld();
    dir.CopyBundled("2950.000", kGame);
    dir.Write("varnholt.db", std::vector<std::uint8_t>(4096, 0x5A));
    for (const auto& args : {std::vector<std::string>{"GAME"}, std::vector<std::string>{"GAME", "0512", "--set", "x"}}) {
        const NotesRun run = notes(dir, args);
        EXPECT_EQ(run.status, 2);
        EXPECT_NE(run.err.find("varnholt.db"), std::string::npos) << run.err;
    }
    EXPECT_EQ(dir.Bytes("varnholt.db"), std::vector<std::uint8_t>(4096, 0x5A));
}

}  // namespace
}  // namespace vh
