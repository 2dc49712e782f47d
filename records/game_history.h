// Kept versions of game files, in the game directory's database (see
// records/game_database.h): one row for each version, holding the game
// file's bytes exactly as they were, their SHA-256, the time it was kept and
// its label.
//
// Versions are numbered from 1 upwards for each game file. Numbers are never
// reused: dropping old versions leaves gaps below, and the database keeps the
// next number of every game, so even a dropped newest version's number is
// not given again. A version is checked against its checksum whenever its
// bytes are read; one that fails is damaged and is never restored.
//
// Earlier versions of the programs kept versions as files in the folder
// "history" of the game directory:
//
//   DIR/history/NAME/0001.dat    version 1: the game file's bytes
//   DIR/history/NAME/0001.txt    "kept 2026-12-24T03:14:08Z", then optionally
//                                "label ..." and "bytes N" (a length other
//                                than 72,072), one a line
//
// The first time a game's history is listed or written, its folder is
// imported: every whole version keeps its number, time and label; a damaged
// one, an entry that is no part of any version and any link are noted and
// left where they are. The folder is only read, never followed through a
// link, and never changed.
//
// Nothing here ever changes a game file except WriteBack, and nothing here
// ever treats "history" or the database as a game: a game is a regular file
// whose name is the game's.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace vh {

inline constexpr std::string_view kHistoryFolderName = "history";

// Seconds since 1970-01-01 00:00 UTC.
using KeptTime = std::int64_t;
KeptTime CurrentKeptTime();

// "2026-12-24T03:14:08Z" and back; nothing for text that is not such a time.
std::string KeptTimeText(KeptTime t);
std::optional<KeptTime> ParseKeptTime(std::string_view text);

struct KeptVersion {
    int number = 0;
    KeptTime keptAt = 0;
    std::string label;
    // How many hexes differ from the version before it, when there is one.
    std::optional<int> hexesChanged;
    int turn = 0;  // the game's turn when it was kept
    // Empty for a whole version; otherwise what is wrong with it, and it
    // cannot be read, restored or compared. A listing does not read the
    // versions' bytes, so damage of the bytes is found by Read and --check.
    std::string damage;
    bool Whole() const { return damage.empty(); }
};

struct HistoryListing {
    // Every version, in number order.
    std::vector<KeptVersion> versions;
    // What the import of an old history folder, done by this listing, could
    // not take in: one sentence each.
    std::vector<std::string> notices;
    // Set when the history cannot be read (a damaged or foreign database, a
    // directory in use while its folder waits to be imported); versions is
    // then empty.
    std::string trouble;

    // The highest-numbered whole version, or nullptr.
    const KeptVersion* Newest() const;
    const KeptVersion* Find(int number) const;
};

// The history of one game file: `dir` is the game directory, `gameName` the
// game file's name in it ("2950.012").
class GameHistory {
public:
    GameHistory(std::filesystem::path dir, std::string gameName);

    const std::string& GameName() const { return gameName_; }
    // DIR/history/NAME, the folder earlier versions of the programs kept
    // versions in (the existing "history" entry of the directory in any case).
    std::filesystem::path Folder() const;

    // Every version; no database yet is an empty listing, not trouble.
    HistoryListing List() const;

    // The bytes of a whole version, or nothing with the reason in `error`.
    std::optional<std::vector<std::uint8_t>> Read(int number, std::string& error) const;

    enum class KeepOutcome {
        Kept,          // a new version was written; `number` is it
        AlreadyKept,   // equal to the newest whole version, `number`; nothing written
        Failed,        // nothing kept; `error` says why
        Busy,          // another program holds the directory's write lock; nothing kept
        Unavailable,   // the database is damaged or foreign (`error` names it); nothing kept
    };
    struct KeepResult {
        KeepOutcome outcome = KeepOutcome::Failed;
        int number = 0;
        std::string error;
    };
    // Keeps `content` as a new version with that time and label, and the
    // game's turn, stamps and notes, unless it equals the newest version in
    // all of them. The database is made as needed.
    KeepResult Keep(std::span<const std::uint8_t> content, KeptTime keptAt, std::string_view label = {}) const;
    // Keeps the game file as it is now, as far as its records go (a longer
    // file's tail is no part of the game). Failed when it cannot be read; a
    // missing game file is Failed too, with `error` "no such game file".
    KeepResult KeepGameFile(KeptTime keptAt, std::string_view label = {}) const;

    // Gives version `number` the label (replacing any it had).
    bool Relabel(int number, std::string_view label, std::string& error) const;

    // Removes every version numbered below `number`, in one transaction.
    // Returns the versions that went; nothing with `error` when they could
    // not be removed (then none was).
    std::optional<std::vector<KeptVersion>> DropBefore(int number, std::string& error) const;

    // Writes version `number` as the game file, through the atomic writer,
    // and makes the game's stamps and notes the version's, under the
    // directory's write lock.
    bool WriteBack(int number, std::string& error) const;

private:
    std::filesystem::path dir_;
    std::string gameName_;
};

// What vh-history --check finds in a game directory, and with `repair` what
// it mended.
struct HistoryCheck {
    std::vector<std::string> problems;  // one sentence each; empty when all is sound
    std::vector<std::string> repairs;   // what --repair did
    int unmended = 0;                   // problems still there afterwards
    std::string trouble;                // the check could not be made (busy, no directory)
};
// Checks the database (SQLite's integrity check, every version's checksum and
// length, the old folders' leftover import notes), the sizes of the game
// files that have versions, and leftover temporary files of the atomic
// writer. With `repair`, removes those leftovers and sets damaged versions
// aside in the database.
HistoryCheck CheckGameDirectory(const std::filesystem::path& dir, bool repair);

// How many of the 1,716 hex records differ between two game files' bytes. A
// record missing from the shorter one counts as differing.
int HexesDiffering(std::span<const std::uint8_t> a, std::span<const std::uint8_t> b);

}  // namespace vh
