#include "records/game_history.h"

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <set>
#include <system_error>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "records/directory_lock.h"
#include "records/game_database.h"
#include "records/hex_grid.h"
#include "records/record_file.h"
#include "records/record_layouts.h"

namespace vh {

namespace fs = std::filesystem;

namespace {

// One record per hex. It is also the length assumed for a version whose text has no bytes line.
constexpr std::int64_t kGameFileLength = static_cast<std::int64_t>(kHexCount) * kHexRecordSize;
constexpr std::string_view kDataSuffix = ".dat";
constexpr std::string_view kInfoSuffix = ".txt";
constexpr std::string_view kKeptKey = "kept ";
constexpr std::string_view kLabelKey = "label ";
constexpr std::string_view kBytesKey = "bytes ";
// Bounds on what is read of a version: no game file comes near them, so a
// file beyond them is damaged, not a reason to read gigabytes.
constexpr std::int64_t kLongestInfo = 4096;
constexpr std::int64_t kLongestVersion = 16 * 1024 * 1024;

// "0001", "0042", "10000".
std::string VersionStem(int number) {
    std::string text = std::to_string(number);
    if (text.size() < 4) text.insert(0, 4 - text.size(), '0');
    return text;
}

// The version number of a file name of a version, or nothing for any other
// name (only the canonical spelling counts: 01.dat is foreign).
std::optional<int> VersionNumberOf(std::string_view name, std::string_view& suffix) {
    for (std::string_view s : {kDataSuffix, kInfoSuffix}) {
        if (name.size() <= s.size() || name.substr(name.size() - s.size()) != s) continue;
        const std::string_view digits = name.substr(0, name.size() - s.size());
        // At most nine digits, so the number built below fits an int.
        if (digits.size() < 4 || digits.size() > 9) return std::nullopt;
        int number = 0;
        for (char ch : digits) {
            if (ch < '0' || ch > '9') return std::nullopt;
            number = number * 10 + (ch - '0');
        }
        // Spelling the number again rejects surplus zeros: 00042 reads as 42, whose stem is 0042.
        // Version 0 is refused too.
        if (number < 1 || VersionStem(number) != digits) return std::nullopt;
        // Set only on success, and to one of the constants, so it stays valid after the name is
        // gone.
        suffix = s;
        return number;
    }
    return std::nullopt;
}

struct VersionInfo {
    KeptTime keptAt = 0;
    std::string label;
    std::int64_t length = kGameFileLength;
};

// Gives nothing without a readable kept line or with a bad bytes line. Lines with other keys are
// skipped, and a repeated key takes its last value.
std::optional<VersionInfo> ParseInfo(const std::vector<std::uint8_t>& bytes) {
    const std::string text(bytes.begin(), bytes.end());
    std::optional<VersionInfo> info;
    // Label and length wait here until the end, because a kept line makes a fresh VersionInfo and
    // would wipe them if it came after them.
    std::string label;
    std::int64_t length = kGameFileLength;
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        const std::string_view line(text.data() + start, end - start);
        if (line.rfind(kKeptKey, 0) == 0) {
            const auto t = ParseKeptTime(line.substr(kKeptKey.size()));
            if (!t) return std::nullopt;
            info = VersionInfo{*t, {}};
        } else if (line.rfind(kLabelKey, 0) == 0) {
            label = std::string(line.substr(kLabelKey.size()));
        } else if (line.rfind(kBytesKey, 0) == 0) {
            const std::string digits(line.substr(kBytesKey.size()));
            // Twelve digits at most, so stoll cannot overflow before the bound on the length is
            // applied.
            if (digits.empty() || digits.size() > 12 || digits.find_first_not_of("0123456789") != std::string::npos) {
                return std::nullopt;
            }
            length = std::stoll(digits);
            if (length > kLongestVersion) return std::nullopt;
        }
        start = end + 1;
    }
    if (info) {
        info->label = label;
        info->length = length;
    }
    return info;
}

// A label is one line of text.
std::string OneLine(std::string_view label) {
    // Without this, a line break followed by "kept " or "bytes " inside a label would be read back
    // by ParseInfo as a line of its own.
    std::string text(label);
    std::replace(text.begin(), text.end(), '\n', ' ');
    std::replace(text.begin(), text.end(), '\r', ' ');
    return text;
}

std::string WithThousands(std::int64_t n) {
    const std::string digits = std::to_string(n < 0 ? 0 : n);
    std::string text;
    for (std::size_t i = 0; i < digits.size(); ++i) {
        // A comma goes where a multiple of three digits remains: 1234567 has six left at i = 1 and
        // three at i = 4, giving 1,234,567.
        if (i > 0 && (digits.size() - i) % 3 == 0) text += ',';
        text += digits[i];
    }
    return text;
}


// ---- The import of an old history/NAME folder --------------------------------

// A descriptor closed at the end of its scope.
struct Fd {
    int fd = -1;
    explicit Fd(int f) : fd(f) {}
    ~Fd() {
        if (fd >= 0) ::close(fd);
    }
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
};

enum class EntryRead { Ok, Missing, Link, NotFile, TooLong, Unreadable };

// The regular file `name` of the folder `folderFd`, never through a link, up
// to `maxBytes`.
EntryRead ReadEntry(int folderFd, const std::string& name, std::int64_t maxBytes, std::vector<std::uint8_t>& out,
                    KeptTime& modified) {
    const Fd fd(::openat(folderFd, name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    if (fd.fd < 0) {
        if (errno == ENOENT) return EntryRead::Missing;
        return errno == ELOOP ? EntryRead::Link : EntryRead::Unreadable;
    }
    struct stat st {};
    if (::fstat(fd.fd, &st) != 0) return EntryRead::Unreadable;
    if (!S_ISREG(st.st_mode)) return EntryRead::NotFile;
    if (st.st_size > maxBytes) return EntryRead::TooLong;
    modified = static_cast<KeptTime>(st.st_mtime);
    out.assign(static_cast<std::size_t>(st.st_size), 0);
    std::size_t got = 0;
    while (got < out.size()) {
        const ssize_t n = ::pread(fd.fd, out.data() + got, out.size() - got, static_cast<off_t>(got));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        got += static_cast<std::size_t>(n);
    }
    out.resize(got);
    return EntryRead::Ok;
}

std::string ReadProblem(EntryRead r) {
    switch (r) {
        case EntryRead::Ok: return {};
        case EntryRead::Missing: return "is missing";
        case EntryRead::Link: return "is a link, which is not followed";
        case EntryRead::NotFile: return "is not a file";
        case EntryRead::TooLong: return "is longer than any version";
        case EntryRead::Unreadable: return "cannot be read";
    }
    return {};
}

struct FolderScan {
    std::vector<ImportedVersion> versions;
    std::vector<ImportNote> notes;
    int highest = 0;
};

// Where the old folder of `game` is: "history" in any case of its letters.
std::optional<fs::path> OldFolder(const fs::path& dir, const std::string& game) {
    const auto top = FindEntry(dir, kHistoryFolderName);
    if (!top) return std::nullopt;
    return *top / game;
}

// True when DIR/history/NAME is a folder, both reached without a link.
bool OldFolderIsThere(const fs::path& dir, const std::string& game) {
    const auto folder = OldFolder(dir, game);
    if (!folder) return false;
    std::error_code ec;
    return fs::symlink_status(folder->parent_path(), ec).type() == fs::file_type::directory &&
           fs::symlink_status(*folder, ec).type() == fs::file_type::directory;
}

// Reads the folder through descriptors opened without following links, so
// that a link planted anywhere in it is reported, never followed.
std::optional<FolderScan> ScanOldFolder(const fs::path& dir, const std::string& game, std::string& error) {
    const auto folder = OldFolder(dir, game);
    if (!folder) return FolderScan{};
    const std::string shown = std::string(kHistoryFolderName) + "/" + game;
    const Fd top(::open((dir.empty() ? fs::path(".") : dir).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    const Fd history(top.fd < 0 ? -1
                                : ::openat(top.fd, folder->parent_path().filename().c_str(),
                                           O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    const Fd own(history.fd < 0 ? -1 : ::openat(history.fd, game.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    if (own.fd < 0) {
        error = shown + " cannot be read";
        return std::nullopt;
    }
    DIR* listing = ::fdopendir(::dup(own.fd));
    if (listing == nullptr) {
        error = shown + " cannot be read";
        return std::nullopt;
    }
    FolderScan scan;
    const auto note = [&](const std::string& entry, const std::string& problem) {
        scan.notes.push_back({game, shown + "/" + entry, problem});
    };
    std::set<int> numbers;
    std::vector<std::string> foreign;
    while (const dirent* e = ::readdir(listing)) {
        const std::string name = e->d_name;
        if (name == "." || name == "..") continue;
        std::string_view suffix;
        if (const auto number = VersionNumberOf(name, suffix)) {
            numbers.insert(*number);
        } else {
            foreign.push_back(name);
        }
    }
    ::closedir(listing);
    std::sort(foreign.begin(), foreign.end());
    for (const std::string& name : foreign) note(name, "is no part of any version");

    const ImportedVersion* previous = nullptr;
    for (int number : numbers) {
        scan.highest = std::max(scan.highest, number);
        const std::string stem = VersionStem(number);
        const std::string dataName = stem + std::string(kDataSuffix), infoName = stem + std::string(kInfoSuffix);
        std::vector<std::uint8_t> data, infoBytes;
        KeptTime dataTime = 0, infoTime = 0;
        const EntryRead dataRead = ReadEntry(own.fd, dataName, kLongestVersion, data, dataTime);
        const EntryRead infoRead = ReadEntry(own.fd, infoName, kLongestInfo, infoBytes, infoTime);
        if (dataRead != EntryRead::Ok) {
            note(dataName, ReadProblem(dataRead) + "; version " + std::to_string(number) + " is not imported");
            if (infoRead == EntryRead::Link || infoRead == EntryRead::NotFile) note(infoName, ReadProblem(infoRead));
            continue;
        }
        ImportedVersion v;
        v.number = number;
        if (infoRead == EntryRead::Missing && static_cast<std::int64_t>(data.size()) == kGameFileLength) {
            // Cut off before its .txt was written: the bytes are whole, the
            // time is the file's.
            v.keptAt = dataTime;
            note(infoName, "is missing; version " + std::to_string(number) + " is imported with the time of " +
                               dataName);
        } else {
            const auto info = infoRead == EntryRead::Ok ? ParseInfo(infoBytes) : std::nullopt;
            if (!info) {
                note(infoName, (infoRead == EntryRead::Ok ? std::string("holds no time it was kept")
                                                          : ReadProblem(infoRead)) +
                                   "; version " + std::to_string(number) + " is not imported");
                continue;
            }
            if (static_cast<std::int64_t>(data.size()) != info->length) {
                note(dataName, "has " + WithThousands(static_cast<std::int64_t>(data.size())) + " bytes where " +
                                   infoName + " says " + WithThousands(info->length) + "; version " +
                                   std::to_string(number) + " is not imported");
                continue;
            }
            v.keptAt = info->keptAt;
            v.label = OneLine(info->label);
        }
        v.bytes = std::move(data);
        if (previous != nullptr) v.hexesChanged = HexesDiffering(previous->bytes, v.bytes);
        scan.versions.push_back(std::move(v));
        previous = &scan.versions.back();
    }
    return scan;
}

std::string NoteText(const ImportNote& n) { return n.entry + " " + n.problem; }

// Imports the old folder of `game` into `db` unless that was done; its notes
// go to `notices`.
bool ImportIfWaiting(GameDatabase& db, const fs::path& dir, const std::string& game,
                     std::vector<std::string>* notices, std::string& error) {
    if (!OldFolderIsThere(dir, game)) return true;
    const auto imported = db.FolderImported(game);
    if (!imported) {
        error = db.Error();
        return false;
    }
    if (*imported) return true;
    auto scan = ScanOldFolder(dir, game, error);
    if (!scan) return false;
    if (!db.ImportFolder(game, scan->versions, scan->notes, scan->highest)) {
        error = db.Error();
        return false;
    }
    if (notices != nullptr) {
        for (const ImportNote& n : scan->notes) notices->push_back(NoteText(n));
    }
    return true;
}

// The database to read `game`'s history from, its old folder imported first.
// No database (and no folder) is an empty history: `db` is then empty and
// `error` too.
struct ReadHandle {
    std::optional<GameDatabase> db;
    std::string error;
};
ReadHandle OpenHistoryToRead(const fs::path& dir, const std::string& game, std::vector<std::string>* notices) {
    ReadHandle h;
    auto read = GameDatabase::OpenForReading(dir);
    if (read.problem == GameDatabase::Problem::Unusable || read.problem == GameDatabase::Problem::Failed) {
        h.error = read.error;
        return h;
    }
    bool waiting = false;
    if (OldFolderIsThere(dir, game)) {
        const auto imported = read.db ? read.db->FolderImported(game) : std::optional<bool>(false);
        waiting = !imported || !*imported;
    }
    if (!waiting) {
        h.db = std::move(read.db);
        return h;
    }
    read.db.reset();
    auto write = GameDatabase::OpenForWriting(dir);
    if (!write.db && write.problem == GameDatabase::Problem::Failed) {
        // A directory where no database can be made (a read-only one): the
        // old folder is read as it is, into memory, and imported later.
        if (notices != nullptr) notices->push_back("history/" + game + " is read as it is, not imported: " + write.error);
        write = GameDatabase::OpenInMemory(dir);
    }
    if (!write.db) {
        h.error = write.error;
        return h;
    }
    if (!ImportIfWaiting(*write.db, dir, game, notices, h.error)) return h;
    h.db = std::move(write.db);
    return h;
}

// The database to write `game`'s history in, under the directory's lock, its
// old folder imported first.
GameDatabase::Opened OpenHistoryToWrite(const fs::path& dir, const std::string& game) {
    auto opened = GameDatabase::OpenForWriting(dir);
    if (opened.db) {
        std::string error;
        if (!ImportIfWaiting(*opened.db, dir, game, nullptr, error)) {
            opened.db.reset();
            opened.problem = GameDatabase::Problem::Failed;
            opened.error = error;
        }
    }
    return opened;
}

KeptVersion Listed(const StoredVersion& s) {
    KeptVersion v;
    v.number = s.number;
    v.keptAt = s.keptAt;
    v.label = s.label;
    v.hexesChanged = s.hexesChanged;
    v.turn = s.turn;
    return v;
}

// The damage of stored bytes, or empty when they are whole.
std::string DamageOf(const StoredBytes& b) {
    if (static_cast<std::int64_t>(b.bytes.size()) != b.length) {
        return "it holds " + WithThousands(static_cast<std::int64_t>(b.bytes.size())) + " bytes where " +
               WithThousands(b.length) + " were kept";
    }
    if (Sha256(b.bytes) != b.sha256) return "its bytes do not match their checksum";
    return {};
}

GameHistory::KeepResult KeepIn(GameDatabase& db, const std::string& game, std::span<const std::uint8_t> content,
                               KeptTime keptAt, std::string_view label) {
    GameHistory::KeepResult result;
    const auto newest = db.Newest(game);
    if (!newest && !db.Error().empty()) {
        result.error = db.Error();
        return result;
    }
    std::optional<int> hexes;
    if (newest) {
        const auto bytes = db.Bytes(game, newest->number);
        if (bytes && DamageOf(*bytes).empty()) {
            // A version equal in bytes but not in stamps and notes (a hex
            // marked seen since) is kept again.
            const auto kept = db.VersionFacts(game, newest->number);
            const auto now = db.Facts(game);
            if (std::equal(bytes->bytes.begin(), bytes->bytes.end(), content.begin(), content.end()) && kept && now &&
                *kept == *now) {
                result.outcome = GameHistory::KeepOutcome::AlreadyKept;
                result.number = newest->number;
                return result;
            }
            hexes = HexesDiffering(bytes->bytes, content);
        }
    }
    const auto number = db.AddVersion(game, keptAt, OneLine(label), content, hexes);
    if (!number) {
        result.error = db.Error();
        return result;
    }
    result.outcome = GameHistory::KeepOutcome::Kept;
    result.number = *number;
    return result;
}

GameHistory::KeepOutcome RefusalOutcome(GameDatabase::Problem p) {
    return p == GameDatabase::Problem::Busy       ? GameHistory::KeepOutcome::Busy
           : p == GameDatabase::Problem::Unusable ? GameHistory::KeepOutcome::Unavailable
                                                  : GameHistory::KeepOutcome::Failed;
}

}  // namespace

KeptTime CurrentKeptTime() { return static_cast<KeptTime>(std::time(nullptr)); }

std::string KeptTimeText(KeptTime t) {
    const std::time_t time = static_cast<std::time_t>(t);
    std::tm tm{};
    if (gmtime_r(&time, &tm) == nullptr) return "?";
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%SZ", &tm);
    return text;
}

// Accepts only the form that KeptTimeText writes: 20 characters, in UTC, ending in Z.
std::optional<KeptTime> ParseKeptTime(std::string_view text) {
    if (text.size() != 20) return std::nullopt;
    std::tm tm{};
    int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
    char end = 0;
    const std::string copy(text);
    // The seventh conversion takes the closing character, so a count of 7 shows that all six
    // numbers were read and something follows them.
    if (std::sscanf(copy.c_str(), "%4d-%2d-%2dT%2d:%2d:%2d%c", &year, &month, &day, &hour, &minute, &second, &end) != 7 ||
        end != 'Z') {
        return std::nullopt;
    }
    tm.tm_year = year - 1900;
    tm.tm_mon = month - 1;
    tm.tm_mday = day;
    tm.tm_hour = hour;
    tm.tm_min = minute;
    tm.tm_sec = second;
    const std::time_t t = timegm(&tm);
    // A field out of range (month 13, 25 o'clock) does not come back the same.
    if (KeptTimeText(static_cast<KeptTime>(t)) != copy) return std::nullopt;
    return static_cast<KeptTime>(t);
}

// List leaves the versions in ascending order, so walking backwards meets the highest number
// first; damaged ones are passed over. The pointer is into this listing and lasts no longer than
// it.
const KeptVersion* HistoryListing::Newest() const {
    for (auto it = versions.rbegin(); it != versions.rend(); ++it)
        if (it->Whole()) return &*it;
    return nullptr;
}

const KeptVersion* HistoryListing::Find(int number) const {
    const auto it = std::lower_bound(versions.begin(), versions.end(), number,
                                     [](const KeptVersion& v, int n) { return v.number < n; });
    return it != versions.end() && it->number == number ? &*it : nullptr;
}

GameHistory::GameHistory(fs::path dir, std::string gameName) : dir_(std::move(dir)), gameName_(std::move(gameName)) {}

fs::path GameHistory::Folder() const { return ResolveName(dir_, kHistoryFolderName) / gameName_; }

HistoryListing GameHistory::List() const {
    HistoryListing listing;
    ReadHandle h = OpenHistoryToRead(dir_, gameName_, &listing.notices);
    if (!h.error.empty()) {
        listing.trouble = h.error;
        return listing;
    }
    if (!h.db) return listing;
    const auto versions = h.db->Versions(gameName_);
    if (!versions) {
        listing.trouble = h.db->Error();
        return listing;
    }
    listing.versions.reserve(versions->size());
    for (const StoredVersion& s : *versions) listing.versions.push_back(Listed(s));
    return listing;
}

std::optional<std::vector<std::uint8_t>> GameHistory::Read(int number, std::string& error) const {
    ReadHandle h = OpenHistoryToRead(dir_, gameName_, nullptr);
    if (!h.error.empty()) {
        error = h.error;
        return std::nullopt;
    }
    auto bytes = h.db ? h.db->Bytes(gameName_, number) : std::nullopt;
    if (!bytes) {
        error = h.db && !h.db->Error().empty() ? h.db->Error() : gameName_ + " has no version " + std::to_string(number);
        return std::nullopt;
    }
    if (const std::string damage = DamageOf(*bytes); !damage.empty()) {
        error = "version " + std::to_string(number) + " of " + gameName_ + " is damaged: " + damage;
        return std::nullopt;
    }
    return std::move(bytes->bytes);
}

GameHistory::KeepResult GameHistory::Keep(std::span<const std::uint8_t> content, KeptTime keptAt,
                                          std::string_view label) const {
    auto opened = OpenHistoryToWrite(dir_, gameName_);
    if (!opened.db) return {RefusalOutcome(opened.problem), 0, opened.error};
    return KeepIn(*opened.db, gameName_, content, keptAt, label);
}

GameHistory::KeepResult GameHistory::KeepGameFile(KeptTime keptAt, std::string_view label) const {
    if (!RegularFileExists(dir_, gameName_)) return {KeepOutcome::Failed, 0, "no such game file"};
    // The lock first, so that the bytes kept are the bytes no one changes
    // before the keep is done.
    auto opened = OpenHistoryToWrite(dir_, gameName_);
    if (!opened.db) return {RefusalOutcome(opened.problem), 0, opened.error};
    const auto bytes = ReadFileStart(dir_, gameName_, static_cast<std::size_t>(kGameFileLength));
    if (!bytes) return {KeepOutcome::Failed, 0, gameName_ + " cannot be read"};
    return KeepIn(*opened.db, gameName_, *bytes, keptAt, label);
}

bool GameHistory::Relabel(int number, std::string_view label, std::string& error) const {
    if (!Read(number, error)) return false;
    auto opened = OpenHistoryToWrite(dir_, gameName_);
    if (!opened.db) {
        error = opened.error;
        return false;
    }
    if (!opened.db->Relabel(gameName_, number, OneLine(label))) {
        error = opened.db->Error();
        return false;
    }
    return true;
}

std::optional<std::vector<KeptVersion>> GameHistory::DropBefore(int number, std::string& error) const {
    const HistoryListing listing = List();
    if (!listing.trouble.empty()) {
        error = listing.trouble;
        return std::nullopt;
    }
    std::vector<KeptVersion> dropped;
    if (listing.versions.empty() || listing.versions.front().number >= number) return dropped;
    auto opened = OpenHistoryToWrite(dir_, gameName_);
    if (!opened.db) {
        error = opened.error;
        return std::nullopt;
    }
    const auto gone = opened.db->DropBefore(gameName_, number);
    if (!gone) {
        error = opened.db->Error();
        return std::nullopt;
    }
    for (const StoredVersion& s : *gone) dropped.push_back(Listed(s));
    return dropped;
}

bool GameHistory::WriteBack(int number, std::string& error) const {
    DirectoryLock::Refusal refusal = DirectoryLock::Refusal::Busy;
    const auto lock = DirectoryLock::Acquire(dir_.empty() ? fs::path(".") : dir_, kDirectoryLockWait, &refusal);
    if (!lock) {
        error = refusal == DirectoryLock::Refusal::Busy ? dir_.string() + " is in use by another program"
                                                        : dir_.string() + " cannot be opened";
        return false;
    }
    const auto bytes = Read(number, error);
    if (!bytes) return false;
    if (!WriteFileAtomically(dir_, gameName_, *bytes)) {
        error = gameName_ + " could not be written";
        return false;
    }
    // The stamps and notes come back with the records they belong to.
    auto opened = OpenHistoryToWrite(dir_, gameName_);
    if (!opened.db || !opened.db->RestoreFacts(gameName_, number)) {
        error = gameName_ + " was restored, but not its stamps and notes: " +
                (opened.db ? opened.db->Error() : opened.error);
        return false;
    }
    return true;
}

HistoryCheck CheckGameDirectory(const fs::path& dir, bool repair) {
    HistoryCheck check;
    const fs::path home = dir.empty() ? fs::path(".") : dir;
    std::optional<DirectoryLock> lock;
    if (repair) {
        DirectoryLock::Refusal refusal = DirectoryLock::Refusal::Busy;
        lock = DirectoryLock::Acquire(home, kDirectoryLockWait, &refusal);
        if (!lock) {
            check.trouble = refusal == DirectoryLock::Refusal::Busy ? home.string() + " is in use by another program"
                                                                    : home.string() + " cannot be opened";
            return check;
        }
    }
    auto opened = GameDatabase::OpenForReading(home);
    if (opened.problem == GameDatabase::Problem::Unusable || opened.problem == GameDatabase::Problem::Failed) {
        check.problems.push_back(opened.error);
        ++check.unmended;
    }
    if (opened.db) {
        GameDatabase& db = *opened.db;
        for (const std::string& line : db.IntegrityCheck()) {
            check.problems.push_back(db.Path().string() + ": " + line);
            ++check.unmended;
        }
        const auto games = db.Games();
        if (!games) {
            check.problems.push_back(db.Error());
            ++check.unmended;
        }
        for (const std::string& game : games ? *games : std::vector<std::string>{}) {
            const auto versions = db.Versions(game);
            if (!versions) {
                check.problems.push_back(db.Error());
                ++check.unmended;
                continue;
            }
            for (const StoredVersion& v : *versions) {
                const auto bytes = db.Bytes(game, v.number);
                const std::string damage = bytes ? DamageOf(*bytes) : "its bytes cannot be read";
                if (damage.empty()) continue;
                check.problems.push_back("version " + std::to_string(v.number) + " of " + game + " is damaged: " +
                                         damage);
                if (repair && db.SetAside(game, v.number, damage)) {
                    check.repairs.push_back("set version " + std::to_string(v.number) + " of " + game +
                                            " aside in " + db.Path().filename().string());
                } else {
                    ++check.unmended;
                    if (repair) check.problems.push_back(db.Error());
                }
            }
        }
    }
    // Every game file of the directory, with versions or not: NNNN.NNN.
    std::vector<std::string> gameFiles;
    std::error_code ec;
    for (fs::directory_iterator it(home, ec), end; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        const bool gameName = name.size() == 8 && name[4] == '.' &&
                              std::all_of(name.begin(), name.end(), [](char c) { return c == '.' || (c >= '0' && c <= '9'); });
        if (gameName && RegularFileExists(home, name)) gameFiles.push_back(name);
    }
    std::sort(gameFiles.begin(), gameFiles.end());
    for (const std::string& game : gameFiles) {
        const std::int64_t length = FileLength(home, game);
        if (length != kGameFileLength) {
            check.problems.push_back(game + " has " + WithThousands(length) + " bytes where a game file has " +
                                     WithThousands(kGameFileLength));
            ++check.unmended;
        }
    }
    std::vector<fs::path> folders = {home};
    if (const auto top = FindEntry(home, kHistoryFolderName);
        top && fs::symlink_status(*top, ec).type() == fs::file_type::directory) {
        for (fs::directory_iterator it(*top, ec), end; !ec && it != end; it.increment(ec)) {
            if (fs::symlink_status(it->path(), ec).type() == fs::file_type::directory) folders.push_back(it->path());
        }
    }
    for (const fs::path& folder : folders) {
        for (const fs::path& leftover : LeftoverTemporaryFiles(folder)) {
            check.problems.push_back(leftover.string() + " is a temporary file left by a program that ended");
            if (repair && ::unlink(leftover.c_str()) == 0) {
                check.repairs.push_back("removed " + leftover.string());
            } else {
                ++check.unmended;
            }
        }
    }
    if (repair && !check.repairs.empty()) {
        const Fd fd(::open(home.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
        if (fd.fd >= 0) ::fsync(fd.fd);
    }
    return check;
}

// Compares record by record, up to kHexCount; bytes beyond that are ignored.
int HexesDiffering(std::span<const std::uint8_t> a, std::span<const std::uint8_t> b) {
    int count = 0;
    for (std::size_t k = 0; k < static_cast<std::size_t>(kHexCount); ++k) {
        const std::size_t at = k * kHexRecordSize;
        const bool inA = a.size() >= at + kHexRecordSize, inB = b.size() >= at + kHexRecordSize;
        // A record cut short counts as absent. A hex present on one side only differs, and one
        // absent from both does not, so a full file against an empty one gives kHexCount.
        if (!inA || !inB) {
            if (inA || inB) ++count;
            continue;
        }
        if (!std::equal(a.begin() + static_cast<std::ptrdiff_t>(at), a.begin() + static_cast<std::ptrdiff_t>(at + kHexRecordSize),
                        b.begin() + static_cast<std::ptrdiff_t>(at))) {
            ++count;
        }
    }
    return count;
}

}  // namespace vh
