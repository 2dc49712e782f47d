// The world compiler on the small island of tests/fixtures/world/good: its
// output byte for byte, and each refusal with the file, line and reason.
#include "tools/world_compiler/world_compiler.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>

#include "records/hex_grid.h"
#include "records/record_layouts.h"
#include "support/game_dir.h"

namespace vh {
namespace {

using world::CompileWorld;
using world::WorldSources;

const std::filesystem::path kGoodFixture = std::filesystem::path(VH_SOURCE_DIR) / "tests/fixtures/world/good";

// Reads the fixture afresh on each call, so a test can edit the sources it gets without changing
// another test's. ASSERT works only in functions returning void, so a failed read is recorded with
// EXPECT and the caller goes on with empty sources.
WorldSources goodSources() {
    std::string error;
    auto s = world::ReadWorldSources(kGoodFixture, error);
    EXPECT_TRUE(s.has_value()) << error;
    return s.value_or(WorldSources{});
}

// Turns a hex number, column times 100 plus row, into the record number that keys the maps below:
// 1311 is column 13, row 11. Record numbers start at 1, which is why mapFile and hexFile count
// from 1 to kHexCount.
int rec(int hexNumber) { return RecordNumber(HexNumberColumn(hexNumber), HexNumberRow(hexNumber)); }

// The island's map records, written out by hand: terrain, coast sides,
// rivers, bridges kept in the old way, crossings and roads.
struct MapHex {
    // Written without a leading zero, since C++ reads a literal starting with 0 as octal: 911 is
    // hex 0911. The side fields of the record are bit sets running clockwise from NE = 1 to NW =
    // 32. A river, crossing or road side is set in both hexes it joins: the major river between
    // 1111 and 1211 is E (2) in the first and W (16, part of 24) in the second.
    int hex;
    MapRecord record;
};
// clang-format off
const MapHex kIslandMap[] = {
    //       Terrain    Coast Major Minor Old  Cross Roads
    {1010, {kPlains,    49,   0,    2,    2,   0,    0}},
    {1110, {kHills,     33,   0,    24,   16,  0,    0}},
    {1210, {kForest,    35,   0,    0,    0,   0,    0}},
    {911,  {kCoastalWater, 0, 0,    0,    0,   0,    0}},
    {1011, {kPlains,    56,   0,    0,    0,   0,    2}},
    {1111, {kForest,    0,    2,    1,    0,   2,    18}},
    {1211, {kPlains,    0,    24,   0,    0,   16,   18}},
    {1311, {kDesert,    7,    0,    0,    0,   0,    16}},
    {1012, {kMountains, 28,   0,    0,    0,   0,    0}},
    {1112, {kPlains,    12,   3,    0,    0,   0,    0}},
    {1212, {kSwamp,     14,   24,   0,    0,   0,    0}},
    {1213, {kOpenSea,   0,    1,    0,    0,   0,    0}},
};
// clang-format on

HexRecord centre(const char* name, int nation, int alliance, int size, int capital, int defenses, int docks,
                 int hidden) {
    // Bridges and armies are not among the arguments. They stay as in a new HexRecord until the
    // caller sets them.
    HexRecord h;
    h.Name = PaddedName(name);
    h.Nation = static_cast<std::int16_t>(nation);
    h.Alliance = static_cast<std::int16_t>(alliance);
    h.Size = static_cast<std::int16_t>(size);
    h.Capital = static_cast<std::int16_t>(capital);
    h.Defenses = static_cast<std::int16_t>(defenses);
    h.Docks = static_cast<std::int16_t>(docks);
    h.Hidden = static_cast<std::int16_t>(hidden);
    return h;
}

// Lays the records end to end in record number order. A hex missing from the map gets MapRecord{},
// so a comparison with this file also proves that the compiler left the unlisted hexes at their
// defaults. A key outside 1 to kHexCount would be dropped without notice.
std::vector<std::uint8_t> mapFile(const std::map<int, MapRecord>& records) {
    std::vector<std::uint8_t> bytes;
    for (int k = 1; k <= kHexCount; ++k) {
        auto it = records.find(k);
        const auto b = EncodeMapRecord(it != records.end() ? it->second : MapRecord{});
        bytes.insert(bytes.end(), b.begin(), b.end());
    }
    return bytes;
}

// Does for the hex records of one scenario what mapFile does for the map, with HexRecord{} for the
// hexes not listed.
std::vector<std::uint8_t> hexFile(const std::map<int, HexRecord>& records) {
    std::vector<std::uint8_t> bytes;
    for (int k = 1; k <= kHexCount; ++k) {
        auto it = records.find(k);
        const auto b = EncodeHexRecord(it != records.end() ? it->second : HexRecord{});
        bytes.insert(bytes.end(), b.begin(), b.end());
    }
    return bytes;
}

std::map<int, HexRecord> expected1650() {
    std::map<int, HexRecord> m;
    // Assigning a centre replaces the whole record, so the army of the same hex has to be set
    // after it.
    m[rec(1311)] = centre("Tidewick", 1, 1, 3, 1, 2, 2, 0);
    m[rec(1311)].FreeArmy = 1;
    // Hex 1411 is water: a centre is refused there, as kRefusals shows, but an army is accepted.
    m[rec(1411)].FreeArmy = 1;
    m[rec(1111)] = centre("Innerholm", 11, 2, 2, 1, 1, 1, 1);
    m[rec(1111)].DarkArmy = 1;
    m[rec(1012)] = centre("Crag Camp", 21, 2, 1, 0, 0, 0, 0);
    m[rec(1012)].NeutralArmy = 1;
    // One bridge seen from both ends: SW (8) of 1211 is NE (1) of 1112. The major river on that
    // side has the same bits, in the 24 and the 3 of kIslandMap.
    m[rec(1211)].Bridges = 8;
    m[rec(1112)].Bridges = 1;
    return m;
}

std::map<int, HexRecord> expected2950() {
    std::map<int, HexRecord> m;
    m[rec(1311)] = centre("Tidewick", 11, 2, 5, 1, 5, 2, 0);
    m[rec(1311)].DarkArmy = 1;
    m[rec(1111)].DarkArmy = 1;
    m[rec(1010)] = centre("Sedgeby", 2, 1, 2, 1, 0, 1, 0);
    m[rec(1010)].FreeArmy = 1;
    // The E side (2) of 1010 is the W side (16) of 1110. The Old column of kIslandMap holds these
    // same two values, while the 1650 bridge between 1211 and 1112 does not appear there.
    m[rec(1010)].Bridges = 2;
    m[rec(1110)].Bridges = 16;
    m[rec(1210)] = centre("Lone Watch", 3, 1, 0, 0, 1, 0, 0);
    return m;
}

TEST(WorldCompiler, BuildsTheIslandByteForByte) {
    const auto result = CompileWorld(goodSources());
    // Prints the reasons of a refusal before the ASSERT below ends the test.
    for (const auto& d : result.diagnostics) ADD_FAILURE() << d.Text();
    ASSERT_TRUE(result.files.has_value());
    const auto& files = *result.files;

    std::map<int, MapRecord> map;
    for (const auto& h : kIslandMap) map[rec(h.hex)] = h.record;
    EXPECT_EQ(files.mapDat, mapFile(map));
    EXPECT_EQ(files.bases[0], hexFile(expected1650()));
    EXPECT_EQ(files.bases[1], hexFile(expected2950()));

    // hex.dat: the 2950 records in the older layout, without capital and bridges.
    std::vector<std::uint8_t> old;
    const auto late = expected2950();
    for (int k = 1; k <= kHexCount; ++k) {
        OldHexRecord o;
        o.Name = PaddedName("");
        if (auto it = late.find(k); it != late.end()) {
            const HexRecord& h = it->second;
            // The braces fill OldHexRecord by position, so this list has to follow the order of
            // its members.
            o = {h.Name,  h.Nation, h.Alliance, h.Size,     h.Defenses,
                 h.Docks, h.Hidden, h.FreeArmy, h.DarkArmy, h.NeutralArmy};
        }
        const auto b = EncodeOldHexRecord(o);
        old.insert(old.end(), b.begin(), b.end());
    }
    EXPECT_EQ(files.oldHexDat, old);

    // The first index is the scenario, 1650 then 2950, and the second is the nation number less
    // one: [0][24] is nation 25 of 1650.
    EXPECT_EQ(files.nationNames[0][0], "Realm 1");
    EXPECT_EQ(files.nationNames[0][24], "Realm 25");
    EXPECT_EQ(files.nationNames[1][10], "Kingdom 11");
}

// The command test at the end compares the written table with the result of this same function, so
// it is here and in the next test that the generated text is held against fixed strings.
TEST(WorldCompiler, NationTableSourceHoldsBothScenarios) {
    const auto result = CompileWorld(goodSources());
    ASSERT_TRUE(result.files.has_value());
    const std::string source = world::NationNamesSource(*result.files);
    EXPECT_NE(source.find("#include \"world/nation_names.h\""), std::string::npos);
    EXPECT_NE(source.find("\"Realm 25\","), std::string::npos);
    EXPECT_NE(source.find("\"Kingdom 1\","), std::string::npos);
    EXPECT_NE(source.find("NationNameOf(int scenarioCode, int nation)"), std::string::npos);
}

TEST(WorldCompiler, QuotesAndBackslashesInNamesStayValidCxx) {
    auto s = goodSources();
    const std::string from = "nation 5 | Realm 5\n";
    s.scenarios[0].text.replace(s.scenarios[0].text.find(from), from.size(), "nation 5 | Say \"Hi\\\n");
    const auto result = CompileWorld(s);
    ASSERT_TRUE(result.files.has_value());
    EXPECT_NE(world::NationNamesSource(*result.files).find("\"Say \\\"Hi\\\\\","), std::string::npos);
}

// Names a source in the table of refusals. The table cannot point at the text itself, because each
// case edits its own copy of the sources.
enum class Source { Terrain, Features, Early, Late };

// Returns a reference into s, so text appended through it is what CompileWorld then reads.
world::SourceText& sourceOf(WorldSources& s, Source which) {
    switch (which) {
        case Source::Terrain:
            return s.terrain;
        case Source::Features:
            return s.features;
        case Source::Early:
            return s.scenarios[0];
        case Source::Late:
            return s.scenarios[1];
    }
    return s.terrain;
}

int lineCount(const std::string& text) { return static_cast<int>(std::count(text.begin(), text.end(), '\n')); }

struct Refusal {
    // Shown by SCOPED_TRACE to tell which case failed.
    const char* what;
    Source source;
    const char* added;  // lines added at the end of the source
    int lineOffset;     // of the refused line among the added ones (1 = first)
    // Only a part of the expected message. Those ending in "on line" stop before the number of the
    // earlier line, which depends on the fixture.
    const char* message;
};

// Each entry has to break exactly one rule, since the test expects a single diagnostic. The
// centres of the 1650 entries therefore mostly stand on 1210, which is land without a centre in
// that scenario, and ask for no docks. In 2950 Lone Watch stands on 1210, so the entry for that
// scenario uses 1011. Nations 10 and 11 lie on the two sides of the border between Free People and
// Dark Servants, and "tidewick" shows that names are compared without regard to case.
const Refusal kRefusals[] = {
    {"road step to a hex two columns away", Source::Features, "road 1011 1211\n", 1,
     "road step from 1011 to 1211 is not to an adjacent hex"},
    {"road step on a continuation line", Source::Features, "road 1011 1111\n     1112 1311\n", 2,
     "road step from 1112 to 1311 is not to an adjacent hex"},
    {"road leaving the map", Source::Features, "road 1012 1040\n", 1, "road hex 1040 leaves the map"},
    {"road into the sea", Source::Features, "road 1211 1311 1411\n", 1, "road runs into water at 1411"},
    {"road starting in the sea", Source::Features, "road 0911 1011\n", 1, "road runs into water at 0911"},
    {"river sides that do not meet", Source::Features, "minor 1010:SE 1211:E\n", 1,
     "minor river side 1211:E does not join the side before it, 1010:SE"},
    {"river side named twice in a row", Source::Features, "minor 1010:SE 1111:NW\n", 1,
     "minor river side 1111:NW repeats the side before it"},
    {"river leaving the map", Source::Features, "minor 4439:E\n", 1, "minor river side 4439:E leaves the map"},
    {"river on a hex off the map", Source::Features, "major 4540:W\n", 1, "major river side 4540:W leaves the map"},
    {"river between two sea hexes", Source::Features, "major 0101:E\n", 1,
     "major river side 0101:E lies between two water hexes"},
    {"river between coastal water and open sea", Source::Features, "minor 0911:W\n", 1,
     "minor river side 0911:W lies between two water hexes"},
    {"side both major and minor", Source::Features, "minor 1211:W\n", 1, "side 1211:W is already a major river"},
    {"crossing without a river", Source::Features, "crossing 1011:E\n", 1,
     "crossing 1011:E is on a side without a river"},
    {"crossing between two sea hexes", Source::Features, "crossing 0101:SE\n", 1,
     "crossing 0101:SE lies between two water hexes"},
    {"malformed side", Source::Features, "crossing 1111-E\n", 1, "is not a side"},
    {"unknown directive", Source::Features, "canal 1010 1011\n", 1, "unknown directive \"canal\""},
    {"a fortieth terrain row", Source::Terrain, "~~~\n", 1, "more than 39 terrain rows"},
    {"bridge without a river", Source::Late, "bridge 1011:E\n", 1, "bridge 1011:E is on a side without a river"},
    {"bridge between two water hexes", Source::Early, "bridge 1411:E\n", 1,
     "bridge 1411:E lies between two water hexes"},
    {"bridge off the map", Source::Early, "bridge 0101:W\n", 1, "bridge 0101:W leaves the map"},
    {"centre on the sea", Source::Early, "centre 1411 | Wavetop | 1 | free | town | - | none | none | -\n", 1,
     "population centre 1411 lies on water"},
    {"centre on coastal water", Source::Early, "centre 0911 | Shoal | 1 | free | town | - | none | none | -\n", 1,
     "population centre 0911 lies on water"},
    {"nation 26", Source::Early, "centre 1210 | Far | 26 | neutral | town | - | none | none | -\n", 1,
     "nation \"26\" is outside 1-25"},
    {"nation 0", Source::Early, "centre 1210 | Far | 0 | neutral | town | - | none | none | -\n", 1,
     "nation \"0\" is outside 1-25"},
    {"Free People nation sworn to the dark", Source::Early,
     "centre 1210 | Turncoat | 10 | dark | town | - | none | none | -\n", 1,
     "nation 10 belongs to the Free People, not \"dark\""},
    {"Dark Servants nation listed as neutral", Source::Late,
     "centre 1011 | Blackfen | 20 | neutral | town | - | none | none | -\n", 1,
     "nation 20 belongs to the Dark Servants, not \"neutral\""},
    {"Dark Servants nation listed as free", Source::Early,
     "centre 1210 | Blackfen | 11 | free | town | - | none | none | -\n", 1,
     "nation 11 belongs to the Dark Servants, not \"free\""},
    {"name of 21 characters", Source::Early,
     "centre 1210 | Abcdefghijklmnopqrstu | 4 | free | town | - | none | none | -\n", 1,
     "centre name \"Abcdefghijklmnopqrstu\" is longer than 20 characters"},
    {"nation number 26 in the table of names", Source::Late, "nation 26 | x\n", 1, "nation \"26\" is outside 1-25"},
    {"same name twice", Source::Early, "centre 1210 | tidewick | 4 | free | town | - | none | none | -\n", 1,
     "name \"tidewick\" is already used on line"},
    {"second capital", Source::Early, "centre 1210 | Newseat | 11 | dark | town | capital | none | none | -\n", 1,
     "nation 11 already has its capital on line"},
    {"second centre on one hex", Source::Early, "centre 1311 | Otherwick | 4 | free | town | - | none | none | -\n", 1,
     "hex 1311 already has a centre on line"},
    {"centre with too few fields", Source::Early, "centre 1210 | Short | 4 | free\n", 1, "has 9 fields"},
    {"unknown size word", Source::Early, "centre 1210 | Bigton | 4 | free | huge | - | none | none | -\n", 1,
     "size \"huge\" is not"},
    {"army off the map", Source::Early, "army free 4540\n", 1, "army hex 4540 leaves the map"},
    {"army of no alliance", Source::Early, "army orange 1210\n", 1, "army alliance \"orange\""},
    {"nation named twice", Source::Early, "nation 3 | Again\n", 1, "nation 3 is already named on line"},
};

TEST(WorldCompiler, RefusesEachInconsistencyNamingFileAndLine) {
    for (const auto& c : kRefusals) {
        SCOPED_TRACE(c.what);
        auto s = goodSources();
        auto& src = sourceOf(s, c.source);
        // Has to be taken before the text is added, or the added lines would be counted too.
        const int firstAdded = lineCount(src.text) + 1;
        src.text += c.added;
        const auto result = CompileWorld(s);
        EXPECT_FALSE(result.files.has_value());
        // The checks below read the first diagnostic, so there must be one. A failure here ends
        // the whole test, and the remaining cases are not run.
        ASSERT_EQ(result.diagnostics.size(), 1u);
        const auto& d = result.diagnostics[0];
        EXPECT_EQ(d.file, src.name);
        EXPECT_EQ(d.line, firstAdded + c.lineOffset - 1);
        EXPECT_NE(d.message.find(c.message), std::string::npos) << d.message;
        // With a start position of 0, rfind can match only at the beginning, so this asks whether
        // the text starts with "file:line: ".
        EXPECT_EQ(d.Text().rfind(src.name + ":" + std::to_string(d.line) + ": ", 0), 0u) << d.Text();
    }
}

TEST(WorldCompiler, DocksNeedAWaterNeighbourOrAMajorRiver) {
    // Innerholm (1111) has no water neighbour; its harbour is on the major
    // river. Made a minor river, the harbour is refused.
    auto s = goodSources();
    const std::string from = "major 1111:E";
    s.features.text.replace(s.features.text.find(from), from.size(), "minor 1111:E");
    const auto& early = s.scenarios[0].text;
    // The refusal is expected at the centre in the 1650 source, although the edit is in the
    // features. The line is the number of line ends before the centre's entry, plus 1.
    const int line = lineCount(early.substr(0, early.find("centre 1111"))) + 1;
    const auto result = CompileWorld(s);
    // There is just one diagnostic because in 2950 hex 1111 has an army but no centre, and so no
    // docks.
    ASSERT_EQ(result.diagnostics.size(), 1u);
    EXPECT_EQ(result.diagnostics[0].file, s.scenarios[0].name);
    EXPECT_EQ(result.diagnostics[0].line, line);
    EXPECT_EQ(result.diagnostics[0].message, "docks at 1111, which has no water neighbour and no major river");
}

TEST(WorldCompiler, RefusesLongNationNamesAndMissingNations) {
    auto s = goodSources();
    const std::string from = "nation 7 | Kingdom 7\n";
    auto& late = s.scenarios[1].text;
    const auto at = late.find(from);
    const int line = lineCount(late.substr(0, at)) + 1;
    // The hex editor's nation field holds 17 characters: 17 fit, 18 do not.
    auto fits = s;
    // The copy was taken before s is changed below, so the position found in s is valid in both
    // texts. "Kingdom of Sevens" has 7 + 1 + 2 + 1 + 6 = 17 characters, and "Kingdom of Seventh"
    // has one more.
    fits.scenarios[1].text.replace(at, from.size(), "nation 7 | Kingdom of Sevens\n");
    const auto fitting = CompileWorld(fits);
    for (const auto& d : fitting.diagnostics) ADD_FAILURE() << d.Text();
    ASSERT_TRUE(fitting.files.has_value());
    EXPECT_EQ(fitting.files->nationNames[1][6], "Kingdom of Sevens");

    late.replace(at, from.size(), "nation 7 | Kingdom of Seventh\n");
    auto result = CompileWorld(s);
    ASSERT_EQ(result.diagnostics.size(), 2u);
    EXPECT_EQ(result.diagnostics[0].line, line);
    EXPECT_EQ(result.diagnostics[0].message, "nation name \"Kingdom of Seventh\" is longer than 17 characters");
    // The refused name leaves nation 7 without one.
    EXPECT_NE(result.diagnostics[1].message.find("nation 7 has no name"), std::string::npos);
}

TEST(WorldCompiler, TerrainMustBeThirtyNineRowsOfFortyFour) {
    struct Case {
        const char* what;
        // A plain function pointer, so the lambdas in the table must not capture anything.
        std::string (*edit)(std::string);
        const char* message;
    };
    // The first edit starts its search at size - 2 to pass over the final line end, finds the one
    // before the last row and cuts after it, leaving 38 rows. The other two work on row 1, which
    // begins after the first line end: offset 5 in it is column 6, and one more "~" makes 44
    // characters 45.
    const Case cases[] = {
        {"a row too few", [](std::string t) { return t.substr(0, t.rfind('\n', t.size() - 2) + 1); },
         "only 38 terrain rows"},
        {"an unknown character",
         [](std::string t) {
             t[t.find('\n') + 1 + 5] = 'X';
             return t;
         },
         "unknown terrain character 'X' in column 6"},
        {"a row of 45", [](std::string t) { return t.insert(t.find('\n') + 1, "~"); }, "has 45 characters"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto s = goodSources();
        s.terrain.text = c.edit(s.terrain.text);
        const auto result = CompileWorld(s);
        EXPECT_FALSE(result.files.has_value());
        // Further diagnostics may follow, as the number is not checked here; only the first has to
        // name the terrain file and the reason.
        ASSERT_FALSE(result.diagnostics.empty());
        EXPECT_EQ(result.diagnostics[0].file, s.terrain.name);
        EXPECT_NE(result.diagnostics[0].message.find(c.message), std::string::npos) << result.diagnostics[0].message;
    }
}

TEST(WorldCompiler, TerrainRowsMayCarryAComment) {
    auto s = goodSources();
    std::string& t = s.terrain.text;
    const auto rowEnd = t.find('\n', t.find('\n') + 1);  // the end of row 1
    // The blanks before "#" are what makes the rest a comment. The map must come out the same as
    // from the unedited fixture.
    t.insert(rowEnd, "   # row 1, all sea");
    const auto result = CompileWorld(s);
    for (const auto& d : result.diagnostics) ADD_FAILURE() << d.Text();
    ASSERT_TRUE(result.files.has_value());
    EXPECT_EQ(result.files->mapDat, CompileWorld(goodSources()).files->mapDat);

    // Without the blank before it, "#" is a character of the row.
    auto bad = goodSources();
    bad.terrain.text.insert(rowEnd, "#");
    const auto refused = CompileWorld(bad);
    ASSERT_EQ(refused.diagnostics.size(), 1u);
    EXPECT_EQ(refused.diagnostics[0].line, 2);
    EXPECT_EQ(refused.diagnostics[0].message, "terrain row 1 has 45 characters, expected 44");
}

TEST(WorldCompiler, ReportsEveryProblemOfAFileInOrder) {
    auto s = goodSources();
    const int first = lineCount(s.features.text) + 1;
    // The kinds are mixed on purpose: road, crossing, road. A report that listed the roads first
    // would give first, first + 2, first + 1 and fail the checks below.
    s.features.text += "road 1011 1211\ncrossing 1011:E\nroad 1311 1411\n";
    const auto result = CompileWorld(s);
    // One bad line does not end the reading, so all three are reported in a single run.
    ASSERT_EQ(result.diagnostics.size(), 3u);
    // Rivers are read before roads and crossings, but the report keeps the
    // order in which each kind is read.
    EXPECT_EQ(result.diagnostics[0].line, first);
    EXPECT_EQ(result.diagnostics[1].line, first + 1);
    EXPECT_EQ(result.diagnostics[2].line, first + 2);
}

TEST(WorldCompiler, SideNamedFromEitherHexIsTheSameSide) {
    // 1211:W is 1111:E seen from the other hex: the crossing lands on the
    // same two bits.
    auto s = goodSources();
    const std::string from = "crossing 1111:E";
    // Only the crossing's side is renamed; its river is still named in the features as before. The
    // expected bits are E (2) in 1111 and W (16) in 1211, as in kIslandMap.
    s.features.text.replace(s.features.text.find(from), from.size(), "crossing 1211:W");
    const auto result = CompileWorld(s);
    ASSERT_TRUE(result.files.has_value());
    const auto good = CompileWorld(goodSources());
    EXPECT_EQ(result.files->mapDat, good.files->mapDat);
}

// The command itself: exit status and messages as the build sees them.
TEST(WorldCompiler, CommandFailsTheBuildOnARefusal) {
    const std::string compiler = std::string(VH_BINARY_DIR) + "/bin/vh-world-compiler";
    testing::GameDir dir;
    const auto src = dir / "src";
    std::filesystem::create_directories(src);
    // The fixture is copied because the test adds a bad line to the features, and the source tree
    // must stay as it is.
    for (const auto& e : std::filesystem::directory_iterator(kGoodFixture))
        std::filesystem::copy_file(e.path(), src / e.path().filename());
    {
        // The inner block closes the stream, so the added line is on disk before the compiler
        // starts.
        std::ofstream f(src / "features.txt", std::ios::app);
        f << "road 1011 1211\n";
    }
    const auto out = dir / "out";
    const auto log = dir / "log.txt";
    // The quotes keep a path with blanks in one piece for the shell. Error output goes to a file
    // so that the test can read the messages.
    const std::string cmd =
        "'" + compiler + "' '" + src.string() + "' '" + out.string() + "' 2> '" + log.string() + "'";
    const int status = std::system(cmd.c_str());
    // The value returned by std::system is coded differently from one platform to another, so only
    // success or failure is checked.
    EXPECT_NE(status, 0);
    std::ifstream in(log);
    std::stringstream text;
    text << in.rdbuf();
    EXPECT_NE(text.str().find((src / "features.txt").string() + ":7: road step from 1011 to 1211"), std::string::npos)
        << text.str();
    // A refusal must not leave a map file behind that a later build step could take for a good
    // one.
    EXPECT_FALSE(std::filesystem::exists(out / "Map.Dat"));
}

TEST(WorldCompiler, CommandWritesTheFourFilesAndTheNationTable) {
    const std::string compiler = std::string(VH_BINARY_DIR) + "/bin/vh-world-compiler";
    testing::GameDir dir;
    // The table is the optional third argument; the test above runs the command without it.
    const auto table = dir / "names.cpp";
    const std::string cmd =
        "'" + compiler + "' '" + kGoodFixture.string() + "' '" + dir.Path().string() + "' '" + table.string() + "'";
    ASSERT_EQ(std::system(cmd.c_str()), 0);
    // The contents are checked byte for byte in BuildsTheIslandByteForByte. Here the same
    // compilation, run inside the test, shows that the command writes those results unchanged and
    // under the right names.
    const auto result = CompileWorld(goodSources());
    ASSERT_TRUE(result.files.has_value());
    EXPECT_EQ(dir.Bytes("Map.Dat"), result.files->mapDat);
    EXPECT_EQ(dir.Bytes("1650.000"), result.files->bases[0]);
    EXPECT_EQ(dir.Bytes("2950.000"), result.files->bases[1]);
    EXPECT_EQ(dir.Bytes("hex.dat"), result.files->oldHexDat);
    std::ifstream in(table);
    std::stringstream text;
    text << in.rdbuf();
    EXPECT_EQ(text.str(), world::NationNamesSource(*result.files));
}

}  // namespace
}  // namespace vh
