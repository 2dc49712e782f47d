#include "records/directory_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <mutex>
#include <thread>
#include <vector>

namespace vh {
namespace {

// One entry for each directory this process holds locked: the descriptor
// that carries the lock and how many holders share it.
struct HeldDirectory {
    dev_t device = 0;
    ino_t inode = 0;
    int fd = -1;
    int holders = 0;
    pid_t owner = 0;  // a forked child inherits the table but not the holding
};

std::mutex gHeldMutex;
std::vector<HeldDirectory> gHeld;  // guarded by gHeldMutex; a slot is its index

int OpenDirectory(const std::filesystem::path& dir) {
    return ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
}

}  // namespace

std::optional<DirectoryLock> DirectoryLock::Acquire(const std::filesystem::path& dir,
                                                    std::chrono::milliseconds wait, Refusal* refusal) {
    auto refuse = [&](Refusal why) -> std::optional<DirectoryLock> {
        if (refusal != nullptr) *refusal = why;
        return std::nullopt;
    };
    const int fd = OpenDirectory(dir.empty() ? std::filesystem::path(".") : dir);
    if (fd < 0) return refuse(Refusal::NoDirectory);
    struct stat st {};
    if (::fstat(fd, &st) != 0) {
        ::close(fd);
        return refuse(Refusal::NoDirectory);
    }

    std::unique_lock held(gHeldMutex);
    for (std::size_t i = 0; i < gHeld.size(); ++i) {
        HeldDirectory& h = gHeld[i];
        if (h.holders > 0 && h.owner == ::getpid() && h.device == st.st_dev && h.inode == st.st_ino) {
            ++h.holders;
            ::close(fd);
            return DirectoryLock(static_cast<int>(i));
        }
    }
    held.unlock();

    // Another program's lock is polled for, not waited on in the kernel, so
    // that the wait has a bound and a signal ends it as it ends anything else.
    const auto deadline = std::chrono::steady_clock::now() + wait;
    for (;;) {
        if (::flock(fd, LOCK_EX | LOCK_NB) == 0) break;
        if (errno == EINTR) continue;
        if (errno != EWOULDBLOCK) break;  // no such lock here: held without one
        if (std::chrono::steady_clock::now() >= deadline) {
            ::close(fd);
            return refuse(Refusal::Busy);
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }

    held.lock();
    std::size_t slot = gHeld.size();
    for (std::size_t i = 0; i < gHeld.size(); ++i) {
        if (gHeld[i].holders == 0 || gHeld[i].owner != ::getpid()) {
            slot = i;
            break;
        }
    }
    if (slot == gHeld.size()) gHeld.emplace_back();
    gHeld[slot] = HeldDirectory{st.st_dev, st.st_ino, fd, 1, ::getpid()};
    return DirectoryLock(static_cast<int>(slot));
}

DirectoryLock::DirectoryLock(DirectoryLock&& other) noexcept : slot_(other.slot_) { other.slot_ = -1; }

DirectoryLock& DirectoryLock::operator=(DirectoryLock&& other) noexcept {
    if (this != &other) {
        Release();
        slot_ = other.slot_;
        other.slot_ = -1;
    }
    return *this;
}

DirectoryLock::~DirectoryLock() { Release(); }

void DirectoryLock::Release() {
    if (slot_ < 0) return;
    std::lock_guard held(gHeldMutex);
    HeldDirectory& h = gHeld[static_cast<std::size_t>(slot_)];
    if (--h.holders == 0) {
        // Closing the only descriptor of the lock lets it go.
        ::close(h.fd);
        h.fd = -1;
    }
    slot_ = -1;
}

}  // namespace vh
