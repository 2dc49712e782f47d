// Kept versions of game files, in the folder "history" of the game directory.
//
// On disk, for a game file NAME (say 2950.012) in directory DIR:
//
//   DIR/history/NAME/            one folder per game file, named as the file
//   DIR/history/NAME/0001.dat    version 1: the game file's bytes exactly as
//                                they were (72,072 bytes for a whole game)
//   DIR/history/NAME/0001.txt    what is known about version 1, text lines:
//                                  kept 2026-12-24T03:14:08Z
//                                  label turn 14
//                                "kept" is the time it was kept (UTC, ISO 8601);
//                                the "label" line is there only when the
//                                version has one (any text up to the line's
//                                end); a line "bytes N" only when the game
//                                file was not 72,072 bytes long (a damaged
//                                game is kept as it was)
//
// Versions are numbered from 1 upwards; the number is the file name, in
// decimal, at least four digits with leading zeros (10000.dat follows
// 9999.dat). Numbers are never reused: dropping old versions leaves gaps
// below, and the next version gets one more than the highest number there
// is. A version is whole when both its files are there, its .dat file is a
// regular file of 72,072 bytes and its .txt file has a valid "kept" line; a
// version is always written .dat first, then .txt, each through the atomic
// whole-file writer, so a version without .txt was never finished. Anything
// else in the folder is foreign and is left alone.
//
// Nothing here ever changes a game file except RestoreVersion, and nothing
// here ever treats "history" as a game: a game is a regular file whose name
// is the game's.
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
    // Empty for a whole version; otherwise what is wrong with it, and it
    // cannot be read, restored or compared.
    std::string damage;
    bool Whole() const { return damage.empty(); }
};

struct HistoryListing {
    // Every version found, whole or damaged, in number order.
    std::vector<KeptVersion> versions;
    // Entries of the folder that are no part of any version, by name.
    std::vector<std::string> foreign;
    // Set when the folder exists but could not be read; versions is then empty.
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
    // DIR/history/NAME (the existing "history" entry of the directory in any case).
    std::filesystem::path Folder() const;

    // Every version; no folder yet is an empty listing, not trouble.
    HistoryListing List() const;

    // The bytes of a whole version, or nothing with the reason in `error`.
    std::optional<std::vector<std::uint8_t>> Read(int number, std::string& error) const;

    enum class KeepOutcome {
        Kept,          // a new version was written; `number` is it
        AlreadyKept,   // equal to the newest whole version, `number`; nothing written
        Failed,        // nothing kept; `error` says why
    };
    struct KeepResult {
        KeepOutcome outcome = KeepOutcome::Failed;
        int number = 0;
        std::string error;
    };
    // Keeps `content` as a new version with that time and label, unless it
    // equals the newest whole version. The folders are made as needed.
    KeepResult Keep(std::span<const std::uint8_t> content, KeptTime keptAt, std::string_view label = {}) const;
    // Keeps the game file as it is now. Failed when it cannot be read; a
    // missing game file is Failed too, with `error` "no such game file".
    KeepResult KeepGameFile(KeptTime keptAt, std::string_view label = {}) const;

    // Gives version `number` the label (replacing any it had).
    bool Relabel(int number, std::string_view label, std::string& error) const;

    // Removes every version numbered below `number` (whole or damaged), both
    // files of each. Returns how many versions went; nothing with `error`
    // when a removal failed (those removed before it stay removed).
    std::optional<int> DropBefore(int number, std::string& error) const;

    // Writes version `number` as the game file, through the atomic writer.
    bool WriteBack(int number, std::string& error) const;

private:
    std::filesystem::path dir_;
    std::string gameName_;
};

// How many of the 1,716 hex records differ between two game files' bytes. A
// record missing from the shorter one counts as differing.
int HexesDiffering(std::span<const std::uint8_t> a, std::span<const std::uint8_t> b);

}  // namespace vh
