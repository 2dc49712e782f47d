#include "vh_notes/notes_command.h"

#include <CLI/CLI.hpp>
#include <algorithm>
#include <filesystem>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "program_info/cli_messages.h"
#include "program_info/command_line.h"
#include "records/directory_lock.h"
#include "records/game_facts.h"
#include "records/hex_grid.h"
#include "records/record_file.h"
#include "records/record_layouts.h"

namespace vh {

namespace fs = std::filesystem;

namespace {

constexpr int kDone = 0;
constexpr int kNothing = 1;
constexpr int kTrouble = 2;

constexpr const char* kDescription =
    "Lists the notes and marks on the hexes of a game, one hex a line: the hex,\n"
    "the place in it, the turn the note was written in, whether it is shared with\n"
    "allies or private, its marks and its text. With HEX, that hex's note alone;\n"
    "with an option, writes, changes or clears it. The notes live in the database\n"
    "varnholt.db of the game directory, beside the game file.";

constexpr const char* kFooter =
    "A note written here gets the game's turn. A new note is private unless\n"
    "--shared is given; a changed one keeps its setting. --mark adds a mark to\n"
    "those the hex has (one it has already stays as it is); a hex holds at most\n"
    "four, and a change that would give it a fifth is refused. --clear removes\n"
    "the text and the marks before the other options apply: alone, it removes\n"
    "the note. Marks: flag, cross, star, ring, arrow, eye, tent, skull.\n"
    "Exit status: 0 done, 1 nothing (no notes, nothing to change), 2 trouble.";

struct Where {
    fs::path dir;
    std::string name;
};

// "0512": column 5, row 12.
std::optional<int> parseHex(std::string_view text) {
    if (text.size() != 4 || !std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; })) {
        return std::nullopt;
    }
    const Hex hex{(text[0] - '0') * 10 + (text[1] - '0'), (text[2] - '0') * 10 + (text[3] - '0')};
    if (!hex.IsOnMap()) return std::nullopt;
    return hex.RecordNumber();
}

std::string hexText(int recordNumber) {
    const Hex hex = Hex::FromRecordNumber(recordNumber);
    return HexNumberText(hex.column, hex.row);
}

// The place names of the game file, record k at index k - 1 (blank where
// the file is short).
std::vector<std::string> placeNames(const Where& where) {
    std::vector<std::string> names(kHexCount);
    const auto bytes = ReadFileStart(where.dir, where.name, static_cast<std::size_t>(kHexCount) * kHexRecordSize);
    if (!bytes) return names;
    const std::size_t whole = bytes->size() / kHexRecordSize;
    for (std::size_t k = 0; k < whole; ++k) {
        const HexRecord r = DecodeHexRecord(
            std::span<const std::uint8_t, kHexRecordSize>(bytes->data() + k * kHexRecordSize, kHexRecordSize));
        names[k] = NameText(r.Name);
    }
    return names;
}

const HexNote* findNote(const std::vector<HexNote>& notes, int hex) {
    const auto at = std::find_if(notes.begin(), notes.end(), [&](const HexNote& n) { return n.hex == hex; });
    return at == notes.end() ? nullptr : &*at;
}

// What the command line asks to change in one hex's note.
struct Edit {
    bool clear = false;
    std::optional<std::string> text;
    std::vector<std::string> marks;
    std::vector<std::string> unmarks;
    std::optional<bool> shared;
    bool Any() const { return clear || text || !marks.empty() || !unmarks.empty() || shared; }
};

// The note after the edit, nothing when the hex is left without one; an
// error when the edit cannot be made.
struct Edited {
    std::optional<HexNote> note;
    std::string error;
};

Edited applyEdit(const HexNote* old, const Edit& edit, int hex, int turn) {
    HexNote note = old != nullptr ? *old : HexNote{hex, {}, {}, 0, false, {}};
    if (edit.clear) {
        note.text.clear();
        note.marks.clear();
    }
    if (edit.text) note.text = *edit.text;
    // The marks by name, so that a name another program wrote and this one
    // does not know is kept, and can be taken away.
    std::vector<std::string> marks;
    for (const std::string_view name : MarkNames(note.marks)) {
        if (!name.empty()) marks.emplace_back(name);
    }
    for (const std::string& name : edit.unmarks) {
        if (!HexMarkNamed(name) && std::find(marks.begin(), marks.end(), name) == marks.end()) {
            return {std::nullopt, "no such mark: " + name};
        }
        marks.erase(std::remove(marks.begin(), marks.end(), name), marks.end());
    }
    const auto joined = [&] {
        std::string text;
        for (const std::string& m : marks) text += (text.empty() ? "" : ",") + m;
        return text;
    };
    for (const std::string& name : edit.marks) {
        if (!HexMarkNamed(name)) return {std::nullopt, "no such mark: " + name};
        if (std::find(marks.begin(), marks.end(), name) != marks.end()) continue;
        if (marks.size() >= kMaxMarksPerHex) {
            return {std::nullopt,
                    "a hex holds at most four marks; " + hexText(hex) + " would have " + joined() + "," + name};
        }
        marks.push_back(name);
    }
    note.marks = joined();
    if (edit.shared) note.shared = *edit.shared;
    if (note.text.empty() && note.marks.empty()) return {std::nullopt, {}};
    // Written now, by the player.
    note.turn = turn;
    note.source.clear();
    return {note, {}};
}

int List(const Where& where, std::optional<int> hex, std::ostream& out, std::ostream& err) {
    const GameFacts::Known known = GameFacts(where.dir, where.name).Read();
    if (!known.trouble.empty()) {
        err << "vh-notes: " << known.trouble << "\n";
        return kTrouble;
    }
    const std::vector<std::string> places = placeNames(where);
    int listed = 0;
    for (const HexNote& n : known.facts.notes) {
        if (hex && n.hex != *hex) continue;
        out << NoteLine(n, places[static_cast<std::size_t>(n.hex - 1)]) << "\n";
        ++listed;
    }
    out.flush();
    if (!out) {
        err << "vh-notes: the listing could not be written\n";
        return kTrouble;
    }
    if (listed == 0) {
        err << "vh-notes: " << (hex ? hexText(*hex) + " of " + where.name + " has no note"
                                    : where.name + " has no notes") << "\n";
        return kNothing;
    }
    return kDone;
}

int InUse(const Where& where, std::ostream& err) {
    err << "vh-notes: the game directory " << where.dir.string()
        << " is in use by another program; nothing changed. Try again when it has finished.\n";
    return kTrouble;
}

int Change(const Where& where, int hex, const Edit& edit, std::ostream& out, std::ostream& err) {
    if (edit.text) {
        if (const auto problem = NoteTextProblem(*edit.text)) {
            err << "vh-notes: --set: " << *problem << "; nothing changed\n";
            return kTrouble;
        }
    }
    // The note read, changed and written with no other program in between.
    DirectoryLock::Refusal refusal = DirectoryLock::Refusal::Busy;
    const auto lock = DirectoryLock::Acquire(where.dir, kDirectoryLockWait, &refusal);
    if (!lock) {
        if (refusal == DirectoryLock::Refusal::Busy) return InUse(where, err);
        err << "vh-notes: " << where.dir.string() << " cannot be opened\n";
        return kTrouble;
    }
    const GameFacts facts(where.dir, where.name);
    const GameFacts::Known known = facts.Read();
    if (!known.trouble.empty()) {
        err << "vh-notes: " << known.trouble << "; nothing changed\n";
        return kTrouble;
    }
    const HexNote* old = findNote(known.facts.notes, hex);
    const Edited edited = applyEdit(old, edit, hex, known.turn);
    if (!edited.error.empty()) {
        err << "vh-notes: " << edited.error << "; nothing changed\n";
        return kTrouble;
    }
    // The same text, marks and setting again is no change, whatever its turn.
    const auto sameContent = [](const HexNote& a, const HexNote& b) {
        return a.text == b.text && a.marks == b.marks && a.shared == b.shared;
    };
    if ((!old && !edited.note) || (old && edited.note && sameContent(*old, *edited.note))) {
        err << "vh-notes: " << hexText(hex) << " of " << where.name << " already "
            << (edited.note ? "has that note" : "has no note") << "; nothing changed\n";
        return kNothing;
    }
    FactReplacement change;
    change.hexes = {hex};
    change.notes.emplace();
    if (edited.note) change.notes->push_back(*edited.note);
    const GameFacts::Result result = facts.Replace(change);
    if (result.outcome == GameFacts::Outcome::Busy) return InUse(where, err);
    if (!result.Written()) {
        err << "vh-notes: " << result.error << "; nothing changed\n";
        return kTrouble;
    }
    if (edited.note) {
        out << NoteLine(*edited.note, placeNames(where)[static_cast<std::size_t>(hex - 1)]) << "\n";
    } else {
        err << "vh-notes: the note of " << hexText(hex) << " is cleared\n";
    }
    return kDone;
}

}  // namespace

std::string NoteLine(const HexNote& note, std::string_view place) {
    std::string shownPlace = place.empty() ? "-" : std::string(place);
    shownPlace.resize(20, ' ');
    std::string turn = "turn " + std::to_string(note.turn);
    turn.resize(std::max<std::size_t>(turn.size(), 7), ' ');
    std::string line = hexText(note.hex) + "  " + shownPlace + "  " + turn + "  " +
                       (note.shared ? "shared " : "private") + "  " + (note.marks.empty() ? "-" : note.marks) +
                       "  \"" + note.text + "\"";
    if (!note.source.empty()) line += "  (from " + note.source + ")";
    return line;
}

int RunNotesCommand(int argc, const char* const* argv, std::ostream& out, std::ostream& err) {
    CLI::App app{kDescription, "vh-notes"};
    app.footer(kFooter);
    app.set_version_flag("--version", VersionLine("vh-notes"));
    std::string gameFile;
    std::string hexArgument;
    Edit edit;
    std::string text;
    bool wantPrivate = false, wantShared = false;
    app.add_option("GAMEFILE", gameFile, "the game file, e.g. 2950.012")->required();
    app.add_option("HEX", hexArgument, "the hex, CCRR (0512 is column 5, row 12)");
    auto* setOption = app.add_option("--set", text, "make TEXT the note's text (UTF-8)")->option_text("TEXT");
    app.add_option("--mark", edit.marks, "add the mark NAME (may be given up to four times)")
        ->option_text("NAME")
        ->allow_extra_args(false);
    app.add_option("--unmark", edit.unmarks, "take the mark NAME away")->option_text("NAME")->allow_extra_args(false);
    auto* privateOption =
        app.add_flag("--private", wantPrivate, "the note is for this player only (a new note's setting)");
    auto* sharedOption = app.add_flag("--shared", wantShared, "the note may be sent to allies");
    app.add_flag("--clear", edit.clear, "remove the note's text and marks first; alone, the whole note");
    privateOption->excludes(sharedOption);
    if (const auto flag = FlagGivenAValue(app, argc, argv)) {
        err << "vh-notes: " << *flag << " takes no value\nRun with --help for more information.\n";
        return kTrouble;
    }
    try {
        app.parse(argc, argv);
    } catch (const CLI::ParseError& e) {
        if (e.get_exit_code() == 0) {
            app.exit(e, out, err);
            return kDone;
        }
        if (dynamic_cast<const CLI::ExtrasError*>(&e) != nullptr) {
            const std::vector<std::string> rest = app.remaining();
            const std::string what = rest.empty() ? e.what() : rest.front();
            err << "vh-notes: " << (what.rfind("-", 0) == 0 ? "no such option: " : "one hex only, not also ") << what
                << "\nRun with --help for more information.\n";
            return kTrouble;
        }
        std::string message = CommandLineMessage(e);
        if (e.get_name() == "ExcludesError") message = "--private and --shared exclude each other";
        if (e.get_name() == "RequiredError") message = "GAMEFILE is required";
        err << "vh-notes: " << message << "\nRun with --help for more information.\n";
        return kTrouble;
    }
    if (*setOption) edit.text = text;
    if (wantPrivate) edit.shared = false;
    if (wantShared) edit.shared = true;

    const fs::path path(gameFile);
    const Where where{path.has_parent_path() ? path.parent_path() : fs::path("."), path.filename().string()};
    if (where.name.empty() || where.name == "." || where.name == ".." || !RegularFileExists(where.dir, where.name)) {
        err << "vh-notes: " << gameFile << ": no such game file\n";
        return kTrouble;
    }
    std::optional<int> hex;
    if (!hexArgument.empty()) {
        hex = parseHex(hexArgument);
        if (!hex) {
            err << "vh-notes: \"" << hexArgument << "\" is not a hex of the map (CCRR, columns 01-44, rows 01-39)\n";
            return kTrouble;
        }
    }
    if (!edit.Any()) return List(where, hex, out, err);
    if (!hex) {
        err << "vh-notes: a change needs the HEX it is for\nRun with --help for more information.\n";
        return kTrouble;
    }
    return Change(where, *hex, edit, out, err);
}

}  // namespace vh
