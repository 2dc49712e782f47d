// The write lock of a game directory. Every program that changes a game file,
// a set-up file or the directory's database takes it first, so that programs
// sharing one directory take turns: a read-modify-write done under it sees no
// other program's change in between.
//
// It is an advisory lock (flock) on the directory itself: taking it creates
// nothing in the directory, and it ends with the process that held it, however
// that process ended. Within one process it is counted: a holder may take it
// again (a keep inside an edit), and it is let go when the last holder ends.
// Where the file system offers no such lock (some network file systems), the
// lock is held without one, as a single program would work.
#pragma once

#include <chrono>
#include <filesystem>
#include <optional>

namespace vh {

// How long a program waits for another one's lock before it gives up and tells
// the player: long enough for any single change, short enough to feel prompt.
inline constexpr std::chrono::milliseconds kDirectoryLockWait{3000};

class DirectoryLock {
public:
    enum class Refusal {
        Busy,        // another program held it for all of the wait
        NoDirectory, // the directory cannot be opened
    };

    // Takes the lock of `dir`, waiting up to `wait` for another program to let
    // it go. Nothing, with the reason in `refusal`, when it could not be had.
    static std::optional<DirectoryLock> Acquire(const std::filesystem::path& dir,
                                                std::chrono::milliseconds wait = kDirectoryLockWait,
                                                Refusal* refusal = nullptr);

    DirectoryLock(DirectoryLock&& other) noexcept;
    DirectoryLock& operator=(DirectoryLock&& other) noexcept;
    DirectoryLock(const DirectoryLock&) = delete;
    DirectoryLock& operator=(const DirectoryLock&) = delete;
    ~DirectoryLock();

private:
    explicit DirectoryLock(int slot) : slot_(slot) {}
    void Release();
    int slot_ = -1;
};

}  // namespace vh
