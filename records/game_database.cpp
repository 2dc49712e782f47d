#include "records/game_database.h"

#include <fcntl.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "records/hex_grid.h"

namespace vh {

namespace fs = std::filesystem;

namespace {

// "VHmu": marks the file as this program's.
constexpr int kApplicationId = 0x56486d75;
constexpr int kBusyWaitMs = static_cast<int>(kDirectoryLockWait.count());

constexpr const char* kVersionTables = R"sql(
CREATE TABLE games(
  name TEXT PRIMARY KEY,
  next_version INTEGER NOT NULL,
  folder_imported INTEGER NOT NULL DEFAULT 0,
  turn INTEGER NOT NULL DEFAULT 0);
CREATE TABLE versions(
  game TEXT NOT NULL,
  number INTEGER NOT NULL,
  kept_at INTEGER NOT NULL,
  label TEXT NOT NULL,
  length INTEGER NOT NULL,
  hexes_changed INTEGER,
  sha256 BLOB NOT NULL,
  bytes BLOB NOT NULL,
  turn INTEGER NOT NULL DEFAULT 0,
  stamps BLOB,
  notes BLOB,
  PRIMARY KEY(game, number));
CREATE TABLE set_aside(
  game TEXT NOT NULL,
  number INTEGER NOT NULL,
  kept_at INTEGER NOT NULL,
  label TEXT NOT NULL,
  length INTEGER NOT NULL,
  sha256 BLOB NOT NULL,
  bytes BLOB NOT NULL,
  reason TEXT NOT NULL);
CREATE TABLE import_notes(
  game TEXT NOT NULL,
  entry TEXT NOT NULL,
  problem TEXT NOT NULL);
)sql";

// The tables of the second schema beside the versions.
constexpr const char* kFactTables = R"sql(
CREATE TABLE stamps(
  game TEXT NOT NULL,
  hex INTEGER NOT NULL,
  fact INTEGER NOT NULL,
  turn INTEGER NOT NULL,
  source TEXT NOT NULL,
  PRIMARY KEY(game, hex, fact)) WITHOUT ROWID;
CREATE TABLE notes(
  game TEXT NOT NULL,
  hex INTEGER NOT NULL,
  text TEXT NOT NULL,
  marks TEXT NOT NULL,
  turn INTEGER NOT NULL,
  shared INTEGER NOT NULL,
  source TEXT NOT NULL,
  PRIMARY KEY(game, hex)) WITHOUT ROWID;
CREATE TABLE pending_facts(
  game TEXT PRIMARY KEY,
  sha256 BLOB NOT NULL,
  stamps BLOB NOT NULL,
  notes BLOB NOT NULL) WITHOUT ROWID;
)sql";

// The schema of a new database.
std::string NewSchema() { return std::string(kVersionTables) + kFactTables; }

// From schema 1 (versions only) to 2: turns, stamps and notes. Versions kept
// before have turn 0 and no stamps or notes.
std::string Schema1To2() {
    return std::string(R"sql(
ALTER TABLE games ADD COLUMN turn INTEGER NOT NULL DEFAULT 0;
ALTER TABLE versions ADD COLUMN turn INTEGER NOT NULL DEFAULT 0;
ALTER TABLE versions ADD COLUMN stamps BLOB;
ALTER TABLE versions ADD COLUMN notes BLOB;
)sql") + kFactTables + "PRAGMA user_version=2;";
}

// A prepared statement, finalized at the end of its scope.
class Statement {
public:
    Statement(sqlite3* db, const char* sql) { ok_ = sqlite3_prepare_v2(db, sql, -1, &stmt_, nullptr) == SQLITE_OK; }
    ~Statement() { sqlite3_finalize(stmt_); }
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    bool Ok() const { return ok_; }
    Statement& Bind(int i, std::string_view text) {
        ok_ = ok_ && sqlite3_bind_text(stmt_, i, text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT) == SQLITE_OK;
        return *this;
    }
    Statement& Bind(int i, std::int64_t n) {
        ok_ = ok_ && sqlite3_bind_int64(stmt_, i, n) == SQLITE_OK;
        return *this;
    }
    Statement& Bind(int i, std::optional<int> n) {
        ok_ = ok_ && (n ? sqlite3_bind_int64(stmt_, i, *n) : sqlite3_bind_null(stmt_, i)) == SQLITE_OK;
        return *this;
    }
    Statement& Bind(int i, std::span<const std::uint8_t> bytes) {
        ok_ = ok_ && sqlite3_bind_blob64(stmt_, i, bytes.data(), bytes.size(), SQLITE_TRANSIENT) == SQLITE_OK;
        return *this;
    }
    // Ready to be bound and run again.
    Statement& Reset() {
        if (ok_) ok_ = sqlite3_reset(stmt_) == SQLITE_OK && sqlite3_clear_bindings(stmt_) == SQLITE_OK;
        return *this;
    }
    // SQLITE_ROW, SQLITE_DONE or an error code.
    int Step() { return ok_ ? sqlite3_step(stmt_) : SQLITE_ERROR; }
    bool Run() { return Step() == SQLITE_DONE; }

    std::int64_t Int(int col) const { return sqlite3_column_int64(stmt_, col); }
    bool IsNull(int col) const { return sqlite3_column_type(stmt_, col) == SQLITE_NULL; }
    std::string Text(int col) const {
        const auto* p = sqlite3_column_text(stmt_, col);
        return p ? std::string(reinterpret_cast<const char*>(p), static_cast<std::size_t>(sqlite3_column_bytes(stmt_, col)))
                 : std::string();
    }
    std::vector<std::uint8_t> Blob(int col) const {
        const auto* p = static_cast<const std::uint8_t*>(sqlite3_column_blob(stmt_, col));
        const int n = sqlite3_column_bytes(stmt_, col);
        return p ? std::vector<std::uint8_t>(p, p + n) : std::vector<std::uint8_t>();
    }
    Sha256Digest Digest(int col) const {
        Sha256Digest d{};
        const auto blob = Blob(col);
        if (blob.size() == d.size()) std::copy(blob.begin(), blob.end(), d.begin());
        return d;
    }

private:
    sqlite3_stmt* stmt_ = nullptr;
    bool ok_ = false;
};

// A transaction that rolls back unless committed.
class Transaction {
public:
    explicit Transaction(sqlite3* db) : db_(db) {
        // IMMEDIATE: the write lock of the file is taken at the start, so a
        // second writer waits (busy timeout) rather than failing half-way.
        begun_ = sqlite3_exec(db_, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr) == SQLITE_OK;
    }
    ~Transaction() {
        if (begun_) sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
    }
    bool Begun() const { return begun_; }
    bool Commit() {
        if (!begun_) return false;
        begun_ = false;
        if (sqlite3_exec(db_, "COMMIT", nullptr, nullptr, nullptr) == SQLITE_OK) return true;
        sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
        return false;
    }

private:
    sqlite3* db_;
    bool begun_ = false;
};

bool SyncDirectoryOf(const fs::path& dir) {
    const int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return false;
    const bool ok = ::fsync(fd) == 0;
    ::close(fd);
    return ok;
}

std::optional<std::int64_t> PragmaInt(sqlite3* db, const char* sql) {
    Statement s(db, sql);
    if (s.Step() != SQLITE_ROW) return std::nullopt;
    return s.Int(0);
}

StoredVersion ReadVersionRow(const Statement& s) {
    StoredVersion v;
    v.number = static_cast<int>(s.Int(0));
    v.keptAt = s.Int(1);
    v.label = s.Text(2);
    v.length = s.Int(3);
    if (!s.IsNull(4)) v.hexesChanged = static_cast<int>(s.Int(4));
    v.sha256 = s.Digest(5);
    v.turn = static_cast<int>(s.Int(6));
    return v;
}

// A database of schema 1 is only read as it is (a reader never changes it):
// its versions have turn 0, and it holds no stamps or notes.
std::string VersionColumns(int schema) {
    return std::string("number, kept_at, label, length, hexes_changed, sha256, ") + (schema >= 2 ? "turn" : "0");
}

// Opens DIR/varnholt.db; `create` makes a missing or empty one.
GameDatabase::Opened OpenFile(const fs::path& dir, bool create, sqlite3** handle, int* schemaOut) {
    GameDatabase::Opened result;
    const fs::path path = (dir.empty() ? fs::path(".") : dir) / std::string(kDatabaseName);
    const std::string name = path.string();
    struct stat st {};
    const bool exists = ::lstat(path.c_str(), &st) == 0;
    if (exists && S_ISLNK(st.st_mode)) {
        result.problem = GameDatabase::Problem::Unusable;
        result.error = name + " is a link; it is not followed";
        return result;
    }
    if (exists && !S_ISREG(st.st_mode)) {
        result.problem = GameDatabase::Problem::Unusable;
        result.error = name + " is not a file";
        return result;
    }
    if (!exists && !create) {
        result.problem = GameDatabase::Problem::Missing;
        return result;
    }
    // SQLite's journal beside it is never followed either.
    const fs::path journal = path.string() + "-journal";
    if (::lstat(journal.c_str(), &st) == 0 && S_ISLNK(st.st_mode)) {
        result.problem = GameDatabase::Problem::Unusable;
        result.error = journal.string() + " is a link; it is not followed";
        return result;
    }
    int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOFOLLOW | SQLITE_OPEN_NOMUTEX;
    if (create) flags |= SQLITE_OPEN_CREATE;
    sqlite3* db = nullptr;
    int rc = sqlite3_open_v2(name.c_str(), &db, flags, nullptr);
    if (rc != SQLITE_OK && !create && exists) {
        // A database this user may only read can still be listed.
        sqlite3_close(db);
        db = nullptr;
        rc = sqlite3_open_v2(name.c_str(), &db, SQLITE_OPEN_READONLY | SQLITE_OPEN_NOFOLLOW, nullptr);
    }
    const auto refuse = [&](GameDatabase::Problem problem, const std::string& why) {
        sqlite3_close(db);
        GameDatabase::Opened refused;
        refused.problem = problem;
        refused.error = name + " " + why;
        return refused;
    };
    const auto unusable = [&](const std::string& why) { return refuse(GameDatabase::Problem::Unusable, why); };
    if (rc != SQLITE_OK) {
        return refuse(GameDatabase::Problem::Failed, std::string("cannot be opened (") + sqlite3_errstr(rc) + ")");
    }
    sqlite3_busy_timeout(db, kBusyWaitMs);
    // The rollback journal, deleted at each commit (nothing left beside the
    // database between changes); EXTRA is FULL's syncs and also the
    // directory's after the journal is deleted, without which a power cut
    // just after a commit could bring the journal back and undo the version.
    sqlite3_exec(db, "PRAGMA journal_mode=DELETE; PRAGMA synchronous=EXTRA; PRAGMA foreign_keys=OFF", nullptr,
                 nullptr, nullptr);

    const auto appId = PragmaInt(db, "PRAGMA application_id");
    const auto schema = PragmaInt(db, "PRAGMA user_version");
    const auto tables = PragmaInt(db, "SELECT count(*) FROM sqlite_schema");
    if (!appId || !schema || !tables) {
        // Damage is what the file holds; anything else (a disk error, a
        // journal that cannot be made) is a failure to reach it.
        const int code = sqlite3_errcode(db) & 0xff;
        const std::string why = std::string(" (") + sqlite3_errmsg(db) + ")";
        if (code == SQLITE_NOTADB || code == SQLITE_CORRUPT) return unusable("is damaged or is not a database" + why);
        return refuse(GameDatabase::Problem::Failed, "cannot be read" + why);
    }
    if (*appId == 0 && *schema == 0 && *tables == 0) {
        if (create) {
            const std::string make = "BEGIN IMMEDIATE;" + NewSchema() + "PRAGMA application_id=" +
                                     std::to_string(kApplicationId) + "; PRAGMA user_version=" +
                                     std::to_string(kDatabaseSchema) + "; COMMIT;";
            if (sqlite3_exec(db, make.c_str(), nullptr, nullptr, nullptr) != SQLITE_OK) {
                const std::string why = std::string("could not be made (") + sqlite3_errmsg(db) + ")";
                sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
                return refuse(GameDatabase::Problem::Failed, why);
            }
            // The new file's name must survive a power cut as its contents do.
            SyncDirectoryOf(path.parent_path());
        } else {
            // An empty file: nothing kept yet.
            sqlite3_close(db);
            result.problem = GameDatabase::Problem::Missing;
            return result;
        }
    } else if (*appId != kApplicationId) {
        return unusable("is not this program's database");
    } else if (*schema == 1 && create) {
        // Opened to write, under the directory's lock: brought up to date in
        // one transaction, or left as it was.
        const std::string migrate = "BEGIN IMMEDIATE;" + Schema1To2() + "COMMIT;";
        if (sqlite3_exec(db, migrate.c_str(), nullptr, nullptr, nullptr) != SQLITE_OK) {
            const std::string why = std::string("could not be brought up to schema 2 (") + sqlite3_errmsg(db) + ")";
            sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
            return refuse(GameDatabase::Problem::Failed, why);
        }
    } else if (*schema != 1 && *schema != kDatabaseSchema) {
        return unusable("has schema " + std::to_string(*schema) + ", which this program does not know (it knows " +
                        std::to_string(kDatabaseSchema) + ")");
    }
    *schemaOut = static_cast<int>(PragmaInt(db, "PRAGMA user_version").value_or(kDatabaseSchema));
    *handle = db;
    return result;
}

}  // namespace

GameDatabase::Opened GameDatabase::OpenForReading(const fs::path& dir) {
    sqlite3* db = nullptr;
    int schema = kDatabaseSchema;
    Opened result = OpenFile(dir, false, &db, &schema);
    if (db != nullptr) result.db.emplace(GameDatabase(db, dir, std::nullopt, schema));
    return result;
}

GameDatabase::Opened GameDatabase::OpenForWriting(const fs::path& dir) {
    DirectoryLock::Refusal refusal = DirectoryLock::Refusal::Busy;
    auto lock = DirectoryLock::Acquire(dir.empty() ? fs::path(".") : dir, kDirectoryLockWait, &refusal);
    if (!lock) {
        Opened result;
        result.problem = refusal == DirectoryLock::Refusal::Busy ? Problem::Busy : Problem::Failed;
        result.error = refusal == DirectoryLock::Refusal::Busy
                           ? dir.string() + " is in use by another program"
                           : dir.string() + " cannot be opened";
        return result;
    }
    sqlite3* db = nullptr;
    int schema = kDatabaseSchema;
    Opened result = OpenFile(dir, true, &db, &schema);
    if (db != nullptr) result.db.emplace(GameDatabase(db, dir, std::move(lock), schema));
    return result;
}

GameDatabase::Opened GameDatabase::OpenInMemory(const fs::path& dir) {
    Opened result;
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(":memory:", &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_MEMORY, nullptr) != SQLITE_OK ||
        sqlite3_exec(db, NewSchema().c_str(), nullptr, nullptr, nullptr) != SQLITE_OK) {
        sqlite3_close(db);
        result.problem = Problem::Failed;
        result.error = "no room for the kept versions in memory";
        return result;
    }
    result.db.emplace(GameDatabase(db, dir, std::nullopt, kDatabaseSchema));
    return result;
}

GameDatabase::GameDatabase(GameDatabase&& other) noexcept
    : db_(other.db_),
      dir_(std::move(other.dir_)),
      lock_(std::move(other.lock_)),
      schema_(other.schema_),
      error_(std::move(other.error_)) {
    other.db_ = nullptr;
}

GameDatabase& GameDatabase::operator=(GameDatabase&& other) noexcept {
    if (this != &other) {
        Close();
        db_ = other.db_;
        other.db_ = nullptr;
        dir_ = std::move(other.dir_);
        lock_ = std::move(other.lock_);
        schema_ = other.schema_;
        error_ = std::move(other.error_);
    }
    return *this;
}

GameDatabase::~GameDatabase() { Close(); }

void GameDatabase::Close() {
    if (db_ != nullptr) sqlite3_close(db_);
    db_ = nullptr;
}

fs::path GameDatabase::Path() const { return (dir_.empty() ? fs::path(".") : dir_) / std::string(kDatabaseName); }

bool GameDatabase::Fail(std::string_view what) {
    error_ = Path().string() + ": " + std::string(what) + " (" + sqlite3_errmsg(db_) + ")";
    return false;
}

bool GameDatabase::Exec(const char* sql) {
    return sqlite3_exec(db_, sql, nullptr, nullptr, nullptr) == SQLITE_OK || Fail("cannot be read or written");
}

std::optional<std::vector<StoredVersion>> GameDatabase::Versions(std::string_view game) {
    const std::string sql = "SELECT " + VersionColumns(schema_) + " FROM versions WHERE game=?1 ORDER BY number";
    Statement s(db_, sql.c_str());
    s.Bind(1, game);
    std::vector<StoredVersion> out;
    int rc = SQLITE_ERROR;
    while ((rc = s.Step()) == SQLITE_ROW) out.push_back(ReadVersionRow(s));
    if (rc != SQLITE_DONE) {
        Fail("cannot be read");
        return std::nullopt;
    }
    return out;
}

std::optional<StoredVersion> GameDatabase::Newest(std::string_view game) {
    error_.clear();
    const std::string sql =
        "SELECT " + VersionColumns(schema_) + " FROM versions WHERE game=?1 ORDER BY number DESC LIMIT 1";
    Statement s(db_, sql.c_str());
    s.Bind(1, game);
    const int rc = s.Step();
    if (rc == SQLITE_ROW) return ReadVersionRow(s);
    if (rc != SQLITE_DONE) Fail("cannot be read");
    return std::nullopt;
}

std::optional<StoredBytes> GameDatabase::Bytes(std::string_view game, int number) {
    error_.clear();
    Statement s(db_, "SELECT bytes, sha256, length FROM versions WHERE game=?1 AND number=?2");
    s.Bind(1, game).Bind(2, std::int64_t{number});
    const int rc = s.Step();
    if (rc == SQLITE_ROW) return StoredBytes{s.Blob(0), s.Digest(1), s.Int(2)};
    if (rc != SQLITE_DONE) Fail("cannot be read");
    return std::nullopt;
}

std::optional<int> GameDatabase::AddVersion(std::string_view game, std::int64_t keptAt, std::string_view label,
                                            std::span<const std::uint8_t> bytes, std::optional<int> hexesChanged) {
    Transaction t(db_);
    if (!t.Begun()) {
        Fail("cannot be written");
        return std::nullopt;
    }
    Statement ensure(db_, "INSERT OR IGNORE INTO games(name, next_version) VALUES(?1, 1)");
    Statement next(db_, "SELECT next_version FROM games WHERE name=?1");
    if (!ensure.Bind(1, game).Run() || !next.Bind(1, game).Ok() || next.Step() != SQLITE_ROW) {
        Fail("cannot be written");
        return std::nullopt;
    }
    const std::int64_t number = next.Int(0);
    if (number > 999999999) {
        error_ = Path().string() + ": " + std::string(game) + " has used every version number";
        return std::nullopt;
    }
    const Sha256Digest digest = Sha256(bytes);
    // The version takes the game's turn, stamps and notes as they are now.
    const auto facts = Facts(game);
    const auto turn = Turn(game);
    if (!facts || !turn) return std::nullopt;
    const auto stamps = EncodeStamps(facts->stamps);
    const auto notes = EncodeNotes(facts->notes);
    Statement insert(db_,
                     "INSERT INTO versions(game, number, kept_at, label, length, hexes_changed, sha256, bytes, turn, "
                     "stamps, notes) VALUES(?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11)");
    insert.Bind(1, game).Bind(2, number).Bind(3, keptAt).Bind(4, label).Bind(5, static_cast<std::int64_t>(bytes.size()));
    insert.Bind(6, hexesChanged).Bind(7, std::span<const std::uint8_t>(digest)).Bind(8, bytes);
    insert.Bind(9, std::int64_t{*turn}).Bind(10, std::span<const std::uint8_t>(stamps));
    insert.Bind(11, std::span<const std::uint8_t>(notes));
    Statement advance(db_, "UPDATE games SET next_version=?2 WHERE name=?1");
    if (!insert.Run() || !advance.Bind(1, game).Bind(2, number + 1).Run() || !t.Commit()) {
        Fail("the version could not be written");
        return std::nullopt;
    }
    return static_cast<int>(number);
}

bool GameDatabase::Relabel(std::string_view game, int number, std::string_view label) {
    Statement s(db_, "UPDATE versions SET label=?3 WHERE game=?1 AND number=?2");
    if (!s.Bind(1, game).Bind(2, std::int64_t{number}).Bind(3, label).Run()) return Fail("the label could not be written");
    if (sqlite3_changes(db_) != 1) {
        error_ = std::string(game) + " has no version " + std::to_string(number);
        return false;
    }
    return true;
}

std::optional<std::vector<StoredVersion>> GameDatabase::DropBefore(std::string_view game, int number) {
    Transaction t(db_);
    const std::string sql =
        "SELECT " + VersionColumns(schema_) + " FROM versions WHERE game=?1 AND number<?2 ORDER BY number";
    Statement list(db_, sql.c_str());
    list.Bind(1, game).Bind(2, std::int64_t{number});
    std::vector<StoredVersion> dropped;
    int rc = t.Begun() ? SQLITE_ROW : SQLITE_ERROR;
    while (rc == SQLITE_ROW && (rc = list.Step()) == SQLITE_ROW) dropped.push_back(ReadVersionRow(list));
    Statement drop(db_, "DELETE FROM versions WHERE game=?1 AND number<?2");
    // The lowest version left has no version before it any more.
    Statement first(db_,
                    "UPDATE versions SET hexes_changed=NULL WHERE game=?1 AND number="
                    "(SELECT min(number) FROM versions WHERE game=?1)");
    if (rc != SQLITE_DONE || !drop.Bind(1, game).Bind(2, std::int64_t{number}).Run() || !first.Bind(1, game).Run() ||
        !t.Commit()) {
        Fail("the versions could not be dropped");
        return std::nullopt;
    }
    return dropped;
}

bool GameDatabase::SetAside(std::string_view game, int number, std::string_view reason) {
    Transaction t(db_);
    Statement move(db_,
                   "INSERT INTO set_aside(game, number, kept_at, label, length, sha256, bytes, reason) "
                   "SELECT game, number, kept_at, label, length, sha256, bytes, ?3 FROM versions "
                   "WHERE game=?1 AND number=?2");
    Statement drop(db_, "DELETE FROM versions WHERE game=?1 AND number=?2");
    Statement after(db_,
                    "UPDATE versions SET hexes_changed=NULL WHERE game=?1 AND number="
                    "(SELECT min(number) FROM versions WHERE game=?1 AND number>?2)");
    if (!t.Begun() || !move.Bind(1, game).Bind(2, std::int64_t{number}).Bind(3, reason).Run() ||
        !drop.Bind(1, game).Bind(2, std::int64_t{number}).Run() ||
        !after.Bind(1, game).Bind(2, std::int64_t{number}).Run() || !t.Commit()) {
        return Fail("the version could not be set aside");
    }
    return true;
}

bool GameDatabase::SetHexesChanged(std::string_view game, int number, std::optional<int> hexes) {
    Statement s(db_, "UPDATE versions SET hexes_changed=?3 WHERE game=?1 AND number=?2");
    return s.Bind(1, game).Bind(2, std::int64_t{number}).Bind(3, hexes).Run() || Fail("cannot be written");
}

std::optional<bool> GameDatabase::FolderImported(std::string_view game) {
    Statement s(db_, "SELECT folder_imported FROM games WHERE name=?1");
    s.Bind(1, game);
    const int rc = s.Step();
    if (rc == SQLITE_ROW) return s.Int(0) != 0;
    if (rc == SQLITE_DONE) return false;
    Fail("cannot be read");
    return std::nullopt;
}

bool GameDatabase::ImportFolder(std::string_view game, std::span<const ImportedVersion> versions,
                                std::span<const ImportNote> notes, int highestSeen) {
    Transaction t(db_);
    if (!t.Begun()) return Fail("cannot be written");
    Statement ensure(db_, "INSERT OR IGNORE INTO games(name, next_version) VALUES(?1, 1)");
    if (!ensure.Bind(1, game).Run()) return Fail("cannot be written");
    std::vector<ImportNote> allNotes(notes.begin(), notes.end());
    for (const ImportedVersion& v : versions) {
        const Sha256Digest digest = Sha256(v.bytes);
        Statement insert(db_,
                         "INSERT OR IGNORE INTO versions(game, number, kept_at, label, length, hexes_changed, sha256, "
                         "bytes) VALUES(?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8)");
        insert.Bind(1, game).Bind(2, std::int64_t{v.number}).Bind(3, v.keptAt).Bind(4, v.label);
        insert.Bind(5, static_cast<std::int64_t>(v.bytes.size())).Bind(6, v.hexesChanged);
        insert.Bind(7, std::span<const std::uint8_t>(digest)).Bind(8, std::span<const std::uint8_t>(v.bytes));
        if (!insert.Run()) return Fail("the import could not be written");
        if (sqlite3_changes(db_) == 0) {
            allNotes.push_back({std::string(game), "version " + std::to_string(v.number),
                                "its number is taken in the database; not imported"});
        }
    }
    for (const ImportNote& n : allNotes) {
        Statement note(db_, "INSERT INTO import_notes(game, entry, problem) VALUES(?1, ?2, ?3)");
        if (!note.Bind(1, game).Bind(2, n.entry).Bind(3, n.problem).Run()) return Fail("the import could not be written");
    }
    Statement mark(db_,
                   "UPDATE games SET folder_imported=1, next_version=max(next_version, ?2, "
                   "coalesce((SELECT max(number) FROM versions WHERE game=?1), 0) + 1) WHERE name=?1");
    if (!mark.Bind(1, game).Bind(2, std::int64_t{highestSeen} + 1).Run() || !t.Commit()) {
        return Fail("the import could not be written");
    }
    return true;
}

std::optional<int> GameDatabase::Turn(std::string_view game) {
    error_.clear();
    if (schema_ < 2) return 0;
    Statement s(db_, "SELECT turn FROM games WHERE name=?1");
    s.Bind(1, game);
    const int rc = s.Step();
    if (rc == SQLITE_ROW) return static_cast<int>(s.Int(0));
    if (rc == SQLITE_DONE) return 0;
    Fail("cannot be read");
    return std::nullopt;
}

bool GameDatabase::SetTurn(std::string_view game, int turn) {
    Transaction t(db_);
    Statement ensure(db_, "INSERT OR IGNORE INTO games(name, next_version) VALUES(?1, 1)");
    Statement set(db_, "UPDATE games SET turn=?2 WHERE name=?1");
    if (!t.Begun() || !ensure.Bind(1, game).Run() || !set.Bind(1, game).Bind(2, std::int64_t{turn}).Run() ||
        !t.Commit()) {
        return Fail("the turn could not be written");
    }
    return true;
}

namespace {

bool ReadStampRows(Statement& s, std::vector<FactStamp>& out) {
    int rc = SQLITE_ERROR;
    while ((rc = s.Step()) == SQLITE_ROW) {
        const auto group = s.Int(1);
        if (group < 0 || group >= static_cast<std::int64_t>(kFactGroups.size())) continue;
        out.push_back({static_cast<int>(s.Int(0)), static_cast<FactGroup>(group), static_cast<int>(s.Int(2)), s.Text(3)});
    }
    return rc == SQLITE_DONE;
}

bool ReadNoteRows(Statement& s, std::vector<HexNote>& out) {
    int rc = SQLITE_ERROR;
    while ((rc = s.Step()) == SQLITE_ROW) {
        out.push_back({static_cast<int>(s.Int(0)), s.Text(1), s.Text(2), static_cast<int>(s.Int(3)), s.Int(4) != 0,
                       s.Text(5)});
    }
    return rc == SQLITE_DONE;
}

}  // namespace

std::optional<HexFacts> GameDatabase::Facts(std::string_view game) {
    error_.clear();
    HexFacts facts;
    if (schema_ < 2) return facts;
    Statement stamps(db_, "SELECT hex, fact, turn, source FROM stamps WHERE game=?1 ORDER BY hex, fact");
    Statement notes(db_, "SELECT hex, text, marks, turn, shared, source FROM notes WHERE game=?1 ORDER BY hex");
    stamps.Bind(1, game);
    notes.Bind(1, game);
    if (!ReadStampRows(stamps, facts.stamps) || !ReadNoteRows(notes, facts.notes)) {
        Fail("cannot be read");
        return std::nullopt;
    }
    return facts;
}

namespace {

// Statements that put stamps and notes in, prepared once for many rows.
struct FactWriter {
    explicit FactWriter(sqlite3* db)
        : stamp(db, "INSERT OR REPLACE INTO stamps(game, hex, fact, turn, source) VALUES(?1, ?2, ?3, ?4, ?5)"),
          note(db,
               "INSERT OR REPLACE INTO notes(game, hex, text, marks, turn, shared, source) "
               "VALUES(?1, ?2, ?3, ?4, ?5, ?6, ?7)") {}
    bool Put(std::string_view game, const FactStamp& st) {
        stamp.Reset().Bind(1, game).Bind(2, std::int64_t{st.hex}).Bind(3, static_cast<std::int64_t>(st.group));
        return stamp.Bind(4, std::int64_t{st.turn}).Bind(5, st.source).Run();
    }
    bool Put(std::string_view game, const HexNote& n) {
        note.Reset().Bind(1, game).Bind(2, std::int64_t{n.hex}).Bind(3, n.text).Bind(4, n.marks);
        return note.Bind(5, std::int64_t{n.turn}).Bind(6, std::int64_t{n.shared ? 1 : 0}).Bind(7, n.source).Run();
    }
    Statement stamp;
    Statement note;
};

}  // namespace

bool GameDatabase::ReplaceFacts(std::string_view game, const FactReplacement& change) {
    Transaction t(db_);
    if (!t.Begun()) return Fail("cannot be written");
    const auto failed = [&] { return Fail("the stamps and notes could not be written"); };
    Statement dropStamps(db_, "DELETE FROM stamps WHERE game=?1 AND hex=?2");
    Statement dropNote(db_, "DELETE FROM notes WHERE game=?1 AND hex=?2");
    std::vector<bool> listed(kHexCount + 1, false);
    for (const int hex : change.hexes) {
        if (hex < 1 || hex > kHexCount) continue;
        listed[static_cast<std::size_t>(hex)] = true;
        if (change.stamps && !dropStamps.Reset().Bind(1, game).Bind(2, std::int64_t{hex}).Run()) return failed();
        if (change.notes && !dropNote.Reset().Bind(1, game).Bind(2, std::int64_t{hex}).Run()) return failed();
    }
    const auto isListed = [&](int hex) { return hex >= 1 && hex <= kHexCount && listed[static_cast<std::size_t>(hex)]; };
    FactWriter put(db_);
    if (change.stamps) {
        for (const FactStamp& st : *change.stamps) {
            if (isListed(st.hex) && !put.Put(game, st)) return failed();
        }
    }
    if (change.notes) {
        for (const HexNote& n : *change.notes) {
            if (isListed(n.hex) && !put.Put(game, n)) return failed();
        }
    }
    if (!t.Commit()) return failed();
    return true;
}

std::optional<HexFacts> GameDatabase::VersionFacts(std::string_view game, int number) {
    error_.clear();
    if (schema_ < 2) return HexFacts{};
    Statement s(db_, "SELECT stamps, notes FROM versions WHERE game=?1 AND number=?2");
    s.Bind(1, game).Bind(2, std::int64_t{number});
    const int rc = s.Step();
    if (rc != SQLITE_ROW) {
        if (rc != SQLITE_DONE) Fail("cannot be read");
        return std::nullopt;
    }
    HexFacts facts;
    // A version kept before stamps and notes existed has none.
    if (!s.IsNull(0)) {
        auto stamps = DecodeStamps(s.Blob(0));
        if (!stamps) {
            error_ = Path().string() + ": the stamps of version " + std::to_string(number) + " of " +
                     std::string(game) + " are damaged";
            return std::nullopt;
        }
        facts.stamps = std::move(*stamps);
    }
    if (!s.IsNull(1)) {
        auto notes = DecodeNotes(s.Blob(1));
        if (!notes) {
            error_ = Path().string() + ": the notes of version " + std::to_string(number) + " of " +
                     std::string(game) + " are damaged";
            return std::nullopt;
        }
        facts.notes = std::move(*notes);
    }
    return facts;
}

namespace {

// Replaces every stamp and note of the game, inside the caller's transaction.
bool PutAllFacts(sqlite3* db, std::string_view game, const HexFacts& facts) {
    Statement dropStamps(db, "DELETE FROM stamps WHERE game=?1");
    Statement dropNotes(db, "DELETE FROM notes WHERE game=?1");
    if (!dropStamps.Bind(1, game).Run() || !dropNotes.Bind(1, game).Run()) return false;
    FactWriter put(db);
    for (const FactStamp& st : facts.stamps) {
        if (!put.Put(game, st)) return false;
    }
    for (const HexNote& n : facts.notes) {
        if (!put.Put(game, n)) return false;
    }
    return true;
}

}  // namespace

std::optional<PendingFacts> GameDatabase::Pending(std::string_view game) {
    error_.clear();
    if (schema_ < 2) return std::nullopt;
    Statement s(db_, "SELECT sha256, stamps, notes FROM pending_facts WHERE game=?1");
    s.Bind(1, game);
    const int rc = s.Step();
    if (rc != SQLITE_ROW) {
        if (rc != SQLITE_DONE) Fail("cannot be read");
        return std::nullopt;
    }
    PendingFacts pending;
    pending.sha256 = s.Digest(0);
    auto stamps = DecodeStamps(s.Blob(1));
    auto notes = DecodeNotes(s.Blob(2));
    if (!stamps || !notes) {
        error_ = Path().string() + ": the pending stamps and notes of " + std::string(game) + " are damaged";
        return std::nullopt;
    }
    pending.facts = {std::move(*stamps), std::move(*notes)};
    return pending;
}

bool GameDatabase::SetPending(std::string_view game, const PendingFacts& pending) {
    Transaction t(db_);
    const auto stamps = EncodeStamps(pending.facts.stamps);
    const auto notes = EncodeNotes(pending.facts.notes);
    if (!t.Begun()) return Fail("the pending stamps and notes could not be written");
    Statement insert(db_, "INSERT OR REPLACE INTO pending_facts(game, sha256, stamps, notes) VALUES(?1, ?2, ?3, ?4)");
    insert.Bind(1, game).Bind(2, std::span<const std::uint8_t>(pending.sha256));
    insert.Bind(3, std::span<const std::uint8_t>(stamps)).Bind(4, std::span<const std::uint8_t>(notes));
    if (!insert.Run() || !t.Commit()) return Fail("the pending stamps and notes could not be written");
    return true;
}

bool GameDatabase::EndPending(std::string_view game, bool apply) {
    std::optional<PendingFacts> pending;
    if (apply) {
        pending = Pending(game);
        if (!pending) return error_.empty() || Fail("the pending stamps and notes cannot be read");
    }
    Transaction t(db_);
    if (!t.Begun()) return Fail("the stamps and notes could not be written");
    if (pending && !PutAllFacts(db_, game, pending->facts)) return Fail("the stamps and notes could not be written");
    Statement drop(db_, "DELETE FROM pending_facts WHERE game=?1");
    if (!drop.Bind(1, game).Run()) return Fail("the stamps and notes could not be written");
    if (!t.Commit()) return Fail("the stamps and notes could not be written");
    return true;
}

std::optional<std::vector<std::string>> GameDatabase::Games() {
    Statement s(db_,
                "SELECT name FROM games UNION SELECT game FROM versions UNION SELECT game FROM import_notes ORDER BY 1");
    std::vector<std::string> out;
    int rc = SQLITE_ERROR;
    while ((rc = s.Step()) == SQLITE_ROW) out.push_back(s.Text(0));
    if (rc != SQLITE_DONE) {
        Fail("cannot be read");
        return std::nullopt;
    }
    return out;
}

std::optional<std::vector<ImportNote>> GameDatabase::ImportNotes() {
    Statement s(db_, "SELECT game, entry, problem FROM import_notes ORDER BY rowid");
    std::vector<ImportNote> out;
    int rc = SQLITE_ERROR;
    while ((rc = s.Step()) == SQLITE_ROW) out.push_back({s.Text(0), s.Text(1), s.Text(2)});
    if (rc != SQLITE_DONE) {
        Fail("cannot be read");
        return std::nullopt;
    }
    return out;
}

std::vector<std::string> GameDatabase::IntegrityCheck() {
    Statement s(db_, "PRAGMA integrity_check");
    std::vector<std::string> out;
    int rc = SQLITE_ERROR;
    while ((rc = s.Step()) == SQLITE_ROW) {
        std::string line = s.Text(0);
        if (line != "ok") out.push_back(std::move(line));
    }
    if (rc != SQLITE_DONE) out.push_back(std::string("the check itself failed: ") + sqlite3_errmsg(db_));
    return out;
}

int GameDatabase::SetAsideCount() {
    Statement s(db_, "SELECT count(*) FROM set_aside");
    return s.Step() == SQLITE_ROW ? static_cast<int>(s.Int(0)) : 0;
}

}  // namespace vh
