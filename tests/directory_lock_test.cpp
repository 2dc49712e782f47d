#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <thread>

#include "records/directory_lock.h"
#include "support/game_dir.h"

namespace vh {
namespace {

using namespace std::chrono_literals;
using testing::GameDir;

// A child process that takes the lock of `dir`, says so through a pipe, and
// holds it until it is told to end (or for `holdFor` when it is not).
struct LockingChild {
    pid_t pid = -1;
    int toChild = -1;

    LockingChild(const GameDir& dir, std::chrono::milliseconds holdFor) {
        int ready[2];
        int go[2];
        if (::pipe(ready) != 0 || ::pipe(go) != 0) return;
        pid = ::fork();
        if (pid == 0) {
            ::close(ready[0]);
            ::close(go[1]);
            auto lock = DirectoryLock::Acquire(dir.Path(), 0ms);
            const char held = lock ? 'y' : 'n';
            (void)!::write(ready[1], &held, 1);
            if (holdFor > 0ms) {
                std::this_thread::sleep_for(holdFor);
            } else {
                char c;
                (void)!::read(go[0], &c, 1);
            }
            ::_exit(lock ? 0 : 1);
        }
        ::close(ready[1]);
        ::close(go[0]);
        toChild = go[1];
        char held = 'n';
        if (::read(ready[0], &held, 1) != 1 || held != 'y') pid = -1;
        ::close(ready[0]);
    }
    // Ends the child, which lets the lock go as it exits.
    int End() {
        ::close(toChild);
        int status = 0;
        ::waitpid(pid, &status, 0);
        return status;
    }
};

TEST(DirectoryLock, AnotherProgramWaitsForItThenHasIt) {
    GameDir dir;
    LockingChild child(dir, 0ms);
    ASSERT_GT(child.pid, 0) << "the child could not take the lock";

    DirectoryLock::Refusal why{};
    EXPECT_FALSE(DirectoryLock::Acquire(dir.Path(), 50ms, &why));
    EXPECT_EQ(why, DirectoryLock::Refusal::Busy);

    child.End();
    EXPECT_TRUE(DirectoryLock::Acquire(dir.Path(), 0ms));
}

TEST(DirectoryLock, AWaitOutlastsAShortHold) {
    GameDir dir;
    LockingChild child(dir, 200ms);
    ASSERT_GT(child.pid, 0);
    EXPECT_TRUE(DirectoryLock::Acquire(dir.Path(), 5000ms));
    child.End();
}

TEST(DirectoryLock, IsCountedWithinAProcessAndLetGoByTheLastHolder) {
    GameDir dir;
    {
        auto outer = DirectoryLock::Acquire(dir.Path(), 0ms);
        ASSERT_TRUE(outer);
        {
            auto inner = DirectoryLock::Acquire(dir.Path(), 0ms);
            EXPECT_TRUE(inner) << "a holder must be able to take its own lock again";
            DirectoryLock moved = std::move(*inner);
        }
        // The inner holder has gone; the lock is still held for the outer one.
        pid_t pid = ::fork();
        if (pid == 0) ::_exit(DirectoryLock::Acquire(dir.Path(), 0ms) ? 0 : 1);
        int status = 0;
        ::waitpid(pid, &status, 0);
        EXPECT_EQ(WEXITSTATUS(status), 1) << "another process had the lock while it was held";

        // Another directory, beside it on the same file system, has a lock of its own.
        GameDir other;
        auto second = DirectoryLock::Acquire(other.Path(), 0ms);
        ASSERT_TRUE(second);
        pid = ::fork();
        if (pid == 0) ::_exit(DirectoryLock::Acquire(other.Path(), 0ms) ? 0 : 1);
        ::waitpid(pid, &status, 0);
        EXPECT_EQ(WEXITSTATUS(status), 1) << "the second directory was not locked";
    }
    pid_t pid = ::fork();
    if (pid == 0) ::_exit(DirectoryLock::Acquire(dir.Path(), 0ms) ? 0 : 1);
    int status = 0;
    ::waitpid(pid, &status, 0);
    EXPECT_EQ(WEXITSTATUS(status), 0) << "the lock was not let go";
}

TEST(DirectoryLock, LeavesTheDirectoryAsItWasAndRefusesAMissingOne) {
    GameDir dir;
    { auto lock = DirectoryLock::Acquire(dir.Path()); ASSERT_TRUE(lock); }
    EXPECT_TRUE(dir.Listing().empty());

    DirectoryLock::Refusal why{};
    EXPECT_FALSE(DirectoryLock::Acquire(dir / "no-such-folder", 0ms, &why));
    EXPECT_EQ(why, DirectoryLock::Refusal::NoDirectory);
}

}  // namespace
}  // namespace vh
