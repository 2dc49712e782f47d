#include "records/record_file.h"

#include <fcntl.h>
#include <stdio.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstring>
#include <string>
#include <system_error>

#include "records/ascii_case.h"
#include "records/file_steps.h"

namespace vh {

namespace fs = std::filesystem;

namespace {

// Uses stat, which follows links, so a link to a regular file counts and a dangling link does not.
bool IsRegularFile(const fs::path& p) {
    struct stat st{};
    return ::stat(p.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// A name with a directory part would escape the directory; data file names never have one.
bool IsPlainName(std::string_view name) {
    // A zero byte would end the path early in the system calls, which take C strings, and another
    // file than the one named would be opened.
    return !name.empty() && name != "." && name != ".." && name.find('/') == std::string_view::npos &&
           name.find('\0') == std::string_view::npos;
}

// A write that makes no progress (0 bytes) ends as a failure instead of
// being retried for ever.
bool WriteAll(int fd, std::span<const std::uint8_t> in, off_t offset, const fs::path& file) {
    // A Fail verdict ends the write here, before any byte has reached the file.
    if (AskFileStep(FileStep::Write, file) == StepVerdict::Fail) return false;
    std::size_t done = 0;
    while (done < in.size()) {
        const ssize_t n = ::pwrite(fd, in.data() + done, in.size() - done, offset + static_cast<off_t>(done));
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        if (n == 0) return false;
        // pwrite may take fewer bytes than asked, so the next pass goes on from the first byte not
        // yet written.
        done += static_cast<std::size_t>(n);
    }
    return true;
}

// Reaching the end of the file is success with `got` smaller than `out`; false means a read error.
// The bytes of `out` past `got` are not touched, so the caller must have set them.
bool ReadAll(int fd, std::span<std::uint8_t> out, off_t offset, std::size_t& got) {
    got = 0;
    while (got < out.size()) {
        const ssize_t n = ::pread(fd, out.data() + got, out.size() - got, offset + static_cast<off_t>(got));
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        if (n == 0) break;
        got += static_cast<std::size_t>(n);
    }
    return true;
}

// The temporary files are "." + target name + "." + process id + "." + eight
// random letters and digits + ".part".
constexpr std::string_view kTempSuffix = ".part";
constexpr std::size_t kTempRandomLength = 8;
constexpr char kTempAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";

std::string TempName(std::string_view target) {
    std::uint8_t random[kTempRandomLength] = {};
    std::size_t got = 0;
    while (got < sizeof random) {
        const ssize_t n = ::getrandom(random + got, sizeof random - got, 0);
        if (n <= 0) {
            if (n < 0 && errno == EINTR) continue;
            // Without random bytes the rest stay zero and turn into the letter A. The name is
            // still well formed, and the exclusive open in Begin is what guards against a clash.
            break;
        }
        got += static_cast<std::size_t>(n);
    }
    std::string name = "." + std::string(target) + "." + std::to_string(::getpid()) + ".";
    // The first is a letter, so that the random part never reads as a number.
    name += kTempAlphabet[random[0] % 52];
    // The - 1 leaves out the terminating zero of the alphabet, so the divisor is 62: a byte of 200
    // gives index 14, the letter O.
    for (std::size_t i = 1; i < kTempRandomLength; ++i) name += kTempAlphabet[random[i] % (sizeof kTempAlphabet - 1)];
    name += kTempSuffix;
    return name;
}

bool IsAlnum(char c) { return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// The process id in a temporary file's name, or 0 when the name is not one.
long TempNameOwner(std::string_view name) {
    // Takes the name apart from the right, because the target name may itself contain dots. For
    // ".2950.012.4321.Kx81mQz0.part" it cuts ".part", then the eight random characters and their
    // dot, and reads 4321 after the last dot left.
    if (name.size() < 2 || name.front() != '.' || !name.ends_with(kTempSuffix)) return 0;
    name.remove_suffix(kTempSuffix.size());
    if (name.size() < kTempRandomLength + 1) return 0;
    const std::string_view random = name.substr(name.size() - kTempRandomLength);
    if (IsDigit(random.front()) || !std::all_of(random.begin(), random.end(), IsAlnum)) return 0;
    name.remove_suffix(kTempRandomLength);
    if (!name.ends_with('.')) return 0;
    name.remove_suffix(1);
    const auto dot = name.rfind('.');
    if (dot == std::string_view::npos || dot < 2) return 0;  // "." + at least one character of the target
    const std::string_view pid = name.substr(dot + 1);
    // Nine digits at most fit in a long of 32 bits, so stol cannot throw on overflow.
    if (pid.empty() || pid.size() > 9 || !std::all_of(pid.begin(), pid.end(), IsDigit)) return 0;
    return std::stol(std::string(pid));
}

// The write lock of `dir` for one change. False only when another program
// held it for all of the wait; a directory that cannot be opened to be locked
// is written as before, without one.
bool LockForWrite(const fs::path& dir, std::optional<DirectoryLock>& lock) {
    DirectoryLock::Refusal why = DirectoryLock::Refusal::Busy;
    lock = DirectoryLock::Acquire(dir, kDirectoryLockWait, &why);
    return lock.has_value() || why != DirectoryLock::Refusal::Busy;
}

// Signal 0 sends nothing and only checks that the process exists. Only ESRCH proves it gone; EPERM
// means that it runs under another user, and its file must stay.
bool ProcessEnded(long pid) { return pid > 0 && ::kill(static_cast<pid_t>(pid), 0) != 0 && errno == ESRCH; }

// A bare file name has an empty parent path, which cannot be opened as a directory, hence ".".
fs::path DirOf(const fs::path& file) { return file.has_parent_path() ? file.parent_path() : fs::path("."); }

void SyncDirectory(const fs::path& dir) {
    if (AskFileStep(FileStep::Sync, dir) == StepVerdict::Fail) return;
    const int dirFd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dirFd >= 0) {
        ::fsync(dirFd);
        ::close(dirFd);
    }
}

// Where a write of `name` in `dir` ends up: the existing entry of that name
// in any case, followed through symbolic links to the file they name.
struct Target {
    fs::path path;
    bool exists = false;
    // Filled by lstat in ResolveTarget; Begin reads owner and mode from it only when `exists` is
    // true.
    struct stat st{};
};

std::optional<Target> ResolveTarget(const fs::path& dir, std::string_view name, Replace replace,
                                    WriteOutcome& refusal) {
    const auto found = FindEntry(dir, name);
    Target t;
    t.path = found ? *found : dir / std::string(name);
    // When nothing may be replaced no link is followed: any entry of that name, even a dangling
    // link, makes the name taken.
    if (replace == Replace::Never) {
        if (found) {
            refusal = WriteOutcome::NameTaken;
            return std::nullopt;
        }
        return t;
    }
    // Each pass looks at one path with lstat and, if that is a link, moves on to the path it
    // names. On leaving the loop `st` describes the final file and not a link.
    for (int hops = 0;; ++hops) {
        if (hops > 40) {
            refusal = WriteOutcome::Failed;  // a loop of links
            return std::nullopt;
        }
        if (::lstat(t.path.c_str(), &t.st) != 0) {
            if (errno != ENOENT) {
                refusal = WriteOutcome::Failed;
                return std::nullopt;
            }
            return t;  // a new file, or the missing file a dangling link names
        }
        if (!S_ISLNK(t.st.st_mode)) break;
        std::string link(PATH_MAX, '\0');
        const ssize_t n = ::readlink(t.path.c_str(), link.data(), link.size());
        // readlink cuts a long link text without saying so, so a completely filled buffer counts
        // as a failure. It adds no terminating zero either, hence the resize to n.
        if (n <= 0 || static_cast<std::size_t>(n) >= link.size()) {
            refusal = WriteOutcome::Failed;
            return std::nullopt;
        }
        link.resize(static_cast<std::size_t>(n));
        const fs::path next(link);
        // A relative link counts from the folder the link is in: games/a.012 pointing to old/a.012
        // leads to games/old/a.012.
        t.path = next.is_absolute() ? next : DirOf(t.path) / next;
    }
    t.exists = true;
    if (!S_ISREG(t.st.st_mode)) {
        refusal = WriteOutcome::NotWritable;
        return std::nullopt;
    }
    // The permission that counts is the one an ordinary write would meet:
    // mode bits, access lists, a read-only mount.
    const int probe = ::open(t.path.c_str(), O_WRONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (probe < 0) {
        // ENOENT here means that the file vanished after the lstat, which says nothing about
        // permissions.
        refusal = errno == ENOENT ? WriteOutcome::Failed : WriteOutcome::NotWritable;
        return std::nullopt;
    }
    ::close(probe);
    return t;
}

}  // namespace

std::optional<fs::path> FindEntry(const fs::path& dir, std::string_view name) {
    if (!IsPlainName(name)) return std::nullopt;
    std::error_code ec;
    const fs::path exact = dir / std::string(name);
    if (fs::symlink_status(exact, ec).type() != fs::file_type::not_found && !ec) return exact;
    std::vector<std::string> matches;
    for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
        const std::string entry = it->path().filename().string();
        if (EqualIgnoringAsciiCase(entry, name)) matches.push_back(entry);
    }
    if (matches.empty()) return std::nullopt;
    std::sort(matches.begin(), matches.end());
    return dir / matches.front();
}

fs::path ResolveName(const fs::path& dir, std::string_view name) {
    if (auto found = FindEntry(dir, name)) return *found;
    return dir / std::string(name);
}

bool RegularFileExists(const fs::path& dir, std::string_view name) {
    auto found = FindEntry(dir, name);
    return found && IsRegularFile(*found);
}

// Gives 0 for a missing or non-regular file as well as for an empty one, so the result cannot tell
// these apart.
std::int64_t FileLength(const fs::path& dir, std::string_view name) {
    auto found = FindEntry(dir, name);
    if (!found) return 0;
    struct stat st{};
    if (::stat(found->c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return 0;
    return static_cast<std::int64_t>(st.st_size);
}

// A missing file is not write-protected. Links are followed, so the answer concerns the file they
// name.
bool IsWriteProtected(const fs::path& dir, std::string_view name) {
    auto found = FindEntry(dir, name);
    struct stat st{};
    if (!found || ::stat(found->c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return false;
    // The owner's bit decides for the superuser too, whom access() lets write.
    return (st.st_mode & S_IWUSR) == 0 || ::faccessat(AT_FDCWD, found->c_str(), W_OK, AT_EACCESS) != 0;
}

bool RemoveFile(const fs::path& dir, std::string_view name) {
    std::optional<DirectoryLock> lock;
    if (!LockForWrite(dir, lock)) return false;
    auto found = FindEntry(dir, name);
    if (!found || !IsRegularFile(*found)) return false;
    if (::unlink(found->c_str()) != 0) return false;
    SyncDirectory(DirOf(*found));
    return true;
}

std::optional<std::vector<std::uint8_t>> ReadWholeFile(const fs::path& dir, std::string_view name) {
    return ReadFileStart(dir, name, SIZE_MAX);
}

std::optional<std::vector<std::uint8_t>> ReadFileStart(const fs::path& dir, std::string_view name,
                                                       std::size_t maxBytes) {
    // With a record size of 1, record k is byte k, so reading from record 1 means reading from the
    // start of the file.
    auto file = RecordFile::Open(dir, name, 1, RecordFile::Access::ReadOnly);
    if (!file) return std::nullopt;
    const std::int64_t length = file->Length();
    if (length < 0) return std::nullopt;
    std::vector<std::uint8_t> bytes(std::min(static_cast<std::size_t>(length), maxBytes));
    if (!bytes.empty() && !file->Read(1, std::span<std::uint8_t>(bytes))) return std::nullopt;
    return bytes;
}

// RecordFile

std::optional<RecordFile> RecordFile::Open(const fs::path& dir, std::string_view name, std::size_t recordSize,
                                           Access access) {
    // A record size of 0 would put every record at offset 0.
    if (recordSize == 0 || !IsPlainName(name)) return std::nullopt;
    int flags = O_CLOEXEC;
    fs::path path = dir / std::string(name);
    // A regular file under the exact name is the entry FindEntry finds, and
    // one stat tells so; any other case takes the search.
    struct stat st{};
    if (::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode)) {
        flags |= access == Access::ReadOnly ? O_RDONLY : O_RDWR;
        const int fd = ::open(path.c_str(), flags, 0666);
        if (fd < 0) return std::nullopt;
        return RecordFile(fd, recordSize, path);
    }
    const auto found = FindEntry(dir, name);
    if (found) {
        // The name is taken by something that cannot hold records, such as a directory or a
        // dangling link. Creation is not tried, whatever the access.
        if (!IsRegularFile(*found)) return std::nullopt;
        path = *found;
        flags |= access == Access::ReadOnly ? O_RDONLY : O_RDWR;
    } else {
        // Only CreateReadWrite makes a file; the other modes fail when there is none. The 0666 in
        // the open below matters only in this case.
        if (access != Access::CreateReadWrite) return std::nullopt;
        path = dir / std::string(name);
        flags |= O_RDWR | O_CREAT;
    }
    const int fd = ::open(path.c_str(), flags, 0666);
    if (fd < 0) return std::nullopt;
    return RecordFile(fd, recordSize, path);
}

RecordFile::RecordFile(RecordFile&& other) noexcept
    : fd_(other.fd_), recordSize_(other.recordSize_), path_(std::move(other.path_)) {
    // The descriptor has one owner; -1 keeps the moved-from object's destructor from closing it.
    other.fd_ = -1;
}

RecordFile& RecordFile::operator=(RecordFile&& other) noexcept {
    // Without this check a self-assignment would close the descriptor and then keep its number.
    if (this != &other) {
        if (fd_ >= 0) ::close(fd_);
        fd_ = other.fd_;
        recordSize_ = other.recordSize_;
        path_ = std::move(other.path_);
        other.fd_ = -1;
    }
    return *this;
}

RecordFile::~RecordFile() {
    if (fd_ >= 0) ::close(fd_);
}

// Reads as many bytes as `out` holds, starting at record k: with records of 42 bytes, k = 3 starts
// at byte 84. A record wholly past the end succeeds and reads as zeros.
bool RecordFile::Read(int k, std::span<std::uint8_t> out) const {
    if (k < 1 || fd_ < 0) return false;
    std::fill(out.begin(), out.end(), 0);
    std::size_t got = 0;  // past the end the rest stays zero
    return ReadAll(fd_, out, static_cast<off_t>(k - 1) * static_cast<off_t>(recordSize_), got);
}

// The length of `in` is not compared with the record size, so a longer span runs on into the
// following records. Writing past the end makes the file longer.
bool RecordFile::Write(int k, std::span<const std::uint8_t> in) {
    if (k < 1 || fd_ < 0) return false;
    return WriteAll(fd_, in, static_cast<off_t>(k - 1) * static_cast<off_t>(recordSize_), path_);
}

bool RecordFile::Sync() {
    return fd_ >= 0 && AskFileStep(FileStep::Sync, path_) == StepVerdict::Proceed && ::fdatasync(fd_) == 0;
}

std::int64_t RecordFile::Length() const {
    struct stat st{};
    if (fd_ < 0 || ::fstat(fd_, &st) != 0) return -1;
    return static_cast<std::int64_t>(st.st_size);
}


// AtomicFileWriter

std::optional<AtomicFileWriter> AtomicFileWriter::Begin(const fs::path& dir, std::string_view name,
                                                        std::size_t recordSize, Replace replace,
                                                        WriteOutcome* refusal) {
    WriteOutcome why = WriteOutcome::Failed;
    const auto refuse = [&]() -> std::optional<AtomicFileWriter> {
        if (refusal) *refusal = why;
        return std::nullopt;
    };
    if (recordSize == 0 || !IsPlainName(name)) return refuse();
    std::optional<DirectoryLock> lock;
    if (!LockForWrite(dir, lock)) return refuse();
    auto target = ResolveTarget(dir, name, replace, why);
    if (!target) return refuse();
    const fs::path home = DirOf(target->path);
    const std::string targetName = target->path.filename().string();
    // A new file gets 0666 less the umask, as any new file does.
    int fd = -1;
    fs::path temp;
    for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
        temp = home / TempName(targetName);
        fd = ::open(temp.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
        if (fd < 0 && errno != EEXIST) break;
    }
    if (fd < 0) return refuse();
    if (target->exists) {
        // Owner first: a change of owner may clear mode bits.
        if (::fchown(fd, target->st.st_uid, target->st.st_gid) != 0) {
            // Only the superuser may give a file away; the writer's own file is fine.
        }
        ::fchmod(fd, target->st.st_mode & 0777);
    }
    AtomicFileWriter writer(fd, std::move(temp), std::move(target->path), recordSize, replace);
    writer.lock_ = std::move(lock);
    return writer;
}

AtomicFileWriter::AtomicFileWriter(AtomicFileWriter&& other) noexcept
    : lock_(std::move(other.lock_)),
      fd_(other.fd_),
      tempPath_(std::move(other.tempPath_)),
      target_(std::move(other.target_)),
      recordSize_(other.recordSize_),
      replace_(other.replace_),
      failed_(other.failed_),
      outcome_(other.outcome_) {
    other.fd_ = -1;
    other.tempPath_.clear();
}

AtomicFileWriter::~AtomicFileWriter() { Abandon(); }

void AtomicFileWriter::Abandon() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
    if (!tempPath_.empty()) ::unlink(tempPath_.c_str());
    tempPath_.clear();
    lock_.reset();
}

bool AtomicFileWriter::Write(int k, std::span<const std::uint8_t> in) {
    if (fd_ < 0 || k < 1) return false;
    // A failure sticks: later calls return false even when their own bytes were written, and
    // Commit then refuses to rename an incomplete file.
    if (!WriteAll(fd_, in, static_cast<off_t>(k - 1) * static_cast<off_t>(recordSize_), tempPath_)) failed_ = true;
    return !failed_;
}

bool AtomicFileWriter::RenameIntoPlace() {
    if (AskFileStep(FileStep::Rename, target_) == StepVerdict::Fail) return false;
    // rename swaps the name in a single step, so the target name never stands for a half-written
    // file.
    if (replace_ == Replace::Existing) return ::rename(tempPath_.c_str(), target_.c_str()) == 0;
    // The name must still be free, in any case of its letters.
    if (FindEntry(DirOf(target_), target_.filename().string())) {
        outcome_ = WriteOutcome::NameTaken;
        return false;
    }
    // The search above covers other spellings; RENAME_NOREPLACE also catches a file that appears
    // under the exact name after that search.
    if (::renameat2(AT_FDCWD, tempPath_.c_str(), AT_FDCWD, target_.c_str(), RENAME_NOREPLACE) == 0) return true;
    if (errno == EEXIST) {
        outcome_ = WriteOutcome::NameTaken;
        return false;
    }
    if (errno != EINVAL && errno != ENOSYS) return false;
    // A file system without the no-replace rename: a new link fails just the
    // same when the name is taken.
    if (::link(tempPath_.c_str(), target_.c_str()) != 0) {
        if (errno == EEXIST) outcome_ = WriteOutcome::NameTaken;
        return false;
    }
    ::unlink(tempPath_.c_str());
    return true;
}

bool AtomicFileWriter::Commit() {
    if (fd_ < 0) return false;
    outcome_ = WriteOutcome::Failed;
    bool ok = !failed_ && AskFileStep(FileStep::Sync, tempPath_) == StepVerdict::Proceed && ::fsync(fd_) == 0;
    ok = (::close(fd_) == 0) && ok;
    fd_ = -1;
    if (ok && RenameIntoPlace()) {
        tempPath_.clear();
        outcome_ = WriteOutcome::Written;
        // Make the rename itself durable.
        SyncDirectory(DirOf(target_));
        lock_.reset();
        return true;
    }
    Abandon();
    return false;
}

WriteOutcome WriteFileAtomically(const fs::path& dir, std::string_view name, std::span<const std::uint8_t> bytes,
                                 Replace replace) {
    // Declared before `writer` and so destroyed after it: a held signal is delivered only once the
    // temporary file has been renamed or removed.
    const EndSignalsHeld held;
    WriteOutcome refusal = WriteOutcome::Failed;
    auto writer = AtomicFileWriter::Begin(dir, name, 1, replace, &refusal);
    if (!writer) return refusal;
    // In blocks, so that a fault or a kill can meet the file part-written.
    constexpr std::size_t kBlock = 64 * 1024;
    for (std::size_t at = 0; at < bytes.size(); at += kBlock) {
        if (!writer->Write(static_cast<int>(at) + 1, bytes.subspan(at, std::min(kBlock, bytes.size() - at)))) {
            return WriteOutcome::Failed;
        }
    }
    // The result shows in Outcome, which also tells NameTaken from Failed. Empty `bytes` skip the
    // loop and still commit an empty file.
    writer->Commit();
    return writer->Outcome();
}

bool WriteFileAtomically(const fs::path& dir, std::string_view name, std::span<const std::uint8_t> bytes) {
    return WriteFileAtomically(dir, name, bytes, Replace::Existing) == WriteOutcome::Written;
}

bool WriteRecords(const fs::path& dir, std::string_view name, std::size_t recordSize,
                  std::span<const RecordWrite> writes) {
    if (writes.empty()) return true;
    for (const auto& w : writes) {
        if (w.k < 1 || w.bytes.size() != recordSize) return false;
    }
    // The comparison below is part of the change: no other program writes
    // between it and the write.
    std::optional<DirectoryLock> lock;
    if (!LockForWrite(dir, lock)) return false;
    auto file = RecordFile::Open(dir, name, recordSize, RecordFile::Access::ReadWrite);
    if (!file) return false;
    std::vector<const RecordWrite*> needed;
    std::vector<std::uint8_t> current(recordSize);
    for (const auto& w : writes) {
        if (!file->Read(w.k, current)) return false;
        if (current != w.bytes) needed.push_back(&w);
    }
    if (needed.size() <= 1) {
        // Nothing to change still writes, so that a file that cannot be
        // written says so as it always did.
        const RecordWrite& w = needed.empty() ? writes.front() : *needed.front();
        return file->Write(w.k, w.bytes) && file->Sync();
    }

    const EndSignalsHeld held;
    const std::int64_t length = file->Length();
    if (length < 0 || length > INT_MAX) return false;
    file.reset();
    const auto source = RecordFile::Open(dir, name, 1, RecordFile::Access::ReadOnly);
    if (!source) return false;
    auto out = AtomicFileWriter::Begin(dir, name, 1);
    if (!out) return false;
    constexpr std::int64_t kBlock = 64 * 1024;
    std::vector<std::uint8_t> block;
    for (std::int64_t at = 0; at < length; at += kBlock) {
        block.resize(static_cast<std::size_t>(std::min(kBlock, length - at)));
        if (!source->Read(static_cast<int>(at) + 1, block) || !out->Write(static_cast<int>(at) + 1, block)) {
            return false;
        }
    }
    for (const RecordWrite* w : needed) {
        const auto at = static_cast<std::int64_t>(w->k - 1) * static_cast<std::int64_t>(recordSize);
        if (at > INT_MAX - static_cast<std::int64_t>(recordSize) || !out->Write(static_cast<int>(at) + 1, w->bytes)) {
            return false;
        }
    }
    return out->Commit();
}

std::vector<fs::path> LeftoverTemporaryFiles(const fs::path& dir) {
    std::vector<fs::path> found;
    std::error_code ec;
    for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        const long owner = TempNameOwner(name);
        if (owner == 0 || !ProcessEnded(owner)) continue;
        struct stat st{};
        if (::lstat(it->path().c_str(), &st) != 0 || !S_ISREG(st.st_mode)) continue;
        found.push_back(it->path());
    }
    std::sort(found.begin(), found.end());
    return found;
}

int RemoveLeftoverTemporaryFiles(const fs::path& dir) {
    int removed = 0;
    for (const fs::path& path : LeftoverTemporaryFiles(dir)) {
        if (::unlink(path.c_str()) == 0) ++removed;
    }
    return removed;
}

// Blocks the signals for the calling thread only. They are not lost but stay pending until the
// mask is restored.
EndSignalsHeld::EndSignalsHeld() {
    sigset_t held;
    sigemptyset(&held);
    for (int signal : {SIGINT, SIGTERM, SIGHUP, SIGQUIT}) sigaddset(&held, signal);
    pthread_sigmask(SIG_BLOCK, &held, &previous_);
}

// Puts back the whole earlier mask instead of unblocking the four signals, so an inner instance
// does not end the hold of an outer one.
EndSignalsHeld::~EndSignalsHeld() { pthread_sigmask(SIG_SETMASK, &previous_, nullptr); }

}  // namespace vh
