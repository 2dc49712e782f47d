#include "support/unprivileged.h"

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "support/game_dir.h"

namespace vh::testing {
namespace {

TEST(RunWithoutPrivileges, FilePermissionsBindTheBody) {
    RunWithoutPrivileges([] {
        EXPECT_NE(::geteuid(), 0u);
        GameDir dir;
        dir.Write("kept", Words({1, 2}));
        // Root is not held back by permission bits, so the open below would succeed if the body
        // still had root's rights.
        std::filesystem::permissions(dir / "kept", std::filesystem::perms::owner_read);
        std::ofstream out(dir / "kept", std::ios::binary | std::ios::app);
        EXPECT_FALSE(out.is_open()) << "a read-only file was opened for writing";
    });
}

// Root may build and run the tests in a folder nobody else can enter (its
// home, a mktemp -d build tree); the body still gets the bundled world.
TEST(RunWithoutPrivileges, TheBodyReadsTheBundledWorld) {
    const auto map = BundledBytes("Map.Dat");
    ASSERT_FALSE(map.empty()) << "no bundled world in " << BundledDataDir();
    RunWithoutPrivileges([&] {
        const GameDir dir = GameDir::WithBundledWorld();
        EXPECT_EQ(dir.Bytes("Map.Dat"), map);
        EXPECT_EQ(BundledBytes("2950.000").size(), 72072u);
    });
}

TEST(RunWithoutPrivileges, FailuresOfTheBodyReachTheCallingTest) {
    EXPECT_NONFATAL_FAILURE(RunWithoutPrivileges([] { ADD_FAILURE() << "seen in the body"; }), "seen in the body");
    EXPECT_FATAL_FAILURE(RunWithoutPrivileges([] { FAIL() << "fatal in the body"; }), "fatal in the body");
    EXPECT_NONFATAL_FAILURE(RunWithoutPrivileges([] { throw std::runtime_error("thrown in the body"); }),
                            "thrown in the body");
}

}  // namespace
}  // namespace vh::testing
