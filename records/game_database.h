// The database of a game directory: everything the programs keep beside the
// game and set-up files, in one SQLite file DIR/varnholt.db. Its tables (the
// schema is numbered by PRAGMA user_version and described in the README):
//
//   games          one row per game file that has kept anything or has a
//                  turn: the number its next version gets (numbers are never
//                  given twice), whether its old history/NAME folder has been
//                  imported, and the game's turn
//   versions       one row per kept version: number, time, label, length,
//                  how many hexes differ from the version before, the
//                  SHA-256 of the bytes, the bytes, and the game's turn,
//                  stamps and notes when it was kept (see records/hex_facts.h)
//   stamps         one row per stamped group of a hex of a game
//   notes          one row per hex of a game with a note or marks
//   set_aside      versions whose bytes no longer match their checksum,
//                  moved out of the way by vh-history --check --repair
//   import_notes   what could not be imported from a history/NAME folder
//
// This module is the only one that speaks SQL. The database is made by the
// first write and never by a reader: a run that keeps nothing leaves the
// directory as it was. It is opened without following a link. Every write
// happens in one transaction while the directory's write lock is held (the
// writer holds it for its whole life). The journal is SQLite's rollback
// journal, deleted at each commit, with full syncs and the directory synced
// after the deletion (synchronous=EXTRA).
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "records/directory_lock.h"
#include "records/hex_facts.h"
#include "records/sha256.h"

struct sqlite3;

namespace vh {

inline constexpr std::string_view kDatabaseName = "varnholt.db";
inline constexpr int kDatabaseSchema = 2;

// What the database holds about one version, without its bytes.
struct StoredVersion {
    int number = 0;
    std::int64_t keptAt = 0;
    std::string label;
    std::int64_t length = 0;
    std::optional<int> hexesChanged;  // from the version before it when it was kept
    Sha256Digest sha256{};
    int turn = 0;  // the game's turn when it was kept
};

// A version's bytes as stored, with what they should hash to.
struct StoredBytes {
    std::vector<std::uint8_t> bytes;
    Sha256Digest sha256{};
    std::int64_t length = 0;
};

// One version to import, with the number it had in its folder.
struct ImportedVersion {
    int number = 0;
    std::int64_t keptAt = 0;
    std::string label;
    std::vector<std::uint8_t> bytes;
    std::optional<int> hexesChanged;
};

// New stamps and notes for some hexes of a game: those of `hexes` are
// replaced by the entries of `stamps` and `notes` for them (when given), the
// rest are left as they are.
struct FactReplacement {
    std::vector<int> hexes;
    std::optional<std::vector<FactStamp>> stamps;
    std::optional<std::vector<HexNote>> notes;
};

struct ImportNote {
    std::string game;
    std::string entry;    // the folder entry, "history/2950.012/0002.dat"
    std::string problem;  // why it was not imported
};

class GameDatabase {
public:
    enum class Problem {
        None,
        Missing,   // no database yet (only when reading)
        Busy,      // another program holds the directory's write lock
        Unusable,  // damaged, foreign, a link or no file; `error` names it
        Failed,    // cannot be opened, made or written here (no room, no permission)
    };
    struct Opened;

    // Opens the database to read; never creates it.
    static Opened OpenForReading(const std::filesystem::path& dir);
    // Takes the directory's write lock and opens the database, making it if
    // there is none yet. The lock is held for the life of the object.
    static Opened OpenForWriting(const std::filesystem::path& dir);

    // A database of this program's schema in memory only, for reading an old
    // history folder in a directory where no database can be made.
    static Opened OpenInMemory(const std::filesystem::path& dir);

    GameDatabase(GameDatabase&& other) noexcept;
    GameDatabase& operator=(GameDatabase&& other) noexcept;
    GameDatabase(const GameDatabase&) = delete;
    GameDatabase& operator=(const GameDatabase&) = delete;
    ~GameDatabase();

    // Why the last call failed.
    const std::string& Error() const { return error_; }
    std::filesystem::path Path() const;

    // The versions of `game` in number order, without bytes; nothing on error.
    std::optional<std::vector<StoredVersion>> Versions(std::string_view game);
    std::optional<StoredVersion> Newest(std::string_view game);
    // Nothing with Error() empty when there is no such version.
    std::optional<StoredBytes> Bytes(std::string_view game, int number);

    // Adds a version as the next number of `game`, in one transaction, with
    // the game's turn, stamps and notes as they are now; the number it got,
    // or nothing.
    std::optional<int> AddVersion(std::string_view game, std::int64_t keptAt, std::string_view label,
                                  std::span<const std::uint8_t> bytes, std::optional<int> hexesChanged);
    bool Relabel(std::string_view game, int number, std::string_view label);
    // Removes the versions numbered below `number`; those removed, or nothing.
    std::optional<std::vector<StoredVersion>> DropBefore(std::string_view game, int number);
    // Moves a version to set_aside with the reason; the next version's count
    // of hexes changed is cleared, its predecessor having gone.
    bool SetAside(std::string_view game, int number, std::string_view reason);
    bool SetHexesChanged(std::string_view game, int number, std::optional<int> hexes);

    // The game's turn: 0 until one is set.
    std::optional<int> Turn(std::string_view game);
    bool SetTurn(std::string_view game, int turn);
    // The game's stamps and notes as they are now.
    std::optional<HexFacts> Facts(std::string_view game);
    // Replaces the stamps and notes of some hexes, in one transaction.
    bool ReplaceFacts(std::string_view game, const FactReplacement& change);
    // The stamps and notes kept with a version; nothing with Error() empty
    // when there is no such version.
    std::optional<HexFacts> VersionFacts(std::string_view game, int number);
    // Makes the game's stamps and notes those of the version, in one transaction.
    bool RestoreFacts(std::string_view game, int number);

    // Whether the history/NAME folder of `game` has been imported.
    std::optional<bool> FolderImported(std::string_view game);
    // Imports the versions and notes of a folder in one transaction, marking
    // it imported; a version whose number is taken becomes a note. The next
    // number is above every number seen (`highestSeen` included).
    bool ImportFolder(std::string_view game, std::span<const ImportedVersion> versions,
                      std::span<const ImportNote> notes, int highestSeen);

    // Every game with versions or notes, sorted.
    std::optional<std::vector<std::string>> Games();
    std::optional<std::vector<ImportNote>> ImportNotes();
    // SQLite's integrity check: empty when sound, else its complaints.
    std::vector<std::string> IntegrityCheck();
    int SetAsideCount();

private:
    GameDatabase(sqlite3* db, std::filesystem::path dir, std::optional<DirectoryLock> lock, int schema)
        : db_(db), dir_(std::move(dir)), lock_(std::move(lock)), schema_(schema) {}
    bool Exec(const char* sql);
    bool Fail(std::string_view what);
    void Close();

    sqlite3* db_ = nullptr;
    std::filesystem::path dir_;
    std::optional<DirectoryLock> lock_;
    // 1 for a database of the first schema opened only to read.
    int schema_ = kDatabaseSchema;
    std::string error_;
};

struct GameDatabase::Opened {
    std::optional<GameDatabase> db;
    Problem problem = Problem::None;
    std::string error;
};

}  // namespace vh
