// A child process that holds the write lock of a game directory, for tests of
// programs that take turns.
#pragma once

#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <thread>

#include "records/directory_lock.h"
#include "support/game_dir.h"

namespace vh::testing {

// Forks a child that takes the lock of `dir` and holds it until End (when
// `holdFor` is zero) or for `holdFor`. `pid` is -1 when the child could not
// take the lock.
struct LockHolder {
    pid_t pid = -1;
    int toChild = -1;

    LockHolder(const GameDir& dir, std::chrono::milliseconds holdFor) {
        int ready[2], go[2];
        if (::pipe(ready) != 0 || ::pipe(go) != 0) return;
        pid = ::fork();
        if (pid == 0) {
            ::close(ready[0]);
            ::close(go[1]);
            auto lock = DirectoryLock::Acquire(dir.Path(), std::chrono::milliseconds(0));
            const char held = lock ? 'y' : 'n';
            (void)!::write(ready[1], &held, 1);
            if (holdFor > std::chrono::milliseconds(0)) {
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
    // Lets the lock go (the child ends) and waits for the child.
    void End() {
        ::close(toChild);
        if (pid > 0) ::waitpid(pid, nullptr, 0);
    }
};

}  // namespace vh::testing
