// What tells that a file changed without reading it: the device and inode of
// the file a name stands for (a new file renamed into place has another),
// its length and its time of last change to the nanosecond.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string_view>

namespace vh {

struct FileStamp {
    std::uint64_t device = 0;
    std::uint64_t inode = 0;
    std::int64_t length = 0;
    std::int64_t modifiedSeconds = 0;
    std::int64_t modifiedNanoseconds = 0;
    bool operator==(const FileStamp&) const = default;
};

// The stamp of the regular file of that name (any case), or nothing when
// there is none.
std::optional<FileStamp> StampOf(const std::filesystem::path& dir, std::string_view name);

// True while the file's time of last change is so recent that another write
// within the file system's clock tick could leave the stamp as it is: such a
// stamp is looked at again rather than trusted.
bool StampIsRecent(const FileStamp& stamp);

}  // namespace vh
