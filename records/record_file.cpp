#include "records/record_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <system_error>

namespace vh {

namespace fs = std::filesystem;

namespace {

bool SameIgnoringCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        char x = a[i], y = b[i];
        if (x >= 'a' && x <= 'z') x = static_cast<char>(x - 32);
        if (y >= 'a' && y <= 'z') y = static_cast<char>(y - 32);
        if (x != y) return false;
    }
    return true;
}

bool IsRegularFile(const fs::path& p) {
    struct stat st{};
    return ::stat(p.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// A name with a directory part would escape the directory; data file names never have one.
bool IsPlainName(std::string_view name) {
    return !name.empty() && name != "." && name != ".." && name.find('/') == std::string_view::npos &&
           name.find('\0') == std::string_view::npos;
}

bool WriteAll(int fd, std::span<const std::uint8_t> in, off_t offset) {
    std::size_t done = 0;
    while (done < in.size()) {
        const ssize_t n = ::pwrite(fd, in.data() + done, in.size() - done, offset + static_cast<off_t>(done));
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        done += static_cast<std::size_t>(n);
    }
    return true;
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
        if (SameIgnoringCase(entry, name)) matches.push_back(entry);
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

std::int64_t FileLength(const fs::path& dir, std::string_view name) {
    auto found = FindEntry(dir, name);
    if (!found) return 0;
    struct stat st{};
    if (::stat(found->c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return 0;
    return static_cast<std::int64_t>(st.st_size);
}

bool RemoveFile(const fs::path& dir, std::string_view name) {
    auto found = FindEntry(dir, name);
    if (!found || !IsRegularFile(*found)) return false;
    return ::unlink(found->c_str()) == 0;
}

std::optional<std::vector<std::uint8_t>> ReadWholeFile(const fs::path& dir, std::string_view name) {
    return ReadFileStart(dir, name, SIZE_MAX);
}

std::optional<std::vector<std::uint8_t>> ReadFileStart(const fs::path& dir, std::string_view name,
                                                       std::size_t maxBytes) {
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
    if (recordSize == 0 || !IsPlainName(name)) return std::nullopt;
    const auto found = FindEntry(dir, name);
    int flags = O_CLOEXEC;
    fs::path path;
    if (found) {
        if (!IsRegularFile(*found)) return std::nullopt;
        path = *found;
        flags |= access == Access::ReadOnly ? O_RDONLY : O_RDWR;
    } else {
        if (access != Access::CreateReadWrite) return std::nullopt;
        path = dir / std::string(name);
        flags |= O_RDWR | O_CREAT;
    }
    const int fd = ::open(path.c_str(), flags, 0644);
    if (fd < 0) return std::nullopt;
    return RecordFile(fd, recordSize);
}

RecordFile::RecordFile(RecordFile&& other) noexcept : fd_(other.fd_), recordSize_(other.recordSize_) {
    other.fd_ = -1;
}

RecordFile& RecordFile::operator=(RecordFile&& other) noexcept {
    if (this != &other) {
        if (fd_ >= 0) ::close(fd_);
        fd_ = other.fd_;
        recordSize_ = other.recordSize_;
        other.fd_ = -1;
    }
    return *this;
}

RecordFile::~RecordFile() {
    if (fd_ >= 0) ::close(fd_);
}

bool RecordFile::Read(int k, std::span<std::uint8_t> out) const {
    if (k < 1 || fd_ < 0) return false;
    std::fill(out.begin(), out.end(), 0);
    const off_t offset = static_cast<off_t>(k - 1) * static_cast<off_t>(recordSize_);
    std::size_t done = 0;
    while (done < out.size()) {
        const ssize_t n = ::pread(fd_, out.data() + done, out.size() - done, offset + static_cast<off_t>(done));
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        if (n == 0) break;  // past the end: the rest stays zero
        done += static_cast<std::size_t>(n);
    }
    return true;
}

bool RecordFile::Write(int k, std::span<const std::uint8_t> in) {
    if (k < 1 || fd_ < 0) return false;
    return WriteAll(fd_, in, static_cast<off_t>(k - 1) * static_cast<off_t>(recordSize_));
}

std::int64_t RecordFile::Length() const {
    struct stat st{};
    if (fd_ < 0 || ::fstat(fd_, &st) != 0) return -1;
    return static_cast<std::int64_t>(st.st_size);
}

bool RecordFile::Flush() { return fd_ >= 0 && ::fsync(fd_) == 0; }

// AtomicFileWriter

std::optional<AtomicFileWriter> AtomicFileWriter::Begin(const fs::path& dir, std::string_view name,
                                                        std::size_t recordSize) {
    if (recordSize == 0 || !IsPlainName(name)) return std::nullopt;
    const fs::path target = ResolveName(dir, name);
    std::string pattern = (dir / ("." + std::string(name) + ".XXXXXX")).string();
    const int fd = ::mkstemp(pattern.data());
    if (fd < 0) return std::nullopt;
    ::fchmod(fd, 0644);
    return AtomicFileWriter(fd, fs::path(pattern), target, recordSize);
}

AtomicFileWriter::AtomicFileWriter(AtomicFileWriter&& other) noexcept
    : fd_(other.fd_),
      tempPath_(std::move(other.tempPath_)),
      target_(std::move(other.target_)),
      recordSize_(other.recordSize_),
      failed_(other.failed_) {
    other.fd_ = -1;
    other.tempPath_.clear();
}

AtomicFileWriter::~AtomicFileWriter() { Abandon(); }

void AtomicFileWriter::Abandon() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
    if (!tempPath_.empty()) ::unlink(tempPath_.c_str());
    tempPath_.clear();
}

bool AtomicFileWriter::Write(int k, std::span<const std::uint8_t> in) {
    if (fd_ < 0 || k < 1) return false;
    if (!WriteAll(fd_, in, static_cast<off_t>(k - 1) * static_cast<off_t>(recordSize_))) failed_ = true;
    return !failed_;
}

bool AtomicFileWriter::Commit() {
    if (fd_ < 0) return false;
    bool ok = !failed_ && ::fsync(fd_) == 0;
    ok = (::close(fd_) == 0) && ok;
    fd_ = -1;
    if (ok) ok = ::rename(tempPath_.c_str(), target_.c_str()) == 0;
    if (ok) {
        tempPath_.clear();
        // Make the rename itself durable.
        const int dirFd = ::open(target_.parent_path().empty() ? "." : target_.parent_path().c_str(),
                                 O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (dirFd >= 0) {
            ::fsync(dirFd);
            ::close(dirFd);
        }
        return true;
    }
    Abandon();
    return false;
}

bool WriteFileAtomically(const fs::path& dir, std::string_view name, std::span<const std::uint8_t> bytes) {
    auto writer = AtomicFileWriter::Begin(dir, name, bytes.empty() ? 1 : bytes.size());
    if (!writer) return false;
    if (!bytes.empty() && !writer->Write(1, bytes)) return false;
    return writer->Commit();
}

}  // namespace vh
