// Runs a test body where file permissions bind, also when the tests run as
// root (the superuser may write read-only files and directories, so a test of
// a read-only file would prove nothing there).
#pragma once

#include <functional>

namespace vh::testing {

// The user and group the body runs as when the tests run as root.
inline constexpr unsigned kUnprivilegedId = 65534;

// For an ordinary user, runs `body` in place; an exception it lets out is a
// failure of the calling test, as it is in the child. As root, runs it in a
// forked child that first switches to user and group kUnprivilegedId; every failure
// and skip the body reports there is reported in the calling test, with its
// file and line. The body must make the files it uses itself: after the
// switch it cannot write what root made, and whatever it leaves in memory
// is lost with the child. The bundled world is the exception: the child reads
// a copy of it in a folder of its own that every user can enter (removed
// again when the child has ended), as the build tree may be in one that only
// root can enter.
void RunWithoutPrivileges(const std::function<void()>& body);

}  // namespace vh::testing
