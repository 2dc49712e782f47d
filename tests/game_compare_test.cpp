#include <gtest/gtest.h>


#include <algorithm>
#include <array>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "records/game_facts.h"
#include "records/game_history.h"
#include "records/hex_grid.h"
#include "records/record_layouts.h"
#include "support/game_dir.h"
#include "surface/png_writer.h"
#include "vh_atlas/atlas.h"
#include "vh_compare/game_compare.h"
#include "world/nation_names.h"

namespace vh {
namespace {

using testing::BuiltProgram;
using testing::GameDir;
using testing::ProgramRun;
using testing::RunBuiltProgram;

// Joins the encoded records in vector order with no header or gap, so kHexCount records make a
// complete game file; tests shorten the result to get damaged ones.
std::vector<std::uint8_t> Encode(const std::vector<HexRecord>& records) {
    std::vector<std::uint8_t> bytes;
    for (const HexRecord& r : records) {
        const auto b = EncodeHexRecord(r);
        bytes.insert(bytes.end(), b.begin(), b.end());
    }
    return bytes;
}

std::vector<std::uint8_t> EmptyMap() { return std::vector<std::uint8_t>(kHexCount * kMapRecordSize, 0); }

// RecordNumber counts from 1 and the vector from 0, hence the subtraction. The reference points
// into `records`, so the vector must not grow or go away while it is in use.
HexRecord& At(std::vector<HexRecord>& records, int column, int row) {
    return records[static_cast<std::size_t>(RecordNumber(column, row) - 1)];
}

// The old game: a town with a name at 1005 and a castle at 2012.
std::vector<HexRecord> OldGame() {
    std::vector<HexRecord> records(kHexCount);
    HexRecord& town = At(records, 10, 5);
    town.Name = PaddedName("Harrowgate");
    town.Nation = 3;
    town.Alliance = kFreePeople;
    town.Size = 3;
    HexRecord& castle = At(records, 20, 12);
    castle.Name = PaddedName("Greyspur");
    castle.Defenses = 3;
    castle.Docks = 1;
    // Each bridge is one bit for a hex side: the expected texts show 1 as NE, 4 as SE and 32 as
    // NW, so 1 | 4 prints as "NE, SE".
    castle.Bridges = 1 | 4;
    return records;
}

// Every field changed once, in four hexes; the lines in record order and,
// within a hex, in the order of the record's fields.
TEST(CompareGames, OneChangeInEveryFieldIsListedInOrder) {
    const std::vector<HexRecord> before = OldGame();
    std::vector<HexRecord> after = before;
    HexRecord& town = At(after, 10, 5);
    // The name column of the listing shows the new name, so the other changes in this hex also
    // appear under Harrowgate Keep.
    town.Name = PaddedName("Harrowgate Keep");
    town.Nation = 0;
    town.Alliance = kDarkServants;
    town.Size = 5;
    town.Capital = 1;
    HexRecord& castle = At(after, 20, 12);
    castle.Defenses = 0;
    castle.Docks = 2;
    castle.Hidden = 1;
    // Going from 5 (1 | 4) to 36 (4 | 32) removes NE, keeps SE and adds NW; the listing shows both
    // full sets, not just the sides that differ.
    castle.Bridges = 4 | 32;
    HexRecord& open = At(after, 1, 39);  // a hex with no name, last row
    open.FreeArmy = 1;
    open.DarkArmy = 1;
    HexRecord& corner = At(after, 44, 1);
    // An army value of 1 prints as plain Yes, while 2 keeps its number as "Yes (2)". Alliance is
    // set after the army but listed before it, since the order follows the record and not the
    // assignments.
    corner.NeutralArmy = 2;
    corner.Alliance = 7;

    ASSERT_FALSE(NationNameOf(1, 3).empty());
    const auto changes = CompareGames(ComparedGame{before, 1}, ComparedGame{after, 1});
    std::vector<std::string> lines;
    for (const auto& c : changes) lines.push_back(FormatChange(c));
    const std::vector<std::string> expected = {
        "4401  -                     Alliance: Unknown \u2192 7",
        "4401  -                     Neutral army: No \u2192 Yes (2)",
        "1005  Harrowgate Keep       Name: \"Harrowgate\" \u2192 \"Harrowgate Keep\"",
        "1005  Harrowgate Keep       Nation: " + std::string(NationNameOf(1, 3)) + " (3) \u2192 None",
        "1005  Harrowgate Keep       Alliance: Free People \u2192 Dark Servants",
        "1005  Harrowgate Keep       Size: Town \u2192 City",
        "1005  Harrowgate Keep       Capital: No \u2192 Yes",
        "2012  Greyspur              Defenses: Castle \u2192 None",
        "2012  Greyspur              Docks: Harbor \u2192 Port",
        "2012  Greyspur              Hidden: No \u2192 Yes",
        "2012  Greyspur              Bridges: NE, SE \u2192 SE, NW",
        "0139  -                     Free People army: No \u2192 Yes",
        "0139  -                     Dark Servants army: No \u2192 Yes",
    };
    EXPECT_EQ(lines, expected);
    EXPECT_EQ(FormatSummary(changes), "13 changes in 4 hexes.");
    // A hex number is column * 100 + row, so column 1, row 39 is 139, without the leading zero
    // that the listing prints. A hex appears once however many of its fields changed, and record
    // order puts row 1 before rows 5, 12 and 39.
    EXPECT_EQ(ChangedHexes(changes), (std::vector<int>{4401, 1005, 2012, 139}));
}

TEST(CompareGames, EqualGamesHaveNoChanges) {
    const auto changes = CompareGames(ComparedGame{OldGame(), 2}, ComparedGame{OldGame(), 2});
    EXPECT_TRUE(changes.empty());
    EXPECT_EQ(FormatSummary(changes), "No changes.");
}

// Values the panel has no text for, and names that differ only where the
// eye cannot see it, still show a difference.
TEST(CompareGames, OddValuesStayVisible) {
    const std::vector<HexRecord> before = OldGame();
    std::vector<HexRecord> after = before;
    HexRecord& town = At(after, 10, 5);
    town.Name[12] = '\0';  // a NUL where the padding had a blank
    town.Name[13] = '\x7F';  // and a DEL
    town.Size = 9;
    town.Nation = 40;
    HexRecord& castle = At(after, 20, 12);
    castle.Bridges = 1 | 4 | 128;
    castle.Docks = -1;
    HexRecord& corner = At(after, 44, 1);
    corner.Nation = -1;
    corner.Hidden = -1;
    corner.Bridges = 64;  // the first bit beyond the six sides
    ASSERT_FALSE(NationNameOf(2, 3).empty());
    const auto changes = CompareGames(ComparedGame{before, 2}, ComparedGame{after, 2});
    std::vector<std::string> shown;
    for (const auto& c : changes) shown.push_back(c.field + ": " + c.before + " -> " + c.after);
    const std::vector<std::string> expected = {
        "Nation: None -> -1",
        "Hidden: No -> Yes (-1)",
        "Bridges: None -> 64",
        "Name: \"Harrowgate\" -> \"Harrowgate  \\x00\\x7F\"",
        "Nation: " + std::string(NationNameOf(2, 3)) + " (3) -> 40",
        "Size: Town -> 9",
        "Docks: Harbor -> -1",
        "Bridges: NE, SE -> 133",
    };
    EXPECT_EQ(shown, expected);
    EXPECT_EQ(FormatSummary(changes), "8 changes in 3 hexes.");
}

// One change in one hex: a place deleted keeps its old name in the listing.
TEST(CompareGames, SummaryCountsOneOfEach) {
    std::vector<HexRecord> after = OldGame();
    At(after, 20, 12).Name = PaddedName("");
    const auto changes = CompareGames(ComparedGame{OldGame(), 1}, ComparedGame{after, 1});
    ASSERT_EQ(changes.size(), 1u);
    EXPECT_EQ(FormatChange(changes.front()), "2012  Greyspur              Name: \"Greyspur\" \u2192 (none)");
    EXPECT_EQ(FormatSummary(changes), "1 change in 1 hex.");
}

TEST(ReadGameFile, ScenarioFromTheNameAndRefusals) {
    GameDir dir;
    dir.Write("1650.004", Encode(OldGame()));
    dir.Write("backup.dat", Encode(OldGame()));
    auto shortGame = Encode(OldGame());
    // One byte less than a whole game: the last record is incomplete, and that is enough for a
    // refusal.
    shortGame.resize(shortGame.size() - 1);
    dir.Write("2950.001", shortGame);
    std::filesystem::create_directory(dir / "2950.002");

    std::string error;
    const auto game = ReadGameFile(dir / "1650.004", error);
    ASSERT_TRUE(game) << error;
    EXPECT_EQ(game->scenarioCode, 1);
    EXPECT_EQ(game->records, OldGame());
    const auto other = ReadGameFile(dir / "backup.dat", error);
    ASSERT_TRUE(other) << error;
    // A name that tells no scenario is still read, with 0 as its scenario code.
    EXPECT_EQ(other->scenarioCode, 0);

    for (const char* name : {"2950.001", "2950.002", "2950.003"}) {
        SCOPED_TRACE(name);
        // Emptied for each name, so that a message left by the previous one cannot satisfy the
        // search below.
        error.clear();
        EXPECT_FALSE(ReadGameFile(dir / name, error));
        EXPECT_NE(error.find(name), std::string::npos) << error;
    }
}

// Runs of the built program.
std::filesystem::path CompareProgram() { return BuiltProgram("vh-compare"); }

ProgramRun RunCompare(const GameDir& dir, const std::string& arguments) {
    return RunBuiltProgram(dir, "vh-compare", arguments);
}

TEST(CompareProgram, StatusAndListingAsDiffHasThem) {
    if (!std::filesystem::exists(CompareProgram())) GTEST_SKIP() << "vh-compare is not built";
    GameDir dir;
    std::vector<HexRecord> after = OldGame();
    At(after, 10, 5).Size = 4;
    At(after, 12, 7).DarkArmy = 1;
    dir.Write("Map.Dat", EmptyMap());
    dir.Write("1650.001", Encode(OldGame()));
    dir.Write("1650.002", Encode(after));
    dir.Write("1650.003", Encode(OldGame()));
    dir.Write("2950.001", Encode(OldGame()));
    auto shortGame = Encode(OldGame());
    shortGame.resize(100);
    dir.Write("1650.009", shortGame);
    const auto files = dir.Listing();

    const ProgramRun differ = RunCompare(dir, "1650.001 1650.002");
    EXPECT_EQ(differ.status, 1);
    EXPECT_EQ(differ.out,
              "1005  Harrowgate            Size: Town \u2192 Major Town\n"
              "1207  -                     Dark Servants army: No \u2192 Yes\n"
              "2 changes in 2 hexes.\n");

    const ProgramRun equal = RunCompare(dir, "1650.001 1650.003");
    EXPECT_EQ(equal.status, 0);
    EXPECT_EQ(equal.out, "No changes.\n");

    for (const char* arguments : {"1650.001 2950.001", "1650.001 1650.404", "1650.009 1650.001",
                                  "1650.001 1650.009", "1650.001", "", "1650.001 1650.002 1650.003",
                                  "--bogus 1650.001 1650.002", "--picture", "--picture out.txt 1650.001 1650.002"}) {
        SCOPED_TRACE(arguments);
        const ProgramRun r = RunCompare(dir, arguments);
        EXPECT_EQ(r.status, 2);
        EXPECT_EQ(r.out, "");
    }
    EXPECT_EQ(RunCompare(dir, "--help").status, 0);
    EXPECT_EQ(dir.Listing(), files);
}

// GAMEFILE@N on either side is version N of the game kept in varnholt.db; a
// version that is not there or is damaged is trouble.
TEST(CompareProgram, KeptVersionsOnEitherSide) {
    if (!std::filesystem::exists(CompareProgram())) GTEST_SKIP() << "vh-compare is not built";
    GameDir dir;
    std::vector<HexRecord> after = OldGame();
    At(after, 10, 5).Size = 4;
    const GameHistory history(dir.Path(), "1650.001");
    ASSERT_EQ(history.Keep(Encode(OldGame()), 0).number, 1);
    std::vector<HexRecord> damaged = after;
    At(damaged, 3, 3).Name = PaddedName("Qzxq");
    ASSERT_EQ(history.Keep(Encode(damaged), 0).number, 2);
    ASSERT_TRUE(testing::DamageDatabaseAt(dir, "Qzxq"));
    std::filesystem::create_directory(dir / "history");
    dir.Write("1650.001", Encode(after));
    dir.Write("1650.002", Encode(OldGame()));
    const std::string line = "1005  Harrowgate            Size: Town \u2192 Major Town\n1 change in 1 hex.\n";

    for (const char* arguments : {"1650.001@1 1650.001", "1650.002 1650.001", "1650.002 history/../1650.001"}) {
        SCOPED_TRACE(arguments);
        const ProgramRun r = RunCompare(dir, arguments);
        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(r.out, line);
    }
    EXPECT_EQ(RunCompare(dir, "1650.001@1 1650.002").status, 0);
    for (const char* arguments : {"1650.001@2 1650.001", "1650.001 1650.001@3", "1650.002@1 1650.001",
                                  "1650.001 history", "history/1650.001 1650.001"}) {
        SCOPED_TRACE(arguments);
        const ProgramRun r = RunCompare(dir, arguments);
        EXPECT_EQ(r.status, 2);
        EXPECT_EQ(r.out, "");
    }
}

// The picture is the new game's atlas with the changed hexes ringed; without
// Map.Dat beside the new game it is trouble, and nothing is listed.
TEST(CompareProgram, PictureRingsTheChangedHexes) {
    if (!std::filesystem::exists(CompareProgram())) GTEST_SKIP() << "vh-compare is not built";
    GameDir dir;
    std::vector<HexRecord> after = OldGame();
    At(after, 10, 5).Size = 4;
    At(after, 12, 8).Hidden = 1;
    dir.Write("2950.001", Encode(OldGame()));
    dir.Write("2950.002", Encode(after));

    const ProgramRun noMap = RunCompare(dir, "--picture changes.png 2950.001 2950.002");
    EXPECT_EQ(noMap.status, 2);
    EXPECT_EQ(noMap.out, "");
    EXPECT_FALSE(dir.Has("changes.png"));

    dir.Write("Map.Dat", EmptyMap());
    const ProgramRun r = RunCompare(dir, "--picture changes.png 2950.001 2950.002");
    EXPECT_EQ(r.status, 1);
    const auto png = ReadPng(dir / "changes.png");
    ASSERT_TRUE(png);
    // The default layout is the one the program draws with. Equal sizes mean one picture pixel for
    // each layout pixel, so layout coordinates can be used directly below.
    const AtlasLayout layout;
    ASSERT_EQ(png->width, layout.Width());
    ASSERT_EQ(png->height, layout.Height());
    struct Probe {
        int column, row;
        bool ringed;
    };
    // Two changed hexes, a neighbour of one of them (11,5 beside 10,5) and an unchanged castle, so
    // a ring drawn too widely or around named places would be noticed.
    for (const Probe p : {Probe{10, 5, true}, Probe{12, 8, true}, Probe{11, 5, false}, Probe{20, 12, false}}) {
        SCOPED_TRACE(::testing::Message() << p.column << "," << p.row);
        const int x = layout.HexX(p.column, p.row);
        const int y = layout.HexY(p.row);
        EXPECT_EQ(png->IndexAt(x - 19, y + 26) == Index(kMarkColour), p.ringed);
        EXPECT_EQ(png->IndexAt(x, y + 1) == Index(kMarkColour), p.ringed);
        EXPECT_EQ(png->IndexAt(x + 16, y + 24), 9);  // open sea inside, clear of the icons
    }
}

// --older-than N keeps the hexes whose facts in the new game are more than N
// turns old by their oldest stamped group, and those never stamped; the
// ages come from the game's turn and stamps, or from those kept with the
// version named.
TEST(CompareProgram, OlderThanKeepsTheHexesOlderThanSoManyTurnsAndTheNeverStamped) {
    if (!std::filesystem::exists(CompareProgram())) GTEST_SKIP() << "vh-compare is not built";
    GameDir dir;
    std::vector<HexRecord> after = OldGame();
    At(after, 10, 5).Size = 4;
    At(after, 12, 7).DarkArmy = 1;
    At(after, 3, 3).Bridges = 5;
    At(after, 20, 20).FreeArmy = 1;
    dir.Write("Map.Dat", EmptyMap());
    dir.Write("1650.001", Encode(OldGame()));
    dir.Write("1650.002", Encode(after));
    // In turn 12: 1005 entered this turn, 1207 three turns ago beside a
    // group of this turn, 0303 seven turns ago, 2020 never.
    const GameFacts facts(dir.Path(), "1650.002");
    ASSERT_TRUE(facts.SetTurn(12).Written());
    ASSERT_TRUE(facts
                    .Replace({{RecordNumber(10, 5), RecordNumber(12, 7), RecordNumber(3, 3)},
                              std::vector<FactStamp>{{RecordNumber(3, 3), FactGroup::Bridges, 5, ""},
                                                     {RecordNumber(10, 5), FactGroup::Centre, 12, ""},
                                                     {RecordNumber(12, 7), FactGroup::Centre, 12, ""},
                                                     {RecordNumber(12, 7), FactGroup::DarkArmy, 9, "Ostmark"}},
                              std::nullopt})
                    .Written());
    ASSERT_EQ(GameHistory(dir.Path(), "1650.002").KeepGameFile(1'800'000'000, "turn 12").number, 1);
    // Eight turns on, the version keeps the ages of turn 12.
    ASSERT_TRUE(facts.SetTurn(20).Written());

    struct Case {
        const char* arguments;
        std::vector<std::string> hexes;  // the hexes listed, in order
    };
    const Case cases[] = {
        {"--older-than 0 1650.001 1650.002@1", {"0303", "1207", "2020"}},
        {"--older-than 2 1650.001 1650.002@1", {"0303", "1207", "2020"}},
        {"--older-than 3 1650.001 1650.002@1", {"0303", "2020"}},
        {"--older-than=6 1650.001 1650.002@1", {"0303", "2020"}},
        {"--older-than 7 1650.001 1650.002@1", {"2020"}},
        {"--older-than 7 1650.001 1650.002", {"0303", "1005", "1207", "2020"}},
        {"--older-than 8 1650.001 1650.002", {"0303", "1207", "2020"}},
        {"--older-than 11 1650.001 1650.002", {"0303", "2020"}},
        {"--older-than 100 1650.001 1650.002", {"2020"}},
        {"1650.001 1650.002", {"0303", "1005", "1207", "2020"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.arguments);
        const ProgramRun r = RunCompare(dir, c.arguments);
        EXPECT_EQ(r.status, 1) << r.err;
        std::vector<std::string> listed;
        std::string line;
        for (std::size_t at = 0; at < r.out.size(); at = r.out.find('\n', at) + 1) {
            line = r.out.substr(at, r.out.find('\n', at) - at);
            if (line.size() > 4 && line[4] == ' ') listed.push_back(line.substr(0, 4));
        }
        EXPECT_EQ(listed, c.hexes) << r.out;
        EXPECT_EQ(line, FormatSummary(c.hexes.size(), c.hexes.size())) << "the summary counts what is listed";
    }

    // Nothing old enough among the changes is "no changes".
    At(after, 20, 20).FreeArmy = 0;
    dir.Write("1650.003", Encode(after));
    ASSERT_TRUE(GameFacts(dir.Path(), "1650.003").SetTurn(12).Written());
    const ProgramRun none = RunCompare(dir, "--older-than 100 1650.001 1650.003");
    EXPECT_EQ(none.status, 1) << "never stamped hexes are older than any number";
    ASSERT_TRUE(GameFacts(dir.Path(), "1650.003")
                    .Replace({{RecordNumber(10, 5), RecordNumber(12, 7), RecordNumber(3, 3)},
                              std::vector<FactStamp>{{RecordNumber(3, 3), FactGroup::Bridges, 12, ""},
                                                     {RecordNumber(10, 5), FactGroup::Centre, 12, ""},
                                                     {RecordNumber(12, 7), FactGroup::DarkArmy, 11, ""}},
                              std::nullopt})
                    .Written());
    const ProgramRun fresh = RunCompare(dir, "--older-than 1 1650.001 1650.003");
    EXPECT_EQ(fresh.status, 0);
    EXPECT_EQ(fresh.out, "No changes.\n");

    for (const char* arguments : {"--older-than 1650.001 1650.002", "--older-than -1 1650.001 1650.002",
                                  "--older-than 1.5 1650.001 1650.002", "--older-than x 1650.001 1650.002",
                                  "--older-than 2 1650.001 1650.002@4"}) {
        SCOPED_TRACE(arguments);
        const ProgramRun r = RunCompare(dir, arguments);
        EXPECT_EQ(r.status, 2);
        EXPECT_EQ(r.out, "");
    }
    // A database that cannot be read is trouble, not an answer.
    dir.Write("varnholt.db", std::vector<std::uint8_t>(4096, 'x'));
    EXPECT_EQ(RunCompare(dir, "--older-than 2 1650.001 1650.002").status, 2);
}

}  // namespace
}  // namespace vh

namespace vh {
namespace {

// A note's text, marks and sharing are what a comparison sees; its turn and
// whose map it came from are not changes of the game.
TEST(CompareNotes, AddedChangedAndClearedOneLineAHex) {
    const std::vector<HexRecord> game = OldGame();
    const int town = RecordNumber(10, 5), castle = RecordNumber(20, 12), empty = RecordNumber(2, 2);
    const HexNote watch{town, "fleet in the bay", "ring", 9, true, ""};
    struct Case {
        const char* what;
        std::vector<HexNote> before, after;
        std::vector<std::string> lines;
    };
    const Case cases[] = {
        {"added", {}, {watch},
         {"1005  Harrowgate            Note: (none) \u2192 \"fleet in the bay\" (ring, shared)"}},
        {"cleared", {watch}, {}, {"1005  Harrowgate            Note: \"fleet in the bay\" (ring, shared) \u2192 (none)"}},
        {"text changed", {watch}, {{town, "fleet gone", "ring", 9, true, ""}},
         {"1005  Harrowgate            Note: \"fleet in the bay\" (ring, shared) \u2192 \"fleet gone\" (ring, shared)"}},
        {"marks changed", {watch}, {{town, "fleet in the bay", "ring,skull", 9, true, ""}},
         {"1005  Harrowgate            Note: \"fleet in the bay\" (ring, shared) \u2192 "
          "\"fleet in the bay\" (ring, skull, shared)"}},
        {"made private", {watch}, {{town, "fleet in the bay", "ring", 9, false, ""}},
         {"1005  Harrowgate            Note: \"fleet in the bay\" (ring, shared) \u2192 \"fleet in the bay\" (ring, private)"}},
        {"only the turn and the source differ", {watch}, {{town, "fleet in the bay", "ring", 12, true, "Bren"}}, {}},
        {"three hexes in record order, the unchanged one left out",
         {watch, {castle, "walls", "", 3, false, ""}},
         {{empty, "", "flag", 2, false, ""}, watch, {castle, "walls down", "", 3, false, ""}},
         {"0202  -                     Note: (none) \u2192 \"\" (flag, private)",
          "2012  Greyspur              Note: \"walls\" (private) \u2192 \"walls down\" (private)"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<std::string> lines;
        for (const FieldChange& f : CompareNotes({game, 1}, c.before, {game, 1}, c.after)) lines.push_back(FormatChange(f));
        EXPECT_EQ(lines, c.lines);
    }
}

// vh-compare lists the notes' changes among the records', hex by hex, and
// counts them in its summary; a database it cannot read leaves the records
// compared and says what it left out.
TEST(CompareProgram, NotesBetweenAVersionAndNowAndBetweenGames) {
    if (!std::filesystem::exists(CompareProgram())) GTEST_SKIP() << "vh-compare is not built";
    GameDir dir;
    std::vector<HexRecord> after = OldGame();
    At(after, 10, 5).Size = 4;
    At(after, 20, 12).DarkArmy = 1;
    dir.Write("1650.001", Encode(OldGame()));
    const GameFacts facts(dir.Path(), "1650.001");
    const int town = RecordNumber(10, 5), castle = RecordNumber(20, 12);
    ASSERT_TRUE(facts.Replace({{castle}, std::nullopt, std::vector<HexNote>{{castle, "walls", "", 3, false, ""}}}).Written());
    ASSERT_EQ(GameHistory(dir.Path(), "1650.001").KeepGameFile(0).number, 1);
    dir.Write("1650.001", Encode(after));
    ASSERT_TRUE(facts.Replace({{town, castle}, std::nullopt,
                               std::vector<HexNote>{{town, "fleet", "ring", 4, true, ""}}}).Written());
    const std::string listing =
        "1005  Harrowgate            Size: Town \u2192 Major Town\n"
        "1005  Harrowgate            Note: (none) \u2192 \"fleet\" (ring, shared)\n"
        "2012  Greyspur              Dark Servants army: No \u2192 Yes\n"
        "2012  Greyspur              Note: \"walls\" (private) \u2192 (none)\n"
        "4 changes in 2 hexes.\n";
    const ProgramRun sinceVersion = RunCompare(dir, "1650.001@1 1650.001");
    EXPECT_EQ(sinceVersion.status, 1);
    EXPECT_EQ(sinceVersion.out, listing);

    // Another game of the directory without notes of its own.
    dir.Write("1650.002", Encode(OldGame()));
    const ProgramRun games = RunCompare(dir, "1650.002 1650.001");
    EXPECT_EQ(games.out, "1005  Harrowgate            Size: Town \u2192 Major Town\n"
                         "1005  Harrowgate            Note: (none) \u2192 \"fleet\" (ring, shared)\n"
                         "2012  Greyspur              Dark Servants army: No \u2192 Yes\n"
                         "3 changes in 2 hexes.\n");
    // Only notes differ: the games differ.
    dir.Write("1650.003", Encode(after));
    EXPECT_EQ(RunCompare(dir, "1650.003 1650.001").status, 1);

    dir.Write("varnholt.db", std::vector<std::uint8_t>(4096, 0x5A));
    const ProgramRun blind = RunCompare(dir, "1650.002 1650.001");
    EXPECT_EQ(blind.status, 1);
    EXPECT_EQ(blind.out, "1005  Harrowgate            Size: Town \u2192 Major Town\n"
                         "2012  Greyspur              Dark Servants army: No \u2192 Yes\n"
                         "2 changes in 2 hexes.\n");
    EXPECT_NE(blind.err.find("notes not compared"), std::string::npos) << blind.err;
}

}  // namespace
}  // namespace vh
