#include "records/file_stamp.h"

#include <sys/stat.h>
#include <time.h>

#include <string>

#include "records/record_file.h"

namespace vh {

namespace {

// Longer than any file system's clock tick for the times it gives files.
constexpr std::int64_t kRecentNanoseconds = 50'000'000;

std::optional<FileStamp> stampOfPath(const std::filesystem::path& path) {
    struct stat st{};
    if (::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return std::nullopt;
    return FileStamp{static_cast<std::uint64_t>(st.st_dev), static_cast<std::uint64_t>(st.st_ino),
                     static_cast<std::int64_t>(st.st_size), static_cast<std::int64_t>(st.st_mtim.tv_sec),
                     static_cast<std::int64_t>(st.st_mtim.tv_nsec)};
}

}  // namespace

std::optional<FileStamp> StampOf(const std::filesystem::path& dir, std::string_view name) {
    // The exact name takes one stat; any other case takes the search.
    if (auto stamp = stampOfPath(dir / std::string(name))) return stamp;
    const auto found = FindEntry(dir, name);
    if (!found) return std::nullopt;
    return stampOfPath(*found);
}

bool StampIsRecent(const FileStamp& stamp) {
    timespec now{};
    ::clock_gettime(CLOCK_REALTIME, &now);
    const std::int64_t age = (static_cast<std::int64_t>(now.tv_sec) - stamp.modifiedSeconds) * 1'000'000'000 +
                             (static_cast<std::int64_t>(now.tv_nsec) - stamp.modifiedNanoseconds);
    return age < kRecentNanoseconds;
}

}  // namespace vh
