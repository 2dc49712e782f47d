#include "support/unprivileged.h"

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>
#include <grp.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <exception>
#include <filesystem>
#include <iostream>
#include <stdexcept>
#include <string>
#include <system_error>

#include "support/game_dir.h"

namespace vh::testing {

namespace {

// One result on the pipe: its type, line, file and message, the numbers as
// four bytes in host order (both ends are the same program).
void putNumber(std::string& out, std::uint32_t n) { out.append(reinterpret_cast<const char*>(&n), sizeof n); }

// Strings go out as a length and then their bytes, without a terminator. File "a.cc" with message
// "no" takes 4 + 4 + 4 + 4 + 4 + 2 = 22 bytes.
void putResult(std::string& out, const ::testing::TestPartResult& r) {
    putNumber(out, static_cast<std::uint32_t>(r.type()));
    putNumber(out, static_cast<std::uint32_t>(r.line_number()));
    const std::string file = r.file_name() ? r.file_name() : "";
    putNumber(out, static_cast<std::uint32_t>(file.size()));
    out += file;
    const std::string message = r.message() ? r.message() : "";
    putNumber(out, static_cast<std::uint32_t>(message.size()));
    out += message;
}

bool writeAll(int fd, const std::string& bytes) {
    std::size_t done = 0;
    while (done < bytes.size()) {
        // A pipe may take fewer bytes than offered, so the loop goes on from done until all are
        // written; an interrupted call is simply repeated.
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        done += static_cast<std::size_t>(n);
    }
    return true;
}

std::string readAll(int fd) {
    std::string bytes;
    char buffer[4096];
    for (;;) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        // End of file comes once no process holds the write end any more, which is why the parent
        // closes its own copy before reading.
        if (n <= 0) return bytes;
        bytes.append(buffer, static_cast<std::size_t>(n));
    }
}

// Walks the packed string. at never passes the end, so bytes.size() - at cannot wrap, and
// comparing against that remainder avoids overflow with a huge length. Only a reference is held,
// so the string must outlive the reader.
struct Reader {
    const std::string& bytes;
    std::size_t at = 0;
    bool number(std::uint32_t& n) {
        if (bytes.size() - at < sizeof n) return false;
        std::memcpy(&n, bytes.data() + at, sizeof n);
        at += sizeof n;
        return true;
    }
    bool text(std::string& s) {
        std::uint32_t size = 0;
        if (!number(size) || bytes.size() - at < size) return false;
        s.assign(bytes, at, size);
        at += size;
        return true;
    }
};

// The bundled world's files, copied into a fresh folder that every user may
// enter and read; nothing when there is no bundled world. Removed with the
// object.
class ReachableWorld {
public:
    ReachableWorld() {
        namespace fs = std::filesystem;
        const fs::path from = BundledDataDir();
        std::error_code ec;
        if (!fs::is_directory(from, ec)) return;
        std::string pattern = (fs::temp_directory_path() / "vh-world-XXXXXX").string();
        if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
        path_ = pattern;
        fs::permissions(path_, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                                   fs::perms::others_read | fs::perms::others_exec);
        for (const auto& entry : fs::directory_iterator(from)) {
            if (!entry.is_regular_file()) continue;
            const fs::path to = path_ / entry.path().filename();
            fs::copy_file(entry.path(), to);
            fs::permissions(to, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read |
                                    fs::perms::others_read);
        }
    }
    ~ReachableWorld() {
        std::error_code ec;
        if (!path_.empty()) std::filesystem::remove_all(path_, ec);
    }
    ReachableWorld(const ReachableWorld&) = delete;
    ReachableWorld& operator=(const ReachableWorld&) = delete;
    const std::filesystem::path& Path() const { return path_; }

private:
    std::filesystem::path path_;
};

// Runs the body; an exception it lets out is a failure of the test.
void runReporting(const std::function<void()>& body) {
    try {
        body();
    } catch (const std::exception& e) {
        ADD_FAILURE() << "exception: " << e.what();
    } catch (...) {
        ADD_FAILURE() << "unknown exception";
    }
}

// The child: switch user, run the body with every result collected, send
// them, and leave without running anything of the parent's exit.
[[noreturn]] void runChild(int fd, const std::function<void()>& body, const std::filesystem::path& world) {
    if (!world.empty()) UseBundledDataDir(world);
    ::testing::TestPartResultArray results;
    {
        ::testing::ScopedFakeTestPartResultReporter collect(
            ::testing::ScopedFakeTestPartResultReporter::INTERCEPT_ONLY_CURRENT_THREAD, &results);
        if (::setgroups(0, nullptr) != 0 || ::setgid(kUnprivilegedId) != 0 || ::setuid(kUnprivilegedId) != 0) {
            ADD_FAILURE() << "cannot switch to user " << kUnprivilegedId << ": " << std::strerror(errno);
        } else {
            runReporting(body);
        }
    }
    std::string out;
    for (int i = 0; i < results.size(); ++i) putResult(out, results.GetTestPartResult(i));
    std::cout.flush();
    std::fflush(nullptr);
    ::_exit(writeAll(fd, out) ? 0 : 3);
}

}  // namespace

void RunWithoutPrivileges(const std::function<void()>& body) {
    if (::geteuid() != 0) {
        runReporting(body);
        return;
    }
    const ReachableWorld world;
    int fds[2];
    ASSERT_EQ(::pipe(fds), 0) << std::strerror(errno);
    // Nothing buffered may be written twice.
    std::cout.flush();
    std::fflush(nullptr);
    const pid_t pid = ::fork();
    if (pid < 0) {
        ::close(fds[0]);
        ::close(fds[1]);
        FAIL() << "fork: " << std::strerror(errno);
    }
    if (pid == 0) {
        ::close(fds[0]);
        runChild(fds[1], body, world.Path());
    }
    ::close(fds[1]);
    const std::string bytes = readAll(fds[0]);
    ::close(fds[0]);
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }

    Reader in{bytes};
    std::uint32_t type = 0, line = 0;
    std::string file, message;
    bool skipped = false;
    std::string skipMessage;
    while (in.number(type) && in.number(line) && in.text(file) && in.text(message)) {
        const char* where = file.empty() ? "(unknown file)" : file.c_str();
        switch (static_cast<::testing::TestPartResult::Type>(type)) {
            case ::testing::TestPartResult::kSuccess: break;
            case ::testing::TestPartResult::kSkip:
                skipped = true;
                skipMessage = message;
                break;
            case ::testing::TestPartResult::kFatalFailure:
                // The body stopped there; so does the calling test's helper.
                GTEST_FAIL_AT(where, static_cast<int>(line)) << message;
                return;
            default: ADD_FAILURE_AT(where, static_cast<int>(line)) << message; break;
        }
    }
    if (in.at != bytes.size()) ADD_FAILURE() << "the unprivileged child's report is cut short";
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        ADD_FAILURE() << "the unprivileged child ended with "
                      << (WIFSIGNALED(status) ? "signal " + std::to_string(WTERMSIG(status))
                                              : "status " + std::to_string(WEXITSTATUS(status)));
    }
    if (skipped) GTEST_SKIP() << skipMessage;
}

}  // namespace vh::testing
