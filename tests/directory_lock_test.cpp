#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <thread>

#include "records/directory_lock.h"
#include "support/game_dir.h"
#include "support/lock_holder.h"

namespace vh {
namespace {

using namespace std::chrono_literals;
using testing::GameDir;

using testing::LockHolder;

TEST(DirectoryLock, AnotherProgramWaitsForItThenHasIt) {
    GameDir dir;
    LockHolder child(dir, 0ms);
    ASSERT_GT(child.pid, 0) << "the child could not take the lock";

    DirectoryLock::Refusal why{};
    EXPECT_FALSE(DirectoryLock::Acquire(dir.Path(), 50ms, &why));
    EXPECT_EQ(why, DirectoryLock::Refusal::Busy);

    child.End();
    EXPECT_TRUE(DirectoryLock::Acquire(dir.Path(), 0ms));
}

TEST(DirectoryLock, AWaitOutlastsAShortHold) {
    GameDir dir;
    LockHolder child(dir, 200ms);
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
