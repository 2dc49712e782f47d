/*
 * Keeps numbered copies of one game file, each as a data file and a small text file with its time,
 * label and length. List is the base of the rest: it pairs the files by number, marks damage and
 * sorts, and the reading, keeping, relabelling and dropping act on its result. Keep writes the
 * data before the text and DropBefore removes the text before the data, so an interruption between
 * the two leaves a data file alone, which List reports as unfinished. No listing is held between
 * calls; each one looks at the disk again.
 */
#include "records/game_history.h"

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <map>
#include <system_error>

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

// Leaves out an empty label and the usual length. ParseInfo assumes the same defaults, so the text
// reads back with the same values.
std::string InfoText(const VersionInfo& info) {
    std::string text = std::string(kKeptKey) + KeptTimeText(info.keptAt) + "\n";
    if (!info.label.empty()) text += std::string(kLabelKey) + info.label + "\n";
    if (info.length != kGameFileLength) text += std::string(kBytesKey) + std::to_string(info.length) + "\n";
    return text;
}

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

// Makes `path` a folder unless it is one; false when something else is in the way.
bool MakeFolder(const fs::path& path, std::string& error) {
    std::error_code ec;
    if (fs::is_directory(path, ec)) return true;
    // symlink_status does not follow links, so a link that leads nowhere also counts as being in
    // the way.
    if (fs::exists(fs::symlink_status(path, ec))) {
        error = path.string() + " is in the way and is not a folder";
        return false;
    }
    // Makes one level only, so the parent must exist; Keep therefore makes the outer folder first.
    if (!fs::create_directory(path, ec) || ec) {
        error = path.string() + " could not be made";
        return false;
    }
    return true;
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
    for (const auto& v : versions)
        if (v.number == number) return &v;
    return nullptr;
}

GameHistory::GameHistory(fs::path dir, std::string gameName) : dir_(std::move(dir)), gameName_(std::move(gameName)) {}

fs::path GameHistory::Folder() const { return ResolveName(dir_, kHistoryFolderName) / gameName_; }

// Three results are possible: nothing kept, which is an empty listing without trouble; a folder
// that cannot be used, which sets trouble; or the versions found. A damaged version stays in the
// list with its reason, so that its number remains taken.
HistoryListing GameHistory::List() const {
    HistoryListing listing;
    const fs::path folder = Folder();
    std::error_code ec;
    const fs::file_status top = fs::status(folder.parent_path(), ec);
    // No history folder yet is the normal state before the first Keep, not an error.
    if (top.type() == fs::file_type::not_found) return listing;
    if (!fs::is_directory(top)) {
        listing.trouble = folder.parent_path().string() + " is not a folder";
        return listing;
    }
    const fs::file_status own = fs::status(folder, ec);
    if (own.type() == fs::file_type::not_found) return listing;
    if (!fs::is_directory(own)) {
        listing.trouble = folder.string() + " is not a folder";
        return listing;
    }

    struct Parts {
        bool data = false, info = false;
    };
    // The map's ascending keys give the listing its order, on which Newest, the next number in
    // Keep and the early stop in DropBefore depend.
    std::map<int, Parts> parts;
    fs::directory_iterator it(folder, ec);
    if (ec) {
        listing.trouble = folder.string() + " cannot be read";
        return listing;
    }
    for (fs::directory_iterator end; it != end; it.increment(ec)) {
        if (ec) {
            return {{}, {}, folder.string() + " cannot be read"};
        }
        const std::string name = it->path().filename().string();
        std::string_view suffix;
        const auto number = VersionNumberOf(name, suffix);
        if (!number) {
            listing.foreign.push_back(name);
            continue;
        }
        (suffix == kDataSuffix ? parts[*number].data : parts[*number].info) = true;
    }
    // A directory is walked in no particular order; sorting makes the listing repeatable.
    std::sort(listing.foreign.begin(), listing.foreign.end());

    for (const auto& [number, p] : parts) {
        KeptVersion v;
        v.number = number;
        const std::string stem = VersionStem(number);
        // Replaced by the length in the text when that can be read.
        std::int64_t expected = kGameFileLength;
        if (p.info) {
            const std::string infoName = stem + std::string(kInfoSuffix);
            // The length is checked before reading, so an oversized text is never loaded and
            // counts as unreadable.
            const auto bytes = FileLength(folder, infoName) <= kLongestInfo ? ReadWholeFile(folder, infoName)
                                                                            : std::nullopt;
            const auto info = bytes ? ParseInfo(*bytes) : std::nullopt;
            if (info) {
                v.keptAt = info->keptAt;
                v.label = info->label;
                expected = info->length;
            } else {
                v.damage = stem + ".txt holds no time it was kept";
            }
        } else {
            v.damage = "unfinished: " + stem + ".txt is missing";
        }
        // Missing or irregular data replaces any complaint about the text. The lengths are
        // compared only when there is no damage so far, since without a readable text the expected
        // length means nothing.
        if (!p.data) {
            v.damage = stem + ".dat is missing";
        } else if (!RegularFileExists(folder, stem + std::string(kDataSuffix))) {
            v.damage = stem + ".dat is not a file";
        } else if (const std::int64_t length = FileLength(folder, stem + std::string(kDataSuffix));
                   v.damage.empty() && length != expected) {
            v.damage = stem + ".dat has " + WithThousands(length) + " bytes where " + stem + ".txt says " +
                       WithThousands(expected);
        }
        listing.versions.push_back(std::move(v));
    }
    return listing;
}

// Lists the folder first, so a version marked as damaged is refused with its reason and its bytes
// are not returned.
std::optional<std::vector<std::uint8_t>> GameHistory::Read(int number, std::string& error) const {
    const HistoryListing listing = List();
    if (!listing.trouble.empty()) {
        error = listing.trouble;
        return std::nullopt;
    }
    const KeptVersion* v = listing.Find(number);
    if (v == nullptr) {
        error = gameName_ + " has no version " + std::to_string(number);
        return std::nullopt;
    }
    if (!v->Whole()) {
        error = "version " + std::to_string(number) + " of " + gameName_ + " is damaged: " + v->damage;
        return std::nullopt;
    }
    auto bytes = ReadWholeFile(Folder(), VersionStem(number) + std::string(kDataSuffix));
    if (!bytes) {
        error = "version " + std::to_string(number) + " of " + gameName_ + " cannot be read";
        return std::nullopt;
    }
    return bytes;
}

// Adds a version unless the content equals the newest whole one. In that case the number of that
// version is returned, and the given time and label are not recorded.
GameHistory::KeepResult GameHistory::Keep(std::span<const std::uint8_t> content, KeptTime keptAt,
                                          std::string_view label) const {
    KeepResult result;
    const HistoryListing listing = List();
    if (!listing.trouble.empty()) {
        result.error = listing.trouble;
        return result;
    }
    if (const KeptVersion* newest = listing.Newest()) {
        std::string ignored;
        const auto bytes = Read(newest->number, ignored);
        // Both ranges have an end, so contents of different length compare unequal. If the newest
        // version cannot be read, the content is kept as a new one.
        if (bytes && std::equal(bytes->begin(), bytes->end(), content.begin(), content.end())) {
            result.outcome = KeepOutcome::AlreadyKept;
            result.number = newest->number;
            return result;
        }
    }
    const fs::path folder = Folder();
    if (!MakeFolder(folder.parent_path(), result.error) || !MakeFolder(folder, result.error)) return result;

    // Counts on from the highest number listed, damaged or not, so existing files are not
    // overwritten: after 1, 2 and 5 comes 6. Gaps are not filled.
    const int number = listing.versions.empty() ? 1 : listing.versions.back().number + 1;
    const std::string stem = VersionStem(number);
    const std::string info = InfoText({keptAt, OneLine(label), static_cast<std::int64_t>(content.size())});
    // The data goes first, because the text is what makes a version complete. In the other order,
    // an interruption would leave a text that describes data which is not there.
    if (!WriteFileAtomically(folder, stem + std::string(kDataSuffix), content)) {
        result.error = (folder / (stem + std::string(kDataSuffix))).string() + " could not be written";
        return result;
    }
    if (!WriteFileAtomically(folder, stem + std::string(kInfoSuffix),
                             std::span(reinterpret_cast<const std::uint8_t*>(info.data()), info.size()))) {
        // Takes the data back, so that a failed Keep does not leave an unfinished version behind.
        RemoveFile(folder, stem + std::string(kDataSuffix));
        result.error = (folder / (stem + std::string(kInfoSuffix))).string() + " could not be written";
        return result;
    }
    result.outcome = KeepOutcome::Kept;
    result.number = number;
    return result;
}

// Reads the current game file from the game folder and hands its bytes to Keep; a file that is
// absent or unreadable fails before the history is touched.
GameHistory::KeepResult GameHistory::KeepGameFile(KeptTime keptAt, std::string_view label) const {
    if (!RegularFileExists(dir_, gameName_)) return {KeepOutcome::Failed, 0, "no such game file"};
    const auto bytes = ReadWholeFile(dir_, gameName_);
    if (!bytes) return {KeepOutcome::Failed, 0, gameName_ + " cannot be read"};
    return Keep(*bytes, keptAt, label);
}

// Rewrites only the text file, with the old time and the new label; the data stays as it is. An
// empty label removes the label line. Damaged versions are refused.
bool GameHistory::Relabel(int number, std::string_view label, std::string& error) const {
    const HistoryListing listing = List();
    const KeptVersion* v = listing.Find(number);
    if (v == nullptr || !v->Whole()) {
        error = listing.trouble.empty() ? gameName_ + " has no whole version " + std::to_string(number) : listing.trouble;
        return false;
    }
    std::string ignored;
    // The length must go into the new text again: for data of an unusual length, a text without
    // its bytes line would make List report damage.
    const auto bytes = Read(number, ignored);
    const std::string info =
        InfoText({v->keptAt, OneLine(label), bytes ? static_cast<std::int64_t>(bytes->size()) : kGameFileLength});
    if (!WriteFileAtomically(Folder(), VersionStem(number) + std::string(kInfoSuffix),
                             std::span(reinterpret_cast<const std::uint8_t*>(info.data()), info.size()))) {
        error = "the label of version " + std::to_string(number) + " could not be written";
        return false;
    }
    return true;
}

// Removes every listed version below the number, damaged ones included, and returns how many. On a
// failure it stops at once, and the versions already removed stay removed.
std::optional<int> GameHistory::DropBefore(int number, std::string& error) const {
    const HistoryListing listing = List();
    if (!listing.trouble.empty()) {
        error = listing.trouble;
        return std::nullopt;
    }
    const fs::path folder = Folder();
    int dropped = 0;
    for (const auto& v : listing.versions) {
        // The versions ascend, so none after this one can be below the number.
        if (v.number >= number) break;
        const std::string stem = VersionStem(v.number);
        // The text goes first: if the data then remains, the version shows as unfinished instead
        // of whole, and a later call still finds it by its number.
        for (std::string_view suffix : {kInfoSuffix, kDataSuffix}) {
            std::error_code ec;
            const fs::path path = folder / (stem + std::string(suffix));
            // symlink_status looks at the entry itself, so a dangling link is removed too, while a
            // part that is already absent is no failure.
            if (fs::exists(fs::symlink_status(path, ec)) && !fs::remove(path, ec)) {
                error = path.string() + " could not be removed";
                return std::nullopt;
            }
        }
        ++dropped;
    }
    return dropped;
}

// Replaces the game file with a kept version. What the game file held is not kept here, so a
// caller who wants it must call KeepGameFile first.
bool GameHistory::WriteBack(int number, std::string& error) const {
    const auto bytes = Read(number, error);
    if (!bytes) return false;
    if (!WriteFileAtomically(dir_, gameName_, *bytes)) {
        error = gameName_ + " could not be written";
        return false;
    }
    return true;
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
