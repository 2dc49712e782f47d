// Fixed-length record files in a directory. Names are matched without regard
// to case, as the data files were named on a system that ignored it: "Map.Dat"
// reaches map.dat or MAP.DAT, and an exact-case match wins.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace vh {

// The entry of `dir` whose name equals `name` ignoring the case of A-Z: the
// exact-case entry when it exists, else the first match in sorted order.
std::optional<std::filesystem::path> FindEntry(const std::filesystem::path& dir, std::string_view name);

// FindEntry, or dir / name when nothing matches (the path a new file gets).
std::filesystem::path ResolveName(const std::filesystem::path& dir, std::string_view name);

// True when a regular file of that name (any case) exists; a directory or
// other entry of that name does not count.
bool RegularFileExists(const std::filesystem::path& dir, std::string_view name);

// Length in bytes of the regular file of that name; 0 when missing or not a
// regular file. Never creates anything.
std::int64_t FileLength(const std::filesystem::path& dir, std::string_view name);

// Deletes the regular file of that name. False when there was none or the
// deletion failed.
bool RemoveFile(const std::filesystem::path& dir, std::string_view name);

// The whole regular file, or nothing when it is missing or unreadable.
std::optional<std::vector<std::uint8_t>> ReadWholeFile(const std::filesystem::path& dir, std::string_view name);
// The first `maxBytes` bytes of the regular file (all of a shorter one) in
// one read, or nothing when it is missing or unreadable.
std::optional<std::vector<std::uint8_t>> ReadFileStart(const std::filesystem::path& dir, std::string_view name,
                                                       std::size_t maxBytes);

class RecordFile {
public:
    enum class Access { ReadOnly, ReadWrite, CreateReadWrite };

    // Opens the regular file of that name. ReadOnly and ReadWrite fail when it
    // is missing (a probe never creates a file); CreateReadWrite creates it.
    static std::optional<RecordFile> Open(const std::filesystem::path& dir, std::string_view name,
                                          std::size_t recordSize, Access access);

    RecordFile(RecordFile&& other) noexcept;
    RecordFile& operator=(RecordFile&& other) noexcept;
    RecordFile(const RecordFile&) = delete;
    RecordFile& operator=(const RecordFile&) = delete;
    ~RecordFile();

    // Record k (1-based). Bytes past the end of a short file read as 0.
    // False only on a read error or k < 1.
    bool Read(int k, std::span<std::uint8_t> out) const;
    // Writes record k in place, extending the file as needed.
    bool Write(int k, std::span<const std::uint8_t> in);

    std::int64_t Length() const;
    std::size_t RecordSize() const { return recordSize_; }
    bool Flush();

private:
    RecordFile(int fd, std::size_t recordSize) : fd_(fd), recordSize_(recordSize) {}
    int fd_ = -1;
    std::size_t recordSize_ = 0;
};

// A file that is written completely under a temporary name in the same
// directory and renamed into place by Commit, so that no reader ever sees it
// half-written. Destroyed without Commit, it leaves nothing behind.
class AtomicFileWriter {
public:
    static std::optional<AtomicFileWriter> Begin(const std::filesystem::path& dir, std::string_view name,
                                                 std::size_t recordSize);
    AtomicFileWriter(AtomicFileWriter&& other) noexcept;
    AtomicFileWriter& operator=(AtomicFileWriter&&) = delete;
    AtomicFileWriter(const AtomicFileWriter&) = delete;
    ~AtomicFileWriter();

    bool Write(int k, std::span<const std::uint8_t> in);
    // Flushes to disk and renames over the target (the existing entry of that
    // name in any case, else dir / name). False when anything failed; the
    // temporary file is then removed.
    bool Commit();

private:
    AtomicFileWriter(int fd, std::filesystem::path tempPath, std::filesystem::path target, std::size_t recordSize)
        : fd_(fd), tempPath_(std::move(tempPath)), target_(std::move(target)), recordSize_(recordSize) {}
    void Abandon();
    int fd_ = -1;
    std::filesystem::path tempPath_;
    std::filesystem::path target_;
    std::size_t recordSize_ = 0;
    bool failed_ = false;
};

// Writes `bytes` as the whole file through AtomicFileWriter.
bool WriteFileAtomically(const std::filesystem::path& dir, std::string_view name, std::span<const std::uint8_t> bytes);

}  // namespace vh
