// Fixed-length record files in a directory. Names are matched without regard
// to case, as the data files were named on a system that ignored it: "Map.Dat"
// reaches map.dat or MAP.DAT, and an exact-case match wins.
#pragma once

#include <signal.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "records/directory_lock.h"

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

// True when a regular file of that name exists and is read-only: its owner
// may not write it, or this process may not. Such a file is the player's to
// keep; a writer that replaces files whole would otherwise get round it.
bool IsWriteProtected(const std::filesystem::path& dir, std::string_view name);

// Deletes the regular file of that name under the directory's write lock, and
// flushes the directory so that the removal is on disk when this returns.
// False when there was none, the lock could not be had or the deletion failed.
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
    // Flushes what was written to disk (its data, and the length when it grew).
    bool Sync();

    std::int64_t Length() const;
    std::size_t RecordSize() const { return recordSize_; }

private:
    RecordFile(int fd, std::size_t recordSize, std::filesystem::path path)
        : fd_(fd), recordSize_(recordSize), path_(std::move(path)) {}
    int fd_ = -1;
    std::size_t recordSize_ = 0;
    std::filesystem::path path_;
};

// Whether a whole-file write may take the place of a file already there.
enum class Replace {
    Existing,  // an existing file of that name (or the file a link of that name points to) is replaced
    Never,     // the name must be free, and still free when the file takes it
};

enum class WriteOutcome {
    Written,
    NameTaken,    // Replace::Never and an entry of that name (any case) exists or appeared
    NotWritable,  // the existing file may not be written by this user, or is not a regular file
    Failed,       // anything else: no room, an I/O error, a directory that cannot be written,
                  // another program holding the directory's write lock
};

// A file that is written completely under a temporary name in the same
// directory as its target and renamed into place by Commit, so that no reader
// ever sees it half-written. The temporary name cannot be guessed and is
// created exclusively, so nothing planted under it is ever followed; it holds
// the writing process's id, so that RemoveLeftoverTemporaryFiles can tell
// the files of ended processes. A target that is a symbolic link is followed
// and the file it names replaced, the link staying as it is. A replaced file
// keeps its mode (and owner, where allowed); a new one gets the mode the umask
// allows. The directory's write lock (DirectoryLock) is held from Begin until
// Commit or the end of the writer: Begin fails when another program holds it
// for all of the wait. Destroyed without Commit, the writer leaves nothing
// behind.
class AtomicFileWriter {
public:
    static std::optional<AtomicFileWriter> Begin(const std::filesystem::path& dir, std::string_view name,
                                                 std::size_t recordSize, Replace replace = Replace::Existing,
                                                 WriteOutcome* refusal = nullptr);
    AtomicFileWriter(AtomicFileWriter&& other) noexcept;
    AtomicFileWriter& operator=(AtomicFileWriter&&) = delete;
    AtomicFileWriter(const AtomicFileWriter&) = delete;
    ~AtomicFileWriter();

    bool Write(int k, std::span<const std::uint8_t> in);
    // Flushes to disk, renames into place and flushes the directory. False
    // when anything failed; the temporary file is then removed and the target
    // is as it was.
    bool Commit();
    // Written after a successful Commit, else why not.
    WriteOutcome Outcome() const { return outcome_; }
    const std::filesystem::path& Target() const { return target_; }

private:
    AtomicFileWriter(int fd, std::filesystem::path tempPath, std::filesystem::path target, std::size_t recordSize,
                     Replace replace)
        : fd_(fd), tempPath_(std::move(tempPath)), target_(std::move(target)), recordSize_(recordSize),
          replace_(replace) {}
    void Abandon();
    bool RenameIntoPlace();
    std::optional<DirectoryLock> lock_;
    int fd_ = -1;
    std::filesystem::path tempPath_;
    std::filesystem::path target_;
    std::size_t recordSize_ = 0;
    Replace replace_ = Replace::Existing;
    bool failed_ = false;
    WriteOutcome outcome_ = WriteOutcome::Failed;
};

// Writes `bytes` as the whole file through AtomicFileWriter, with the
// signals that end a program held back meanwhile.
bool WriteFileAtomically(const std::filesystem::path& dir, std::string_view name, std::span<const std::uint8_t> bytes);
WriteOutcome WriteFileAtomically(const std::filesystem::path& dir, std::string_view name,
                                 std::span<const std::uint8_t> bytes, Replace replace);

// One record of a change to a record file.
struct RecordWrite {
    int k = 0;  // 1-based
    std::vector<std::uint8_t> bytes;
};

// Writes a change of one or more records of an existing file so that it
// happens completely or not at all, under the directory's write lock. Records
// whose bytes are already there are left out; a change of one record is
// written in place, as RecordFile::Write does (so it works in a directory
// that cannot be written), and flushed to disk; a change of several records
// rewrites the whole file through AtomicFileWriter, the rest of its bytes as
// they were. False, with nothing changed, on any failure.
bool WriteRecords(const std::filesystem::path& dir, std::string_view name, std::size_t recordSize,
                  std::span<const RecordWrite> writes);

// Removes the temporary files that AtomicFileWriter left in `dir` for any
// target when the process that wrote them has ended (killed, or the machine
// stopped). Files of running processes and everything else stay. Returns how
// many were removed.
int RemoveLeftoverTemporaryFiles(const std::filesystem::path& dir);
// The files RemoveLeftoverTemporaryFiles would remove, sorted.
std::vector<std::filesystem::path> LeftoverTemporaryFiles(const std::filesystem::path& dir);

// Holds back the signals that end a program (interrupt, terminate, hang-up,
// quit) for the life of the object, so that a write in progress completes or
// is abandoned cleanly first; they take effect afterwards.
class EndSignalsHeld {
public:
    EndSignalsHeld();
    ~EndSignalsHeld();
    EndSignalsHeld(const EndSignalsHeld&) = delete;
    EndSignalsHeld& operator=(const EndSignalsHeld&) = delete;

private:
    sigset_t previous_{};
};

}  // namespace vh
