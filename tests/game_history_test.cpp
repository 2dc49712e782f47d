#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <chrono>
#include <functional>
#include <numeric>
#include <thread>
#include <tuple>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "records/directory_lock.h"
#include "records/game_facts.h"
#include "records/game_history.h"
#include "records/hex_grid.h"
#include "records/record_layouts.h"
#include "records/sha256.h"
#include "support/game_content.h"
#include "support/game_dir.h"
#include "support/lock_holder.h"
#include "support/unprivileged.h"
#include "vh_history/history_command.h"

namespace vh {
namespace {

namespace fs = std::filesystem;
using testing::GameDir;

constexpr const char* kGame = "2950.012";
// 2027-01-15 08:00:00 UTC, and a minute later for each further step.
constexpr KeptTime kMorning = 1800000000;

std::vector<std::uint8_t> Content(int changedHexes, char tag = 'a') { return testing::NamedContent(changedHexes, tag); }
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

TEST(Checksum, Sha256OfTheStandardTestStrings) {
    const auto digest = [](const std::string& text) {
        return Sha256Text(Sha256(std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size())));
    };
    EXPECT_EQ(digest(""), "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");
    EXPECT_EQ(digest("abc"), "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
    // 56 bytes: the padding takes a second block.
    EXPECT_EQ(digest("abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq"),
              "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1");
    EXPECT_EQ(digest(std::string(1000000, 'a')), "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0");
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

TEST_F(History, KeepWritesOneRowAndSkipsAnEqualNewest) {
    KeepVersions({{&kA, "turn 1"}, {&kB, ""}});
    const auto again = history.Keep(kB, kMorning + 600);
    EXPECT_EQ(again.outcome, GameHistory::KeepOutcome::AlreadyKept);
    EXPECT_EQ(again.number, 2);
    // Equal to an older version but not the newest: kept again.
    EXPECT_EQ(history.Keep(kA, kMorning + 700).number, 3);

    std::string error;
    EXPECT_EQ(history.Read(1, error), kA);
    EXPECT_EQ(history.Read(2, error), kB);
    EXPECT_FALSE(history.Read(4, error));
    EXPECT_EQ(error, "2950.012 has no version 4");
    const HistoryListing listing = history.List();
    ASSERT_EQ(listing.versions.size(), 3u);
    EXPECT_EQ(listing.versions[0].label, "turn 1");
    EXPECT_EQ(listing.versions[1].keptAt, kMorning + 60);
    EXPECT_EQ(listing.versions[1].hexesChanged, 1);
    EXPECT_EQ(listing.versions[2].hexesChanged, 1);
    // Everything is in the database; no folder is made.
    EXPECT_EQ(dir.Listing(), (std::vector<std::string>{"varnholt.db"}));
}

TEST_F(History, NumbersAreNeverReusedNorRunOut) {
    KeepVersions({{&kA, ""}, {&kB, ""}, {&kC, ""}});
    std::string error;
    const auto dropped = history.DropBefore(3, error);
    ASSERT_TRUE(dropped) << error;
    EXPECT_EQ(dropped->size(), 2u);
    EXPECT_EQ(Numbers(), (std::vector<int>{3}));
    EXPECT_FALSE(history.List().versions.front().hexesChanged);
    // Even the newest version's number is not given again once it has gone.
    ASSERT_TRUE(history.DropBefore(4, error));
    EXPECT_EQ(history.Keep(kB, kMorning).number, 4);
}

void DamageInPlace(const GameDir& dir, const std::string& marker) { ASSERT_TRUE(testing::DamageDatabaseAt(dir, marker)); }

TEST_F(History, ASameSizeDamagedVersionIsFoundByItsChecksumAndNeverRestored) {
    KeepVersions({{&kA, ""}, {&kB, "turn 2"}});
    WriteGame(kC);
    DamageInPlace(dir, "va");  // the name in B's first hex, the first one stored
    std::string error;
    EXPECT_FALSE(history.Read(2, error));
    EXPECT_EQ(error, "version 2 of 2950.012 is damaged: its bytes do not match their checksum");
    EXPECT_FALSE(history.WriteBack(2, error));
    EXPECT_EQ(dir.Bytes(kGame), kC);

    const HistoryCheck found = CheckGameDirectory(dir.Path(), false);
    EXPECT_EQ(found.problems,
              (std::vector<std::string>{"version 2 of 2950.012 is damaged: its bytes do not match their checksum"}));
    const HistoryCheck mended = CheckGameDirectory(dir.Path(), true);
    EXPECT_EQ(mended.unmended, 0);
    EXPECT_EQ(mended.repairs.size(), 1u);
    EXPECT_TRUE(CheckGameDirectory(dir.Path(), false).problems.empty());
    EXPECT_EQ(Numbers(), (std::vector<int>{1}));
    // The number of the version set aside is not given again.
    EXPECT_EQ(history.Keep(kC, kMorning).number, 3);
}

TEST_F(History, TheOldFolderIsImportedOnceAndLeftAsItWas) {
    const auto info = [](const std::string& text) { return std::vector<std::uint8_t>(text.begin(), text.end()); };
    fs::create_directories(VersionFolder());
    dir.Write("history/2950.012/0001.dat", kA);
    dir.Write("history/2950.012/0001.txt", info("kept 2027-01-15T08:00:00Z\nlabel turn 1\n"));
    dir.Write("history/2950.012/0002.dat", std::vector<std::uint8_t>(100, 0));  // damaged: short
    dir.Write("history/2950.012/0002.txt", info("kept 2027-01-15T08:01:00Z\n"));
    dir.Write("history/2950.012/0003.dat", kC);  // unfinished: no .txt
    dir.Write("history/2950.012/notes.txt", {1, 2});
    dir.Write("victim", {9, 9, 9});
    fs::create_symlink("../../victim", VersionFolder() / "0005.dat");
    dir.Write("history/2950.012/0005.txt", info("kept 2027-01-15T08:05:00Z\n"));
    dir.Write("history/2950.012/0007.dat", kA);
    dir.Write("history/2950.012/0007.txt", info("nonsense\n"));
    std::map<std::string, std::vector<std::uint8_t>> before;
    for (const auto& e : fs::directory_iterator(VersionFolder())) {
        before[e.path().filename().string()] = e.is_symlink() ? std::vector<std::uint8_t>{} : dir.Bytes("history/2950.012/" + e.path().filename().string());
    }

    const HistoryListing listing = history.List();
    EXPECT_EQ(Numbers(), (std::vector<int>{1, 3}));
    ASSERT_EQ(listing.versions.size(), 2u);
    EXPECT_EQ(listing.versions[0].label, "turn 1");
    EXPECT_EQ(listing.versions[0].keptAt, kMorning);
    EXPECT_EQ(listing.versions[1].hexesChanged, 3);
    const std::string notices = ::testing::PrintToString(listing.notices);
    for (const char* expected : {"0002.dat has 100 bytes where 0002.txt says 72,072", "0003.txt is missing",
                                 "0005.dat is a link, which is not followed", "0007.txt holds no time",
                                 "notes.txt is no part of any version"}) {
        EXPECT_NE(notices.find(expected), std::string::npos) << expected << " in " << notices;
    }
    std::string error;
    EXPECT_EQ(history.Read(3, error), kC);
    // Imported once: the next listing says nothing more, and numbers go on
    // above every number the folder had.
    EXPECT_TRUE(history.List().notices.empty());
    EXPECT_EQ(history.Keep(kB, kMorning).number, 8);
    for (const auto& [name, bytes] : before) {
        if (!bytes.empty()) {
            EXPECT_EQ(dir.Bytes("history/2950.012/" + name), bytes) << name;
        }
    }
    EXPECT_TRUE(fs::is_symlink(VersionFolder() / "0005.dat"));
    EXPECT_EQ(dir.Bytes("victim"), (std::vector<std::uint8_t>{9, 9, 9}));
}

TEST_F(History, CheckFindsWrongSizesAndLeftoversAndRepairTakesTheLeftoversAway) {
    KeepVersions({{&kA, ""}});
    dir.Write(kGame, {1, 2, 3});
    dir.Write("1650.004", kA);
    const std::string leftover = ".2950.012.999999999.Abcdefgh.part";  // of a process that has ended
    dir.Write(leftover, kB);
    fs::create_directories(VersionFolder());
    dir.Write("history/2950.012/" + leftover, kB);

    const HistoryCheck found = CheckGameDirectory(dir.Path(), false);
    EXPECT_EQ(found.problems, (std::vector<std::string>{
                                  "2950.012 has 3 bytes where a game file has 72,072",
                                  (dir / leftover).string() + " is a temporary file left by a program that ended",
                                  (VersionFolder() / leftover).string() + " is a temporary file left by a program that ended",
                              }));
    EXPECT_EQ(found.unmended, 3);
    EXPECT_TRUE(dir.Has(leftover));

    const HistoryCheck mended = CheckGameDirectory(dir.Path(), true);
    EXPECT_EQ(mended.repairs.size(), 2u);
    EXPECT_EQ(mended.unmended, 1) << "a game file's size is the player's to mend";
    EXPECT_FALSE(dir.Has(leftover));
    EXPECT_FALSE(fs::exists(VersionFolder() / leftover));
}

TEST_F(History, PlantedLinksAreNeverFollowed) {
    const std::vector<std::uint8_t> theirs = {7, 7, 7};
    struct Plant {
        const char* what;
        std::function<void(GameDir&)> plant;
        bool keeps;  // whether a keep still succeeds
    };
    const Plant plants[] = {
        {"the database", [](GameDir& d) { fs::create_symlink(d / "victim", d / "varnholt.db"); }, false},
        {"the journal",
         [](GameDir& d) {
             ASSERT_EQ(GameHistory(d.Path(), kGame).Keep(kA, kMorning).outcome, GameHistory::KeepOutcome::Kept);
             fs::create_symlink(d / "victim", d / "varnholt.db-journal");
         },
         false},
        {"history/",
         [](GameDir& d) {
             fs::create_directories(d / "elsewhere/2950.012");
             d.Write("elsewhere/2950.012/0001.dat", kA);
             d.Write("elsewhere/2950.012/0001.txt", {'k'});
             fs::create_symlink(d / "elsewhere", d / "history");
         },
         true},
        {"a game folder in history/",
         [](GameDir& d) {
             fs::create_directories(d / "history");
             fs::create_directories(d / "elsewhere");
             fs::create_symlink(d / "elsewhere", d / "history/2950.012");
         },
         true},
    };
    for (const Plant& p : plants) {
        SCOPED_TRACE(p.what);
        GameDir d;
        d.Write("victim", theirs);
        p.plant(d);
        const auto listingBefore = d.Listing();
        const GameHistory h(d.Path(), kGame);
        const auto result = h.Keep(kB, kMorning + 60);
        EXPECT_EQ(result.outcome, p.keeps ? GameHistory::KeepOutcome::Kept : GameHistory::KeepOutcome::Unavailable)
            << result.error;
        if (!p.keeps) {
            EXPECT_NE(result.error.find("varnholt.db"), std::string::npos) << result.error;
        }
        EXPECT_EQ(d.Bytes("victim"), theirs);
        if (fs::exists(d / "elsewhere/2950.012")) {
            EXPECT_EQ(d.Bytes("elsewhere/2950.012/0001.dat"), kA);
            EXPECT_EQ(Numbers(), std::vector<int>{});  // nothing here was imported into this scene
        }
    }
}

TEST_F(History, ADamagedOrForeignDatabaseIsNamedAndLeftAlone) {
    const std::vector<std::uint8_t> garbage(4096, 0x5a);
    dir.Write("varnholt.db", garbage);
    EXPECT_NE(history.List().trouble.find("varnholt.db"), std::string::npos);
    const auto result = history.Keep(kA, kMorning);
    EXPECT_EQ(result.outcome, GameHistory::KeepOutcome::Unavailable);
    EXPECT_NE(result.error.find("varnholt.db is damaged or is not a database"), std::string::npos) << result.error;
    EXPECT_EQ(dir.Bytes("varnholt.db"), garbage);
    EXPECT_EQ(CheckGameDirectory(dir.Path(), true).unmended, 1);
    EXPECT_EQ(dir.Bytes("varnholt.db"), garbage);

    // A sound SQLite file of another program, or of a later schema: the
    // header's application id (offset 68) and user version (offset 60).
    for (const auto& [offset, expected] : {std::pair<std::size_t, const char*>{68, "is not this program's database"},
                                           std::pair<std::size_t, const char*>{60, "has schema 3"}}) {
        SCOPED_TRACE(expected);
        GameDir d;
        const GameHistory h(d.Path(), kGame);
        ASSERT_EQ(h.Keep(kA, kMorning).outcome, GameHistory::KeepOutcome::Kept);
        auto bytes = d.Bytes("varnholt.db");
        bytes[offset + 3] = offset == 60 ? 3 : bytes[offset + 3] ^ 1;
        d.Write("varnholt.db", bytes);
        const auto result = h.Keep(kB, kMorning);
        EXPECT_EQ(result.outcome, GameHistory::KeepOutcome::Unavailable);
        EXPECT_NE(result.error.find(expected), std::string::npos) << result.error;
        EXPECT_NE(h.List().trouble.find(expected), std::string::npos);
        EXPECT_EQ(d.Bytes("varnholt.db"), bytes);
    }
}

TEST_F(History, ReadingLeavesTheDirectoryAsItWas) {
    WriteGame(kA);
    const auto readEverything = [&] {
        const auto before = dir.Listing();
        history.List();
        std::string error;
        history.Read(1, error);
        EXPECT_TRUE(CheckGameDirectory(dir.Path(), false).problems.empty());
        const char* argv[] = {"vh-history", "GAME"};
        const std::string game = (dir / kGame).string();
        argv[1] = game.c_str();
        std::ostringstream out, err;
        RunHistoryCommand(2, argv, out, err, kMorning);
        EXPECT_EQ(dir.Listing(), before) << "no database made, no journal left";
    };
    readEverything();
    KeepVersions({{&kA, ""}, {&kB, ""}});
    const auto db = dir.Bytes("varnholt.db");
    readEverything();
    EXPECT_EQ(dir.Bytes("varnholt.db"), db);
}

TEST_F(History, AnOldFolderInADirectoryThatCannotBeWrittenIsReadAsItIs) {
    testing::RunWithoutPrivileges([] {
        GameDir d;
        fs::create_directories(d / "history/2950.012");
        const std::string info = "kept 2027-01-15T08:00:00Z\nlabel turn 1\n";
        d.Write("history/2950.012/0001.dat", kA);
        d.Write("history/2950.012/0001.txt", {info.begin(), info.end()});
        ::chmod(d.Path().c_str(), 0555);
        const GameHistory h(d.Path(), kGame);
        const HistoryListing listing = h.List();
        std::string error;
        const auto bytes = h.Read(1, error);
        const auto keep = h.Keep(kB, kMorning);
        ::chmod(d.Path().c_str(), 0755);
        ASSERT_EQ(listing.versions.size(), 1u);
        EXPECT_EQ(listing.versions[0].label, "turn 1");
        EXPECT_EQ(bytes, kA) << error;
        EXPECT_EQ(keep.outcome, GameHistory::KeepOutcome::Failed);
        EXPECT_FALSE(d.Has("varnholt.db"));
    });
}

TEST_F(History, TheLastVersionNumberIsNeverOverwritten) {
    fs::create_directories(VersionFolder());
    const std::string info = "kept 2027-01-15T08:00:00Z\n";
    dir.Write("history/2950.012/999999999.dat", kA);
    dir.Write("history/2950.012/999999999.txt", {info.begin(), info.end()});
    ASSERT_EQ(Numbers(), (std::vector<int>{999999999}));
    const auto result = history.Keep(kB, kMorning);
    EXPECT_EQ(result.outcome, GameHistory::KeepOutcome::Failed);
    EXPECT_NE(result.error.find("has used every version number"), std::string::npos) << result.error;
    std::string error;
    EXPECT_EQ(history.Read(999999999, error), kA);
}

TEST_F(History, AGameFileIsKeptOnlyAsFarAsItsRecords) {
    // A huge sparse file: what lies past the records is no part of the game.
    WriteGame(kB);
    fs::resize_file(dir / kGame, std::uintmax_t{2} << 30);
    ASSERT_EQ(history.KeepGameFile(kMorning).outcome, GameHistory::KeepOutcome::Kept);
    std::string error;
    EXPECT_EQ(history.Read(1, error), kB);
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
void TwoVersionsNowC(Scene& h) {
    h.KeepVersions({{&kA, "turn 1"}, {&kB, ""}});
    h.WriteGame(kC);
}
// Version 1 kept before the game had a turn, 2 at turn 13 with the label
// the map utility's F8 gives, 3 at turn 14 with a label of its own; the
// game is at turn 15 now.
void VersionsWithTurnsNowC(Scene& h) {
    const GameFacts facts(h.dir.Path(), kGame);
    KeptTime t = kMorning;
    for (const auto& [content, turn, label] : {std::tuple{&kA, 0, ""}, std::tuple{&kB, 13, "turn 13"},
                                                std::tuple{&kC, 14, "before the battle"}}) {
        ASSERT_TRUE(facts.SetTurn(turn).Written());
        ASSERT_EQ(h.history.Keep(*content, t, label).outcome, GameHistory::KeepOutcome::Kept);
        t += 60;
    }
    ASSERT_TRUE(facts.SetTurn(15).Written());
    h.WriteGame(kA);
}
int TurnOf(const Scene& h) { return GameFacts(h.dir.Path(), kGame).Read().turn; }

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
    {"restore of a version with the same records and other stamps",
     [](Scene& h) {
         h.KeepVersions({{&kA, "turn 1"}});
         ASSERT_TRUE(GameFacts(h.dir.Path(), kGame).Replace({{5}, {{{5, FactGroup::Centre, 2, ""}}}, std::nullopt}).Written());
         h.WriteGame(kA);
     },
     {"GAME", "--restore", "1"}, 0, std::nullopt, "the content it replaced is version 2", {1, 2}, &kA},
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
    {"the history folder is no game",
     [](Scene& h) {
         TwoVersionsNowC(h);
         fs::create_directory(h.dir / "history");
     }, {"HISTORY"}, 2, std::nullopt, "not a game file", {1, 2},
     &kC},
    {"a damaged newest version is listed and reported",
     [](Scene& h) {
         TwoVersionsNowC(h);
         DamageInPlace(h.dir, "va");
     },
     {"GAME"}, 2,
     "   1  2027-01-15 08:00  -          turn 1\n"
     "   2  2027-01-15 08:01  1 hex\n"
     " now  2027-01-15 09:00  -\n",
     "version 2 of 2950.012 is damaged: its bytes do not match their checksum", {1, 2}, &kC},
    {"the line of the file now is never older than the versions above it",
     [](Scene& h) {
         h.KeepVersions({{&kA, ""}, {&kB, ""}});
         h.dir.Write(kGame, kB);
         SetModified(h.dir / kGame, kMorning - 3600);
     },
     {"GAME"}, 0,
     "   1  2027-01-15 08:00  -\n"
     "   2  2027-01-15 08:01  1 hex\n"
     " now  2027-01-15 08:01  0 hexes\n",
     "", {1, 2}, &kB},
    {"an old folder's stray file is named on import, the listing stands",
     [](Scene& h) {
         TwoVersionsNowC(h);
         fs::create_directories(h.dir / "history/2950.012");
         h.dir.Write("history/2950.012/photo.jpg", {0});
     },
     {"GAME"}, 0, std::nullopt, "history/2950.012/photo.jpg is no part of any version", {1, 2}, &kC},
    {"a history that is a file is no matter any more",
     [](Scene& h) {
         h.WriteGame(kC);
         h.dir.Write("history", {0});
     },
     {"GAME", "--keep"}, 0, std::nullopt, "kept 2950.012 as version 1", {1}, &kC},
    {"drop of the newest version is refused", ThreeVersionsNowC, {"GAME", "--drop-before", "9"}, 2, std::nullopt,
     "version 3 is the newest version of 2950.012; nothing dropped", {1, 2, 3}, &kC},
    {"drop of every version with --all, each one named", ThreeVersionsNowC, {"GAME", "--drop-before", "9", "--all"},
     0, std::nullopt, "dropped    3  2027-01-15 08:02             turn 3\nvh-history: dropped 3 versions before 9", {}, &kC},
    {"--all only goes with --drop-before", ThreeVersionsNowC, {"GAME", "--all"}, 2, std::nullopt, "requires",
     {1, 2, 3}, &kC},
    {"an unknown option is named", ThreeVersionsNowC, {"GAME", "--frobnicate"}, 2, std::nullopt,
     "no such option: --frobnicate", {1, 2, 3}, &kC},
    {"an unknown option is named even without a game file", [](Scene&) {}, {"--frobnicate"}, 2, std::nullopt,
     "no such option: --frobnicate", {}, nullptr},
    {"the listing with turns: a column before the labels, the turn now last", VersionsWithTurnsNowC, {"GAME"}, 0,
     "   1  2027-01-15 08:00  -          -\n"
     "   2  2027-01-15 08:01  1 hex      turn 13\n"
     "   3  2027-01-15 08:02  2 hexes    turn 14    before the battle\n"
     " now  2027-01-15 09:00  3 hexes    turn 15\n",
     "", {1, 2, 3}, &kA},
    {"--turn sets the game's turn", ThreeVersionsNowC, {"GAME", "--turn", "15"}, 0, std::nullopt,
     "2950.012 is at turn 15", {1, 2, 3}, &kC},
    {"--turn of a negative number", ThreeVersionsNowC, {"GAME", "--turn", "-3"}, 2, std::nullopt, "", {1, 2, 3},
     &kC},
    {"--turn of what is not a number", ThreeVersionsNowC, {"GAME", "--turn", "15b"}, 2, std::nullopt,
     "15b is not a turn", {1, 2, 3}, &kC},
    {"--turn without a game file", [](Scene&) {}, {"GAME", "--turn", "4"}, 2, std::nullopt, "no such game file", {},
     nullptr},
    {"--turn with another action", ThreeVersionsNowC, {"GAME", "--turn", "4", "--keep"}, 2, std::nullopt,
     "excludes", {1, 2, 3}, &kC},
    {"check of a sound directory", ThreeVersionsNowC, {"GAME", "--check"}, 0, std::nullopt, "are sound", {1, 2, 3},
     &kC},
    {"check of a damaged version, then repair", [](Scene& h) {
         ThreeVersionsNowC(h);
         DamageInPlace(h.dir, "va");
     },
     {"GAME", "--check", "--repair"}, 0, "problem: version 2 of 2950.012 is damaged: its bytes do not match their checksum\n"
     "repaired: set version 2 of 2950.012 aside in varnholt.db\n", "", {1, 3}, &kC},
};

TEST_F(History, CommandCases) {
    for (const CommandCase& c : kCommandCases) {
        SCOPED_TRACE(c.what);
        Scene scene;
        c.setup(scene);
        const GameDir& dir = scene.dir;

        std::vector<std::string> args = {"vh-history"};
        for (const std::string& a : c.args) {
            args.push_back(a == "GAME" ? (dir / kGame).string() : a == "HISTORY" ? (dir / "history").string() : a);
        }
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
        EXPECT_EQ(scene.Numbers(), c.versionsAfter);
        if (c.args.size() >= 3 && c.args[1] == "--turn") {
            EXPECT_EQ(TurnOf(scene), status == 0 ? std::stoi(c.args[2]) : 0) << "set only when done";
        }
        if (c.gameAfter != nullptr) {
            EXPECT_EQ(dir.Bytes(kGame), *c.gameAfter);
        } else {
            EXPECT_FALSE(dir.Has(kGame));
        }
    }
}

// Hexes marked seen after a version was kept change only the stamps: a
// restore of that version brings its stamps back, the ones given up kept
// first as a version of their own.
TEST_F(History, ARestoreOfTheSameRecordsBringsBackTheVersionsStamps) {
    const GameFacts facts(dir.Path(), kGame);
    const std::vector<FactStamp> kept = {{5, FactGroup::Centre, 1, ""}};
    const std::vector<FactStamp> marked = {{5, FactGroup::Centre, 2, ""}, {9, FactGroup::Bridges, 2, ""}};
    ASSERT_TRUE(facts.Replace({{5}, kept, std::nullopt}).Written());
    KeepVersions({{&kA, "turn 1"}});
    ASSERT_TRUE(facts.Replace({{5, 9}, marked, std::nullopt}).Written());
    WriteGame(kA);
    const std::string game = (dir / kGame).string();
    const char* argv[] = {"vh-history", game.c_str(), "--restore", "1"};
    std::ostringstream out, err;
    EXPECT_EQ(RunHistoryCommand(4, argv, out, err, kMorning + 7200), 0) << err.str();
    EXPECT_EQ(facts.Read().facts.stamps, kept);
    std::string error;
    EXPECT_EQ(facts.OfVersion(2, error)->stamps, marked);
    EXPECT_EQ(dir.Bytes(kGame), kA);
    std::ostringstream again;
    EXPECT_EQ(RunHistoryCommand(4, argv, out, again, kMorning + 7300), 1) << "now nothing differs";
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

namespace turns {

using namespace std::chrono_literals;

using testing::LockHolder;

TEST(HistoryTurns, KeepsAtTheSameTimeGetNumbersOfTheirOwnAndKeepTheirLabels) {
    GameDir dir;
    constexpr int kRounds = 10;
    // Real processes, each keeping content of its own with a label of its own.
    std::vector<pid_t> children;
    for (int who = 0; who < 2; ++who) {
        const pid_t pid = ::fork();
        if (pid == 0) {
            const GameHistory h(dir.Path(), kGame);
            bool ok = true;
            for (int round = 0; round < kRounds; ++round) {
                const auto content = Content(1 + round, static_cast<char>('a' + who));
                ok = h.Keep(content, kMorning, "p" + std::to_string(who) + "r" + std::to_string(round)).outcome ==
                         GameHistory::KeepOutcome::Kept &&
                     ok;
            }
            ::_exit(ok ? 0 : 1);
        }
        children.push_back(pid);
    }
    for (pid_t pid : children) {
        int status = -1;
        ::waitpid(pid, &status, 0);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }
    const HistoryListing listing = GameHistory(dir.Path(), kGame).List();
    std::vector<std::string> labels;
    std::vector<int> numbers;
    for (const KeptVersion& v : listing.versions) {
        labels.push_back(v.label);
        numbers.push_back(v.number);
    }
    std::sort(labels.begin(), labels.end());
    std::vector<std::string> expected;
    for (int who = 0; who < 2; ++who)
        for (int round = 0; round < kRounds; ++round) expected.push_back("p" + std::to_string(who) + "r" + std::to_string(round));
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(labels, expected);
    std::vector<int> oneToTwenty(2 * kRounds);
    std::iota(oneToTwenty.begin(), oneToTwenty.end(), 1);
    EXPECT_EQ(numbers, oneToTwenty);
    EXPECT_TRUE(CheckGameDirectory(dir.Path(), false).problems.empty());

    // Two real vh-history --keep of the same file at once: one keeps it, the
    // other finds it kept; neither fails.
    dir.Write(kGame, kC);
    const GameDir capture;
    const std::string program = testing::BuiltProgram("vh-history").string();
    const std::string command = "cd '" + dir.Path().string() + "' && { '" + program + "' " + kGame + " --keep x & '" +
                                program + "' " + kGame + " --keep y & wait %1; a=$?; wait %2; echo $a $?; } >'" +
                                (capture / "out").string() + "' 2>&1";
    ASSERT_EQ(std::system(command.c_str()), 0);
    const auto said = capture.Bytes("out");
    const std::string text(said.begin(), said.end());
    EXPECT_TRUE(text.find("0 1\n") != std::string::npos || text.find("1 0\n") != std::string::npos) << text;
    EXPECT_EQ(GameHistory(dir.Path(), kGame).List().versions.size(), 2u * kRounds + 1);
}

TEST(HistoryTurns, AKeepWaitsForAnotherProgramsTurnThenKeeps) {
    GameDir dir;
    dir.Write(kGame, kA);
    LockHolder other(dir, 400ms);
    ASSERT_GT(other.pid, 0);
    const testing::ProgramRun run = testing::RunBuiltProgram(dir, "vh-history", std::string(kGame) + " --keep waited");
    other.End();
    EXPECT_EQ(run.status, 0) << run.err;
    ASSERT_EQ(GameHistory(dir.Path(), kGame).List().versions.size(), 1u);
    EXPECT_EQ(GameHistory(dir.Path(), kGame).List().versions[0].label, "waited");
}

TEST(HistoryTurns, ABusyDirectoryIsSaidSoAndNothingChanges) {
    GameDir dir;
    dir.Write(kGame, kA);
    ASSERT_EQ(GameHistory(dir.Path(), kGame).KeepGameFile(kMorning).outcome, GameHistory::KeepOutcome::Kept);
    dir.Write(kGame, kB);
    const auto before = dir.Bytes("varnholt.db");
    LockHolder other(dir, 0ms);
    ASSERT_GT(other.pid, 0);
    const std::string game = (dir / kGame).string();
    for (const std::vector<std::string>& words : {std::vector<std::string>{"vh-history", game, "--keep", "late"},
                                                  std::vector<std::string>{"vh-history", game, "--restore", "1"}}) {
        SCOPED_TRACE(words[2]);
        std::vector<const char*> argv;
        for (const auto& w : words) argv.push_back(w.c_str());
        std::ostringstream out, err;
        EXPECT_EQ(RunHistoryCommand(static_cast<int>(argv.size()), argv.data(), out, err, kMorning), 2);
        EXPECT_NE(err.str().find("is in use by another program"), std::string::npos) << err.str();
    }
    other.End();
    EXPECT_EQ(dir.Bytes("varnholt.db"), before);
    EXPECT_EQ(dir.Bytes(kGame), kB);
}

}  // namespace turns

}  // namespace
}  // namespace vh
