// Runs a test body where file permissions bind, also when the tests run as
// root (the superuser may write read-only files and directories, so a test of
// a read-only file would prove nothing there).
#pragma once

#include <functional>

namespace vh::testing {

// The user and group the body runs as when the tests run as root.
inline constexpr unsigned kUnprivilegedId = 65534;

// For an ordinary user, runs `body` in place. As root, runs it in a forked
// child that first switches to user and group kUnprivilegedId; every failure
// and skip the body reports there is reported in the calling test, with its
// file and line. The body must make the files it uses itself: after the
// switch it cannot write what root made, and whatever it leaves in memory
// is lost with the child.
void RunWithoutPrivileges(const std::function<void()>& body);

}  // namespace vh::testing
