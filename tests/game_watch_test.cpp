// The window following its game on disk: when another process changes the
// current game file while the main loop waits, the next idle cycles draw the
// map as the file now holds it; a change of another file is not drawn.

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <functional>
#include <thread>

#include "loop_rig.h"
#include "records/hex_grid.h"
#include "records/world.h"

namespace vh {
namespace {

using testing::LoopRig;
using testing::LoopSetup;
using testing::MapArea;

// Hexes of the window at 1,1: one with a river, where a bridge shows without
// icons, and one without.
Hex riverHexInWindow(const World& map) {
    for (int row = 2; row <= 10; ++row)
        for (int column = 2; column <= 13; ++column) {
            const MapRecord m = map.MapRecordOf({column, row});
            if (((m.MajorRivers | m.MinorRivers) & 0x3F) != 0) return {column, row};
        }
    return {0, 0};
}

// The game file's records with an army and a bridge put on `hex`.
std::vector<std::uint8_t> withChangedHex(std::vector<std::uint8_t> bytes, const World& map, Hex hex) {
    const std::size_t at = static_cast<std::size_t>(hex.RecordNumber() - 1) * kHexRecordSize;
    HexRecord r = DecodeHexRecord(std::span<const std::uint8_t, kHexRecordSize>(bytes.data() + at, kHexRecordSize));
    const MapRecord m = map.MapRecordOf(hex);
    r.DarkArmy = static_cast<std::int16_t>(r.DarkArmy == 0 ? 1 : 0);
    r.Bridges = static_cast<std::int16_t>(r.Bridges ^ ((m.MajorRivers | m.MinorRivers) & 0x3F));
    const auto encoded = EncodeHexRecord(r);
    std::copy(encoded.begin(), encoded.end(), bytes.begin() + static_cast<std::ptrdiff_t>(at));
    return bytes;
}

// Runs `body` in another process to its end.
void inAnotherProcess(const std::function<bool()>& body) {
    const pid_t pid = ::fork();
    if (pid == 0) ::_exit(body() ? 0 : 1);
    int status = 1;
    ::waitpid(pid, &status, 0);
    ASSERT_EQ(status, 0);
}

struct WatchCase {
    const char* what;
    int icons;
    bool replaced;    // a new file renamed into place, else the records written in place
    bool otherGame;   // another game of the directory changed, not the current one
};

TEST(GameWatch, AnotherProgramsChangeIsDrawnOnTheNextIdleCycles) {
    const WatchCase cases[] = {
        {"written in place, icons on", 1, false, false},
        {"a new file in place, icons on", 1, true, false},
        {"a new file in place, icons off", 0, true, false},
        {"another game changed", 1, true, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        LoopSetup setup;
        setup.showIcons = c.icons;
        setup.gameId = 2001;
        const auto before = testing::Script({testing::DismissTitle(), Idle(), Idle(), Idle(), Idle(), Idle(), Idle()});
        std::vector<ScriptStep> steps = before;
        for (int i = 0; i < 12; ++i) steps.push_back(Idle());
        LoopRig rig(steps, setup);
        const std::string name = c.otherGame ? "2950.002" : rig.s.GameFileName();
        if (c.otherGame) rig.dir.CopyBundled("2950.000", name);
        const World map = World::ReadMap(rig.dir.Path());
        const Hex hex = riverHexInWindow(map);
        ASSERT_TRUE(hex.IsOnMap());
        const auto changed = withChangedHex(rig.dir.Bytes(name), map, hex);

        std::vector<std::uint8_t> shownBefore;
        Surface screenBefore;
        rig.host.SetHook(before.size() - 1, [&] {
            shownBefore = MapArea(rig.Frame());
            screenBefore = rig.s.screen;
            inAnotherProcess([&] {
                if (c.replaced) return WriteFileAtomically(rig.dir.Path(), name, changed);
                const std::size_t at = static_cast<std::size_t>(hex.RecordNumber() - 1) * kHexRecordSize;
                const RecordWrite w{hex.RecordNumber(), {changed.begin() + static_cast<std::ptrdiff_t>(at),
                                                         changed.begin() + static_cast<std::ptrdiff_t>(at + kHexRecordSize)}};
                return WriteRecords(rig.dir.Path(), name, kHexRecordSize, std::span(&w, 1));
            });
            // The next look is due.
            std::this_thread::sleep_for(kGameLookInterval + std::chrono::milliseconds(50));
        });
        rig.Run();
        ASSERT_FALSE(shownBefore.empty());
        ASSERT_EQ(rig.dir.Bytes(name), changed);

        const auto shown = MapArea(rig.Frame());
        if (c.otherGame) {
            EXPECT_EQ(shown, shownBefore);
            continue;
        }
        EXPECT_NE(shown, shownBefore) << "the change shows";
        // With icons the hex is drawn again from the files as after an edit of
        // it, without them the whole window as after a scroll.
        Surface expected = screenBefore;
        const int sides = (map.MapRecordOf(hex).MajorRivers | map.MapRecordOf(hex).MinorRivers) & 0x3F;
        if (c.icons != 0) {
            RedrawEditedHex(expected, ReadWorld(rig.s), rig.s.Window, hex, sides);
        } else {
            DrawMap(expected, ReadWorld(rig.s), rig.s.Window, false);
        }
        EXPECT_EQ(shown, MapArea(expected));
    }
}

}  // namespace
}  // namespace vh
