// vh-page as a program: what it takes on its command line and in the game
// directory, and what it says about what it cannot use.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "records/game_history.h"
#include "records/hex_grid.h"
#include "support/game_dir.h"
#include "vh_compare/game_compare.h"
#include "vh_history/history_command.h"
#include "vh_page/page.h"
#include "world/nation_names.h"

namespace vh {
namespace {

using testing::GameDir;
using testing::ProgramRun;
using testing::RunBuiltProgram;

std::string PageText(const GameDir& dir, const std::string& name) {
    const auto bytes = dir.Bytes(name);
    return {bytes.begin(), bytes.end()};
}

TEST(PageCommandLine, NamesTheOptionOrValueItCannotUse) {
    const GameDir dir = GameDir::WithBundledWorld();
    struct Case {
        const char* arguments;
        const char* message;
    };
    for (const Case& c : {
             Case{"--frobnicate", "vh-page: unknown option --frobnicate\n"},
             Case{"--frobnicate 2950.000 a.html", "vh-page: unknown option --frobnicate\n"},
             Case{"--reach 1010 --reach 1111 2950.000 a.html", "vh-page: --reach is given more than once\n"},
             Case{"--unit ships --reach=1010 --unit=infantry 2950.000 a.html", "vh-page: --unit is given more than once\n"},
             Case{"--no-icons=1 2950.000 a.html", "vh-page: --no-icons takes no value\n"},
             Case{"2950.000 a.html --reach", "vh-page: --reach needs a value\n"},
             Case{"--unit horse --reach 1010 2950.000 a.html", "vh-page: unit \"horse\" is not cavalry, infantry or ships\n"},
             Case{"", "vh-page: GAMEFILE is required"},
             Case{"2950.000", "vh-page: OUTPUT is required"},
             Case{"2950.000 a.html b.html", "vh-page: one game file and one page are taken, not also b.html\n"},
         }) {
        SCOPED_TRACE(c.arguments);
        const ProgramRun run = RunBuiltProgram(dir, "vh-page", c.arguments);
        EXPECT_EQ(run.status, 2);
        EXPECT_EQ(run.err.rfind(c.message, 0), 0u) << run.err;
        EXPECT_FALSE(dir.Has("a.html"));
    }
}

// The map utility's start-up takes game files from 60,000 bytes and Map.Dat
// from 20,000; the records a short file lacks are all zeros.
TEST(PageCommandLine, TakesTheShortFilesTheMapUtilityTakes) {
    struct Case {
        const char* file;
        std::size_t length;
        int status;
    };
    for (const Case& c : {Case{"2950.000", 60'000, 0}, Case{"2950.000", 72'071, 0}, Case{"2950.000", 59'999, 1},
                          Case{"Map.Dat", 20'000, 0}, Case{"Map.Dat", 24'023, 0}, Case{"Map.Dat", 19'999, 1}}) {
        SCOPED_TRACE(std::string(c.file) + " of " + std::to_string(c.length));
        const GameDir dir = GameDir::WithBundledWorld();
        auto bytes = dir.Bytes(c.file);
        bytes.resize(c.length);
        dir.Write(c.file, bytes);
        const ProgramRun run = RunBuiltProgram(dir, "vh-page", "2950.000 page.html");
        EXPECT_EQ(run.status, c.status) << run.err;
        EXPECT_EQ(dir.Has("page.html"), c.status == 0);
        if (c.status != 0) {
            EXPECT_NE(run.err.find("at least"), std::string::npos) << run.err;
        }
    }
}

TEST(PageHistory, ADamagedVersionIsNamedOnStandardErrorAndInThePageAndTimesAreLocalAsVhHistoryListsThem) {
    const GameDir dir = GameDir::WithBundledWorld();
    const GameHistory history(dir.Path(), "2950.000");
    const KeptTime kept = 1'798'797'240;  // 2027-01-01 09:54 UTC
    ASSERT_EQ(history.KeepGameFile(kept, "turn 1").outcome, GameHistory::KeepOutcome::Kept);
    auto bytes = dir.Bytes("2950.000");
    bytes[100] ^= 1;
    dir.Write("2950.000", bytes);
    ASSERT_EQ(history.KeepGameFile(kept + 60).outcome, GameHistory::KeepOutcome::Kept);
    bytes[200] ^= 1;
    dir.Write("2950.000", bytes);
    ASSERT_EQ(history.KeepGameFile(kept + 120).outcome, GameHistory::KeepOutcome::Kept);
    // Version 2 loses its data file.
    std::filesystem::remove(history.Folder() / "0002.dat");

    const ProgramRun run = RunBuiltProgram(dir, "vh-page", "2950.000 page.html");
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_NE(run.err.find("vh-page: 2950.000: version 2 is damaged and left out: 0002.dat is missing"),
              std::string::npos)
        << run.err;
    const std::string page = PageText(dir, "page.html");
    EXPECT_NE(page.find("version 2 is damaged and left out: 0002.dat is missing"), std::string::npos);
    for (const KeptTime t : {kept, kept + 120}) {
        EXPECT_NE(page.find(ListedTime(t)), std::string::npos) << ListedTime(t);
        EXPECT_EQ(page.find(KeptTimeText(t)), std::string::npos) << KeptTimeText(t);
    }

    std::string error;
    const auto world = ReadPageWorld(dir / "2950.000", error);
    ASSERT_TRUE(world) << error;
    const auto versions = ReadPageVersions(dir / "2950.000", *world);
    ASSERT_EQ(versions.size(), 3u);
    EXPECT_EQ(versions[0].title, "1  " + ListedTime(kept) + "  turn 1");
    std::vector<int> hexes;
    PageVersionChanges(versions, 0, &hexes);
    EXPECT_EQ(hexes.size(), 2u);
    EXPECT_TRUE(versions[1].steps.empty());
    EXPECT_EQ(versions[1].damage, "0002.dat is missing");
    EXPECT_TRUE(versions[2].damage.empty());
    EXPECT_EQ(versions[2].summary, "0 changes in 0 hexes.");
}

// Each version holds only what differs from the next one, yet its listing
// rebuilt from them is vh-compare's listing against the game now, line for
// line, through changes made and undone, names given and taken away and a
// damaged version between.
TEST(PageHistory, EveryVersionsListingIsVhComparesAgainstTheGameNow) {
    const GameDir dir = GameDir::WithBundledWorld();
    const GameHistory history(dir.Path(), "2950.000");
    auto bytes = dir.Bytes("2950.000");
    const auto edit = [&bytes](int record, auto change) {
        const std::size_t at = static_cast<std::size_t>(record - 1) * kHexRecordSize;
        HexRecord h = DecodeHexRecord(std::span<const std::uint8_t, kHexRecordSize>(bytes.data() + at, kHexRecordSize));
        change(h);
        const auto b = EncodeHexRecord(h);
        std::copy(b.begin(), b.end(), bytes.begin() + static_cast<std::ptrdiff_t>(at));
    };
    const auto keep = [&](int turn) {
        dir.Write("2950.000", bytes);
        ASSERT_EQ(history.KeepGameFile(1'798'797'240 + turn).outcome, GameHistory::KeepOutcome::Kept);
    };
    keep(1);
    edit(5, [](HexRecord& h) { h.FreeArmy = 1; h.Name = PaddedName("Sella Ford"); });
    keep(2);
    edit(5, [](HexRecord& h) { h.FreeArmy = 0; });  // undone
    edit(900, [](HexRecord& h) { h.Size = 3; });
    keep(3);
    edit(900, [](HexRecord& h) { h.Size = 4; h.DarkArmy = 1; });
    keep(4);
    edit(1716, [](HexRecord& h) { h.Defenses = 2; });
    keep(5);
    edit(5, [](HexRecord& h) { h.Name = PaddedName(""); });  // the name goes again
    edit(1, [](HexRecord& h) { h.Alliance = 2; });
    dir.Write("2950.000", bytes);
    std::filesystem::remove(history.Folder() / "0003.txt");

    std::string error;
    const auto world = ReadPageWorld(dir / "2950.000", error);
    ASSERT_TRUE(world) << error;
    const auto versions = ReadPageVersions(dir / "2950.000", *world);
    ASSERT_EQ(versions.size(), 5u);
    const auto now = ReadGameFile(dir / "2950.000", error);
    ASSERT_TRUE(now) << error;
    for (std::size_t i = 0; i < versions.size(); ++i) {
        SCOPED_TRACE("version " + std::to_string(i + 1));
        if (i == 2) {
            EXPECT_FALSE(versions[i].damage.empty());
            continue;
        }
        const auto then = ReadGameFile((dir / "2950.000").string() + "@" + std::to_string(i + 1), error);
        ASSERT_TRUE(then) << error;
        const auto changes = CompareGames(*then, *now);
        std::vector<std::string> expected;
        for (const FieldChange& c : changes) expected.push_back(FormatChange(c));
        ASSERT_FALSE(expected.empty());
        std::vector<int> hexes, expectedHexes;
        EXPECT_EQ(PageVersionChanges(versions, i, &hexes), expected);
        for (int hex : ChangedHexes(changes)) expectedHexes.push_back(RecordNumber(HexNumberColumn(hex), HexNumberRow(hex)));
        EXPECT_EQ(hexes, expectedHexes);
        EXPECT_EQ(versions[i].summary, FormatSummary(changes));
    }
}

// The nation names are the game's scenario's, as GameId reads the file name:
// a name that is no game's gives numbers alone.
TEST(PageFacts, NationNamesComeFromTheScenarioOfTheGamesFileName) {
    for (const auto& [name, scenario] : {std::pair{"1650.004", 1}, {"2950.012", 2}, {"1950.000", 0}, {"2x.000", 0}}) {
        SCOPED_TRACE(name);
        GameDir dir = GameDir::WithBundledWorld();
        std::vector<HexRecord> hexes(kHexCount);
        hexes[0].Nation = 4;
        hexes[0].Size = 1;
        std::vector<std::uint8_t> bytes;
        for (const HexRecord& h : hexes) {
            const auto b = EncodeHexRecord(h);
            bytes.insert(bytes.end(), b.begin(), b.end());
        }
        dir.Write(name, bytes);
        std::string error;
        const auto world = ReadPageWorld(dir / name, error);
        ASSERT_TRUE(world) << error;
        PageSource source;
        source.gameFileName = name;
        source.world = &*world;
        const std::string page = BuildPage(source);
        for (int s : {1, 2}) {
            const std::string nation = "Nation: " + std::string(NationNameOf(s, 4));
            EXPECT_EQ(page.find(nation) != std::string::npos, s == scenario) << nation;
        }
    }
}

}  // namespace
}  // namespace vh
