/*
 * Tests the kept versions of a game file, both through GameHistory and through the vh-history
 * command run in-process. A version is a pair of files in the game's folder under history/, a
 * numbered .dat with the content and a .txt with the time and label; the tests keep versions, then
 * damage, drop or restore them and look at the listing, the bytes and the messages. Contents that
 * differ in a known number of hexes make the expected counts exact. Times are passed in or set on
 * the file, and the zone is fixed to UTC, so the printed times do not depend on the machine.
 */
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>

#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <functional>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "records/game_history.h"
#include "records/hex_grid.h"
#include "records/record_layouts.h"
#include "support/game_dir.h"
#include "vh_history/history_command.h"

namespace vh {
namespace {

namespace fs = std::filesystem;
using testing::GameDir;

constexpr const char* kGame = "2950.012";
// 2027-01-15 08:00:00 UTC, and a minute later for each further step.
constexpr KeptTime kMorning = 1800000000;

// A whole game whose first `changedHexes` records carry the name "v<tag>".
std::vector<std::uint8_t> Content(int changedHexes, char tag = 'a') {
    // Records are counted from 1, so `changedHexes` 0 leaves them all at their defaults. With the
    // same tag, Content(3) repeats the first record of Content(1), which is why B and C differ in
    // two hexes and not three.
    std::vector<std::uint8_t> bytes;
    for (int k = 1; k <= kHexCount; ++k) {
        HexRecord r;
        if (k <= changedHexes) r.Name = PaddedName(std::string("v") + tag);
        const auto b = EncodeHexRecord(r);
        bytes.insert(bytes.end(), b.begin(), b.end());
    }
    return bytes;
}
// Three contents: B differs from A in 1 hex, C from B in 2 more.
const std::vector<std::uint8_t> kA = Content(0);
const std::vector<std::uint8_t> kB = Content(1);
const std::vector<std::uint8_t> kC = Content(3);

void SetModified(const fs::path& path, KeptTime t) {
    const timespec times[2] = {{static_cast<time_t>(t), 0}, {static_cast<time_t>(t), 0}};
    ::utimensat(AT_FDCWD, path.c_str(), times, 0);
}

// A game directory with the history of 2950.012.
struct Scene {
    // `dir` has to stand before `history`: members are initialised in the order of their
    // declaration, and `history` takes its path from `dir`.
    GameDir dir;
    GameHistory history{dir.Path(), kGame};

    void WriteGame(const std::vector<std::uint8_t>& bytes) {
        dir.Write(kGame, bytes);
        // Done after the write, which would otherwise set the time to the present. One hour past
        // kMorning gives the 09:00 in the expected listings.
        SetModified(dir / kGame, kMorning + 3600);
    }
    void KeepVersions(std::initializer_list<std::pair<const std::vector<std::uint8_t>*, const char*>> versions) {
        KeptTime t = kMorning;
        for (const auto& [content, label] : versions) {
            // A content equal to the newest version would give AlreadyKept, so neighbouring
            // entries must differ. A failed ASSERT leaves just this function; the calling test
            // goes on.
            ASSERT_EQ(history.Keep(*content, t, label).outcome, GameHistory::KeepOutcome::Kept);
            t += 60;
        }
    }
    std::vector<int> Numbers() const {
        std::vector<int> numbers;
        for (const auto& v : history.List().versions) numbers.push_back(v.number);
        return numbers;
    }
    fs::path VersionFolder() const { return dir / "history" / kGame; }
};

// Every test sees times in UTC.
class History : public ::testing::Test, public Scene {
protected:
    // Kept times are stored in UTC, but the command's listing prints hours without a zone, so the
    // local zone is fixed for the expected hours to hold. tzset makes the C library take up the
    // changed variable.
    void SetUp() override {
        ::setenv("TZ", "UTC0", 1);
        ::tzset();
    }
};

TEST_F(History, KeptTimesReadBackAndNonsenseIsRefused) {
    EXPECT_EQ(KeptTimeText(kMorning), "2027-01-15T08:00:00Z");
    EXPECT_EQ(ParseKeptTime("2027-01-15T08:00:00Z"), kMorning);
    // Each text breaks one rule: nothing there, a blank for the T, month 13, hour 25, no Z, and a
    // character after the Z.
    for (const char* bad : {"", "2027-01-15 08:00:00Z", "2027-13-01T00:00:00Z", "2027-01-15T25:00:00Z",
                            "2027-01-15T08:00:00", "2027-01-15T08:00:00Zx"}) {
        EXPECT_FALSE(ParseKeptTime(bad)) << bad;
    }
}

TEST_F(History, HexesDifferingCountsRecordsNotBytes) {
    EXPECT_EQ(HexesDiffering(kA, kA), 0);
    EXPECT_EQ(HexesDiffering(kA, kC), 3);
    EXPECT_EQ(HexesDiffering(kC, kA), 3);
    // A short file differs in every record it lacks.
    const std::vector<std::uint8_t> half(kA.begin(), kA.begin() + 858 * kHexRecordSize);
    // 858 records are half of the map's 1,716. The half that is present equals A, so the
    // difference comes from the 858 missing records alone.
    EXPECT_EQ(HexesDiffering(kA, half), 858);
}

TEST_F(History, KeepWritesTheBytesAndATimeAndSkipsAnEqualNewest) {
    KeepVersions({{&kA, "turn 1"}, {&kB, ""}});
    const auto again = history.Keep(kB, kMorning + 600);
    EXPECT_EQ(again.outcome, GameHistory::KeepOutcome::AlreadyKept);
    EXPECT_EQ(again.number, 2);
    // Equal to an older version but not the newest: kept again.
    EXPECT_EQ(history.Keep(kA, kMorning + 700).number, 3);

    EXPECT_EQ(dir.Bytes("history/2950.012/0001.dat"), kA);
    EXPECT_EQ(dir.Bytes("history/2950.012/0002.dat"), kB);
    const auto info = dir.Bytes("history/2950.012/0001.txt");
    // A time line and a label line are all that is written for this whole game; there is no line
    // for its size.
    EXPECT_EQ(std::string(info.begin(), info.end()), "kept 2027-01-15T08:00:00Z\nlabel turn 1\n");
    const HistoryListing listing = history.List();
    ASSERT_EQ(listing.versions.size(), 3u);
    EXPECT_EQ(listing.versions[0].label, "turn 1");
    EXPECT_EQ(listing.versions[1].keptAt, kMorning + 60);
    EXPECT_TRUE(listing.foreign.empty());
}

TEST_F(History, NumbersAreNeverReusedAfterDroppingOrAnUnfinishedVersion) {
    KeepVersions({{&kA, ""}, {&kB, ""}, {&kC, ""}});
    std::string error;
    EXPECT_EQ(history.DropBefore(3, error), 2);
    EXPECT_EQ(Numbers(), (std::vector<int>{3}));
    // A version cut off before its .txt was written is damaged, and its
    // number is taken.
    dir.Write("history/2950.012/0004.dat", kA);
    // B differs from the newest whole version, 3, so it is kept. Its number follows the highest
    // one in use, counting the damaged 4; taking 4 again would mix the new version with the
    // leftover file.
    EXPECT_EQ(history.Keep(kB, kMorning).number, 5);
    const HistoryListing listing = history.List();
    ASSERT_EQ(listing.versions.size(), 3u);
    EXPECT_FALSE(listing.versions[1].Whole());
    EXPECT_NE(listing.versions[1].damage.find("0004.txt is missing"), std::string::npos);
    EXPECT_EQ(listing.Newest()->number, 5);
}

TEST_F(History, DamagedAndForeignEntriesAreReportedAndNeverRead) {
    KeepVersions({{&kA, ""}, {&kB, ""}});
    dir.Write("history/2950.012/0002.dat", std::vector<std::uint8_t>(100, 0));
    dir.Write("history/2950.012/notes.txt", {1, 2});
    // Version files have four digits in their names; with two, this one is foreign even though its
    // content is a whole game.
    dir.Write("history/2950.012/01.dat", kA);
    fs::create_directory(VersionFolder() / "0003.dat");
    dir.Write("history/2950.012/0003.txt", {'k'});

    // Sizes no game comes near are damage, not something to read.
    const std::string huge = "kept 2027-01-15T08:00:00Z\nbytes 99999999999\n";
    // The time line in `huge` is good by itself, but with the impossible size the text as a whole
    // is refused, so the damage reads as holding no time.
    dir.Write("history/2950.012/0004.dat", {0});
    dir.Write("history/2950.012/0004.txt", std::vector<std::uint8_t>(huge.begin(), huge.end()));
    dir.Write("history/2950.012/0005.dat", kC);
    std::vector<std::uint8_t> longInfo(5000, ' ');
    // 26 bytes are exactly the first line: "kept " is 5, the time 20 and the line break 1. The
    // other 4,974 bytes stay blank, and the valid first line does not save the version, although
    // 0005.dat holds a whole game.
    std::copy(huge.begin(), huge.begin() + 26, longInfo.begin());
    dir.Write("history/2950.012/0005.txt", longInfo);

    const HistoryListing listing = history.List();
    EXPECT_EQ(listing.foreign, (std::vector<std::string>{"01.dat", "notes.txt"}));
    ASSERT_EQ(listing.versions.size(), 5u);
    // 72,072 is 1,716 records of 42 bytes. The .txt of a whole game has no size line, so this is
    // the length taken when none is given.
    EXPECT_EQ(listing.versions[1].damage, "0002.dat has 100 bytes where 0002.txt says 72,072");
    EXPECT_EQ(listing.versions[2].damage, "0003.dat is not a file");
    EXPECT_EQ(listing.versions[3].damage, "0004.txt holds no time it was kept");
    EXPECT_EQ(listing.versions[4].damage, "0005.txt holds no time it was kept");
    std::string error;
    EXPECT_FALSE(history.Read(2, error));
    EXPECT_NE(error.find("damaged"), std::string::npos);
    // The newest whole version is 1, so content A is not kept again.
    EXPECT_EQ(history.Keep(kA, kMorning).outcome, GameHistory::KeepOutcome::AlreadyKept);
}

TEST_F(History, AHistoryThatIsNotAFolderKeepsNothing) {
    for (const char* inTheWay : {"history", "history/2950.012"}) {
        SCOPED_TRACE(inTheWay);
        GameDir d;
        if (std::string(inTheWay) != "history") fs::create_directory(d / "history");
        d.Write(inTheWay, {1, 2, 3});
        const GameHistory h(d.Path(), kGame);
        EXPECT_FALSE(h.List().trouble.empty());
        const auto result = h.Keep(kA, kMorning);
        EXPECT_EQ(result.outcome, GameHistory::KeepOutcome::Failed);
        EXPECT_NE(result.error.find("is not a folder"), std::string::npos);
        EXPECT_EQ(d.Bytes(inTheWay), (std::vector<std::uint8_t>{1, 2, 3}));
    }
}

// vh-history, run in-process on a game directory prepared by `setup`.
struct CommandCase {
    const char* what;
    std::function<void(Scene&)> setup;
    std::vector<std::string> args;  // after the program name; "GAME" is the game file's path
    int status;
    std::optional<std::string> out;  // the listing exactly, when given
    std::string errHas;              // a part of the messages
    std::vector<int> versionsAfter;
    const std::vector<std::uint8_t>* gameAfter;  // nullptr: no game file afterwards
};

void ThreeVersionsNowC(Scene& h) {
    h.KeepVersions({{&kA, "turn 1"}, {&kB, ""}, {&kC, "turn 3"}});
    h.WriteGame(kC);
}
// The game file holds C, which no version has. Restoring version 1 therefore keeps C as version 3
// before A is put back; otherwise C would be lost.
void TwoVersionsNowC(Scene& h) {
    h.KeepVersions({{&kA, "turn 1"}, {&kB, ""}});
    h.WriteGame(kC);
}

// Status 0 means done, 1 that there was nothing to do, such as no versions to list or drop, and 2
// trouble, including wrong arguments and damage. In the refused cases, versionsAfter and gameAfter
// show that versions and game file stayed as they were.
const CommandCase kCommandCases[] = {
    {"a game without versions lists only itself", [](Scene& h) { h.WriteGame(kA); }, {"GAME"}, 1,
     " now  2027-01-15 09:00  -\n", "has no kept versions", {}, &kA},
    {"the listing: numbers, times, hexes changed, labels, the file now", TwoVersionsNowC, {"GAME"}, 0,
     "   1  2027-01-15 08:00  -          turn 1\n"
     "   2  2027-01-15 08:01  1 hex\n"
     " now  2027-01-15 09:00  2 hexes\n",
     "", {1, 2}, &kC},
    {"keep with a label", TwoVersionsNowC, {"GAME", "--keep", "turn 14"}, 0, std::nullopt, "kept 2950.012 as version 3",
     {1, 2, 3}, &kC},
    {"keep of what the newest version holds", ThreeVersionsNowC, {"GAME", "--keep", "again"}, 1, std::nullopt,
     "equals version 3; nothing kept", {1, 2, 3}, &kC},
    {"a label for an unlabelled newest version of the same content",
     [](Scene& h) {
         // The one version has the same content and no label, so --keep adds the label to it
         // instead of making version 2.
         h.KeepVersions({{&kA, ""}});
         h.WriteGame(kA);
     },
     {"GAME", "--keep", "turn 2"}, 0, std::nullopt, "labelled it", {1}, &kA},
    {"keep without a game file", [](Scene& h) { h.KeepVersions({{&kA, ""}}); }, {"GAME", "--keep"}, 2,
     std::nullopt, "no such game file", {1}, nullptr},
    {"restore keeps the file first, then puts the version back", TwoVersionsNowC, {"GAME", "--restore", "1"}, 0,
     std::nullopt, "the content it replaced is version 3", {1, 2, 3}, &kA},
    {"restore of what the file holds already", ThreeVersionsNowC, {"GAME", "--restore", "3"}, 1, std::nullopt,
     "already equals version 3", {1, 2, 3}, &kC},
    {"restore of a version that is not there", TwoVersionsNowC, {"GAME", "--restore", "7"}, 2, std::nullopt,
     "has no version 7", {1, 2}, &kC},
    {"restore of an erased game", [](Scene& h) { h.KeepVersions({{&kA, ""}, {&kB, ""}}); },
     {"GAME", "--restore", "2"}, 0, std::nullopt, "version 2 restored", {1, 2}, &kB},
    {"restore of version 0", TwoVersionsNowC, {"GAME", "--restore", "0"}, 2, std::nullopt, "not in range", {1, 2},
     &kC},
    {"drop before 3", ThreeVersionsNowC, {"GAME", "--drop-before", "3"}, 0, std::nullopt, "dropped 2 versions",
     {3}, &kC},
    {"drop before the first", ThreeVersionsNowC, {"GAME", "--drop-before", "1"}, 1, std::nullopt,
     "no versions before 1", {1, 2, 3}, &kC},
    {"two actions at once", ThreeVersionsNowC, {"GAME", "--restore", "1", "--drop-before", "2"}, 2, std::nullopt,
     "excludes", {1, 2, 3}, &kC},
    {"no game file named", [](Scene&) {}, {}, 2, std::nullopt, "GAMEFILE is required", {}, nullptr},
    {"neither a game file nor versions", [](Scene&) {}, {"GAME"}, 2, std::nullopt, "no such game file", {},
     nullptr},
    {"the history folder is no game", TwoVersionsNowC, {"HISTORY"}, 2, std::nullopt, "not a game file", {1, 2},
     &kC},
    {"a damaged version is listed and reported",
     [](Scene& h) {
         TwoVersionsNowC(h);
         // One byte in place of 72,072 damages version 1. Version 2 then shows "-" instead of "1
         // hex", since no whole version stands before it to compare with, while the file still
         // differs from version 2 in 2 hexes.
         h.dir.Write("history/2950.012/0001.dat", {0});
     },
     {"GAME"}, 2,
     "   1  (damaged)\n"
     "   2  2027-01-15 08:01  -\n"
     " now  2027-01-15 09:00  2 hexes\n",
     "version 1 is damaged: 0001.dat has 1 bytes where 0001.txt says 72,072", {1, 2}, &kC},
    {"foreign files are named, the listing stands",
     [](Scene& h) {
         TwoVersionsNowC(h);
         h.dir.Write("history/2950.012/photo.jpg", {0});
     },
     {"GAME"}, 0, std::nullopt, "photo.jpg is no part of any version", {1, 2}, &kC},
    {"a history that is a file",
     [](Scene& h) {
         h.WriteGame(kC);
         h.dir.Write("history", {0});
     },
     {"GAME", "--keep"}, 2, std::nullopt, "is not a folder", {}, &kC},
};

TEST_F(History, CommandCases) {
    for (const CommandCase& c : kCommandCases) {
        SCOPED_TRACE(c.what);
        // A new scene for each case, apart from the fixture's own, so that files and version
        // numbers do not carry over to the next.
        Scene scene;
        c.setup(scene);
        const GameDir& dir = scene.dir;

        std::vector<std::string> args = {"vh-history"};
        for (const std::string& a : c.args) {
            args.push_back(a == "GAME" ? (dir / kGame).string() : a == "HISTORY" ? (dir / "history").string() : a);
        }
        // Filled once `args` is complete, because the pointers refer to its strings and adding
        // more of them could move the text.
        std::vector<const char*> argv;
        for (const auto& a : args) argv.push_back(a.c_str());
        std::ostringstream out, err;
        const int status =
            RunHistoryCommand(static_cast<int>(argv.size()), argv.data(), out, err, kMorning + 7200);

        EXPECT_EQ(status, c.status) << err.str();
        if (c.out) {
            EXPECT_EQ(out.str(), *c.out);
        }
        EXPECT_NE(err.str().find(c.errHas), std::string::npos) << err.str();
        // Listed again from disk through the scene's own GameHistory, so this shows what the
        // command left behind, damaged versions included.
        EXPECT_EQ(scene.Numbers(), c.versionsAfter);
        if (c.gameAfter != nullptr) {
            EXPECT_EQ(dir.Bytes(kGame), *c.gameAfter);
        } else {
            EXPECT_FALSE(dir.Has(kGame));
        }
    }
}

TEST_F(History, HelpAndVersionGoToStandardOutput) {
    for (const char* flag : {"--help", "--version"}) {
        const char* argv[] = {"vh-history", flag};
        std::ostringstream out, err;
        EXPECT_EQ(RunHistoryCommand(2, argv, out, err, kMorning), 0);
        EXPECT_TRUE(err.str().empty());
        EXPECT_NE(out.str().find("vh-history"), std::string::npos);
    }
    // The loop looks for the program name alone, so the help gets a run of its own to check
    // details that --version need not print.
    const char* argv[] = {"vh-history", "--help"};
    std::ostringstream out, err;
    RunHistoryCommand(2, argv, out, err, kMorning);
    EXPECT_NE(out.str().find("--drop-before N"), std::string::npos);
    EXPECT_NE(out.str().find("F6"), std::string::npos);
}

}  // namespace
}  // namespace vh
