#include "vh_history/history_command.h"

#include <sys/stat.h>

#include <CLI/CLI.hpp>
#include <algorithm>
#include <ctime>
#include <filesystem>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "records/directory_lock.h"
#include "records/game_database.h"
#include "records/game_facts.h"
#include "records/hex_grid.h"
#include "records/record_file.h"
#include "records/record_layouts.h"

namespace vh {

namespace fs = std::filesystem;

namespace {

// These values are the exit statuses promised in kFooter; the two must change together.
constexpr int kDone = 0;
constexpr int kNothingToDo = 1;
constexpr int kTrouble = 2;

constexpr const char* kDescription =
    "Lists the kept versions of a game file, one a line: number, date and time it\n"
    "was kept, how many hexes differ from the version before, the game's turn then\n"
    "(once the game has one) and its label; the last line is the file as it is now,\n"
    "with the game's turn. The versions live in the database varnholt.db of the\n"
    "game directory, 72,072 bytes each.";

constexpr const char* kFooter =
    "vh_map keeps a version before its first change to a game file in a run (and\n"
    "before Erase Game), vh-data before it replaces a game; F6 in vh_map undoes the\n"
    "last change of the run. vh-compare GAMEFILE@N GAMEFILE shows what changed\n"
    "since version N.\n"
    "Exit status: 0 done, 1 nothing to do, 2 trouble.";

constexpr std::size_t kGameFileLength = static_cast<std::size_t>(kHexCount) * kHexRecordSize;

struct Where {
    fs::path dir;
    std::string name;
};

std::string HexesText(int n) { return n == 1 ? "1 hex" : std::to_string(n) + " hexes"; }

// One line of the listing; `turn` is empty in a listing without turns, so
// that the label stands where it always stood.
std::string Row(std::string_view number, std::string_view when, std::string_view count, std::string_view label,
                std::string_view turn = {}) {
    std::string line(number);
    if (line.size() < 4) line.insert(0, 4 - line.size(), ' ');
    line += "  ";
    line += when;
    if (!count.empty() || !label.empty() || !turn.empty()) {
        std::string c(count);
        if (c.size() < 9) c.resize(9, ' ');
        line += "  " + c;
    }
    if (!turn.empty()) {
        std::string t(turn);
        if (t.size() < 9) t.resize(9, ' ');
        line += "  " + t;
    }
    if (!label.empty()) line += "  " + std::string(label);
    while (!line.empty() && line.back() == ' ') line.pop_back();
    return line;
}

// The turn column: "turn 14", or "-" for a version kept before the game had
// a turn.
std::string TurnText(int turn) { return turn > 0 ? "turn " + std::to_string(turn) : "-"; }

// A label that only says the version's turn (the label F8 in vh_map gives)
// is not said twice.
std::string_view LabelBesideTurn(const std::string& label, int turn) {
    return turn > 0 && label == TurnText(turn) ? std::string_view{} : std::string_view{label};
}

// The game file as far as its records go, as the other tools read it.
std::optional<std::vector<std::uint8_t>> ReadGame(const Where& where) {
    return ReadFileStart(where.dir, where.name, kGameFileLength);
}

int List(const GameHistory& history, const Where& where, std::ostream& out, std::ostream& err) {
    const HistoryListing listing = history.List();
    for (const std::string& notice : listing.notices) err << "vh-history: " << notice << "\n";
    if (!listing.trouble.empty()) {
        err << "vh-history: " << listing.trouble << "\n";
        return kTrouble;
    }
    // The turns show once the game or any version has one.
    const GameFacts::Known known = GameFacts(where.dir, where.name).Read();
    if (!known.trouble.empty()) err << "vh-history: " << known.trouble << "\n";
    const bool withTurns = known.turn > 0 || std::any_of(listing.versions.begin(), listing.versions.end(),
                                                          [](const KeptVersion& v) { return v.turn > 0; });
    // The counts come from the database; only the newest version's bytes are
    // read, for the line of the file as it is now.
    bool first = true;
    for (const KeptVersion& v : listing.versions) {
        const std::string count = !first && v.hexesChanged ? HexesText(*v.hexesChanged) : "-";
        if (withTurns) {
            out << Row(std::to_string(v.number), ListedTime(v.keptAt), count, LabelBesideTurn(v.label, v.turn),
                       TurnText(v.turn))
                << "\n";
        } else {
            out << Row(std::to_string(v.number), ListedTime(v.keptAt), count, v.label) << "\n";
        }
        first = false;
    }
    const std::string turnNow = withTurns ? TurnText(known.turn) : std::string();
    bool damaged = false;
    std::optional<std::vector<std::uint8_t>> newest;
    if (const KeptVersion* v = listing.Newest()) {
        std::string error;
        newest = history.Read(v->number, error);
        if (!newest) {
            err << "vh-history: " << error << "\n";
            damaged = true;
        }
    }

    if (!RegularFileExists(where.dir, where.name)) {
        out << Row("now", "(no game file)", "", "") << "\n";
    } else {
        const auto now = ReadGame(where);
        if (!now) {
            err << "vh-history: " << where.name << " cannot be read\n";
            return kTrouble;
        }
        // A file kept unchanged was last changed before it was kept; the line
        // of the file now never reads as older than the versions above it.
        auto modified = ModificationTime(where.dir, where.name);
        if (modified && listing.Newest() != nullptr) modified = std::max(*modified, listing.Newest()->keptAt);
        const std::string when = modified ? ListedTime(*modified) : "?";
        out << Row("now", when, newest ? HexesText(HexesDiffering(*newest, *now)) : "-", "", turnNow) << "\n";
    }
    if (damaged) return kTrouble;
    if (listing.versions.empty()) {
        err << "vh-history: " << where.name << " has no kept versions\n";
        return kNothingToDo;
    }
    return kDone;
}

int InUse(const Where& where, std::ostream& err) {
    err << "vh-history: the game directory " << where.dir.string()
        << " is in use by another program; nothing done. Try again when it has finished.\n";
    return kTrouble;
}

// The directory's write lock for a whole command; nothing when another
// program holds it (the message is given).
std::optional<DirectoryLock> TakeTurn(const Where& where, std::ostream& err) {
    DirectoryLock::Refusal refusal = DirectoryLock::Refusal::Busy;
    auto lock = DirectoryLock::Acquire(where.dir, kDirectoryLockWait, &refusal);
    if (!lock) {
        if (refusal == DirectoryLock::Refusal::Busy) {
            InUse(where, err);
        } else {
            err << "vh-history: " << where.dir.string() << " cannot be opened\n";
        }
    }
    return lock;
}

int Keep(const GameHistory& history, const Where& where, const std::string& label, KeptTime now, std::ostream& err) {
    if (!RegularFileExists(where.dir, where.name)) {
        err << "vh-history: " << where.name << ": no such game file\n";
        return kTrouble;
    }
    const auto lock = TakeTurn(where, err);
    if (!lock) return kTrouble;
    const auto result = history.KeepGameFile(now, label);
    switch (result.outcome) {
        case GameHistory::KeepOutcome::Kept:
            err << "vh-history: kept " << where.name << " as version " << result.number << "\n";
            return kDone;
        case GameHistory::KeepOutcome::AlreadyKept: {
            // The label goes on the version that holds this content, unless
            // that one has a label of its own.
            const HistoryListing listing = history.List();
            const KeptVersion* same = listing.Find(result.number);
            if (!label.empty() && same != nullptr && same->label.empty()) {
                std::string error;
                if (!history.Relabel(result.number, label, error)) {
                    err << "vh-history: " << error << "\n";
                    return kTrouble;
                }
                err << "vh-history: " << where.name << " equals version " << result.number << "; labelled it\n";
                return kDone;
            }
            err << "vh-history: " << where.name << " equals version " << result.number << "; nothing kept\n";
            return kNothingToDo;
        }
        case GameHistory::KeepOutcome::Busy: return InUse(where, err);
        case GameHistory::KeepOutcome::Unavailable:
        case GameHistory::KeepOutcome::Failed: break;
    }
    err << "vh-history: nothing kept: " << result.error << "\n";
    return kTrouble;
}

int SetTurn(const Where& where, int turn, std::ostream& err) {
    if (!RegularFileExists(where.dir, where.name)) {
        err << "vh-history: " << where.name << ": no such game file\n";
        return kTrouble;
    }
    const auto result = GameFacts(where.dir, where.name).SetTurn(turn);
    switch (result.outcome) {
        case GameFacts::Outcome::Written:
            err << "vh-history: " << where.name << " is at turn " << turn << "\n";
            return kDone;
        case GameFacts::Outcome::Busy: return InUse(where, err);
        case GameFacts::Outcome::Unavailable:
        case GameFacts::Outcome::Failed: break;
    }
    err << "vh-history: turn not set: " << result.error << "\n";
    return kTrouble;
}

int Restore(const GameHistory& history, const Where& where, int number, KeptTime now, std::ostream& err) {
    // The file read, kept and written back with no other program in between.
    const auto lock = TakeTurn(where, err);
    if (!lock) return kTrouble;
    std::string error;
    const auto version = history.Read(number, error);
    if (!version) {
        err << "vh-history: " << error << "\n";
        return kTrouble;
    }
    std::string keptNote;
    if (RegularFileExists(where.dir, where.name)) {
        const auto current = ReadGame(where);
        if (!current) {
            err << "vh-history: " << where.name << " cannot be read; nothing restored\n";
            return kTrouble;
        }
        if (*current == *version) {
            err << "vh-history: " << where.name << " already equals version " << number << "\n";
            return kNothingToDo;
        }
        // The content given up is kept first, so that a restore can be undone.
        const auto kept = history.Keep(*current, now, "before restoring " + std::to_string(number));
        if (kept.outcome != GameHistory::KeepOutcome::Kept && kept.outcome != GameHistory::KeepOutcome::AlreadyKept) {
            err << "vh-history: " << where.name << " could not be kept (" << kept.error << "); nothing restored\n";
            return kTrouble;
        }
        keptNote = "; the content it replaced is version " + std::to_string(kept.number);
    }
    if (!history.WriteBack(number, error)) {
        err << "vh-history: " << error << "; nothing restored\n";
        return kTrouble;
    }
    err << "vh-history: version " << number << " restored as " << where.name << keptNote << "\n";
    return kDone;
}

int DropBefore(const GameHistory& history, const Where& where, int number, bool all, std::ostream& err) {
    const auto lock = TakeTurn(where, err);
    if (!lock) return kTrouble;
    const HistoryListing listing = history.List();
    if (!listing.trouble.empty()) {
        err << "vh-history: " << listing.trouble << "\n";
        return kTrouble;
    }
    // The newest version goes only when asked for in so many words.
    if (!listing.versions.empty() && number > listing.versions.back().number && !all) {
        err << "vh-history: version " << listing.versions.back().number << " is the newest version of " << where.name
            << "; nothing dropped (--all drops it too)\n";
        return kTrouble;
    }
    std::string error;
    const auto dropped = history.DropBefore(number, error);
    if (!dropped) {
        err << "vh-history: " << error << "\n";
        return kTrouble;
    }
    if (dropped->empty()) {
        err << "vh-history: no versions before " << number << "\n";
        return kNothingToDo;
    }
    for (const KeptVersion& v : *dropped) {
        err << "vh-history: dropped " << Row(std::to_string(v.number), ListedTime(v.keptAt), "", v.label) << "\n";
    }
    err << "vh-history: dropped " << dropped->size() << (dropped->size() == 1 ? " version" : " versions") << " before "
        << number << "\n";
    return kDone;
}

int Check(const Where& where, bool repair, std::ostream& out, std::ostream& err) {
    const HistoryCheck check = CheckGameDirectory(where.dir, repair);
    if (!check.trouble.empty()) {
        err << "vh-history: " << check.trouble << "\n";
        return kTrouble;
    }
    for (const std::string& p : check.problems) out << "problem: " << p << "\n";
    for (const std::string& r : check.repairs) out << "repaired: " << r << "\n";
    if (check.problems.empty()) {
        err << "vh-history: " << where.dir.string() << ": the kept versions and game files are sound\n";
        return kDone;
    }
    return check.unmended == 0 && repair ? kDone : kNothingToDo;
}

}  // namespace

std::optional<KeptTime> ModificationTime(const fs::path& dir, const std::string& name) {
    const auto found = FindEntry(dir, name);
    struct stat st{};
    // Gives nothing if the file is missing or stat fails; List then shows "?" as the time.
    if (!found || ::stat(found->c_str(), &st) != 0) return std::nullopt;
    return static_cast<KeptTime>(st.st_mtime);
}

// Gives local time to the minute, or "?" for a time that localtime_r cannot convert.
std::string ListedTime(KeptTime t) {
    const std::time_t time = static_cast<std::time_t>(t);
    std::tm tm{};
    if (localtime_r(&time, &tm) == nullptr) return "?";
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%d %H:%M", &tm);
    return text;
}

int RunHistoryCommand(int argc, const char* const* argv, std::ostream& out, std::ostream& err, KeptTime now) {
    CLI::App app{kDescription, "vh-history"};
    app.footer(kFooter);
    app.set_version_flag("--version", std::string("vh-history ") + VH_VERSION);
    std::string gameFile;
    std::string label;
    int restore = 0;
    int dropBefore = 0;
    std::string turnText;
    app.add_option("GAMEFILE", gameFile, "the game file, e.g. 2950.012 (with --check, optionally the game directory)");
    auto* keep = app.add_option("--keep", label, "keep the file as it is now as a version, with a label")
                     ->expected(0, 1)
                     ->option_text("[LABEL]");
    auto* restoreOption = app.add_option("--restore", restore,
                                         "keep the file as it is now, then put version N back in its place")
                              ->option_text("N")
                              ->check(CLI::Range(1, 999999999));
    auto* dropOption = app.add_option("--drop-before", dropBefore, "remove every version numbered below N")
                           ->option_text("N")
                           ->check(CLI::Range(1, 999999999));
    auto* turnOption = app.add_option("--turn", turnText, "set the game's turn to N (0 or more)")->option_text("N");
    bool all = false, checkWanted = false, repairWanted = false;
    auto* allOption = app.add_flag("--all", all, "with --drop-before: the newest version may go too");
    auto* checkOption = app.add_flag("--check", checkWanted,
                                     "check the directory's kept versions (database, checksums), the game files' "
                                     "sizes and leftover temporary files");
    auto* repairOption = app.add_flag("--repair", repairWanted, "with --check: remove leftovers and set damaged versions aside");
    keep->excludes(restoreOption)->excludes(dropOption)->excludes(checkOption)->excludes(turnOption);
    turnOption->excludes(restoreOption)->excludes(dropOption)->excludes(checkOption);
    restoreOption->excludes(dropOption)->excludes(checkOption);
    dropOption->excludes(checkOption);
    allOption->needs(dropOption);
    repairOption->needs(checkOption);
    try {
        app.parse(argc, argv);
    } catch (const CLI::ParseError& e) {
        if (e.get_exit_code() == 0) {
            app.exit(e, out, err);
            return kDone;
        }
        if (const auto* extras = dynamic_cast<const CLI::ExtrasError*>(&e)) {
            // Name what could not be used, not a requirement it hid.
            const std::vector<std::string> rest = app.remaining();
            const std::string what = rest.empty() ? extras->what() : rest.front();
            err << "vh-history: " << (what.rfind("-", 0) == 0 ? "no such option: " : "one game file only, not also ")
                << what << "\n"
                << "Run with --help for more information.\n";
            return kTrouble;
        }
        err << "vh-history: " << e.what() << "\n" << "Run with --help for more information.\n";
        return kTrouble;
    }
    if (checkWanted) {
        // The whole directory: the one given, the game file's, or this one.
        std::error_code ec;
        const fs::path given(gameFile.empty() ? "." : gameFile);
        const fs::path dir = fs::is_directory(given, ec) ? given
                             : given.has_parent_path() ? given.parent_path()
                                                       : fs::path(".");
        return Check(Where{dir, {}}, repairWanted, out, err);
    }
    if (gameFile.empty()) {
        err << "vh-history: GAMEFILE is required\n" << "Run with --help for more information.\n";
        return kTrouble;
    }

    const fs::path path(gameFile);
    Where where{path.has_parent_path() ? path.parent_path() : fs::path("."), path.filename().string()};
    if (where.name.empty() || where.name == "." || where.name == "..") {
        err << "vh-history: " << gameFile << " is not a game file\n";
        return kTrouble;
    }
    // Only a regular file is a game; the history folder itself never is.
    if (FindEntry(where.dir, where.name) && !RegularFileExists(where.dir, where.name)) {
        err << "vh-history: " << gameFile << " is not a game file (not a regular file)\n";
        return kTrouble;
    }
    if (*turnOption) {
        // Digits only: a sign, a space or a fraction is no turn.
        const bool digits = !turnText.empty() && turnText.size() <= 9 &&
                            std::all_of(turnText.begin(), turnText.end(), [](char c) { return c >= '0' && c <= '9'; });
        if (!digits) {
            err << "vh-history: --turn: " << turnText << " is not a turn (a number from 0)\n"
                << "Run with --help for more information.\n";
            return kTrouble;
        }
        return SetTurn(where, std::stoi(turnText), err);
    }
    const GameHistory history(where.dir, where.name);
    if (*keep) return Keep(history, where, label, now, err);
    if (*restoreOption) return Restore(history, where, restore, now, err);
    if (*dropOption) return DropBefore(history, where, dropBefore, all, err);
    if (!RegularFileExists(where.dir, where.name) && history.List().versions.empty() && history.List().trouble.empty()) {
        err << "vh-history: " << gameFile << ": no such game file and no kept versions\n";
        return kTrouble;
    }
    return List(history, where, out, err);
}

}  // namespace vh
