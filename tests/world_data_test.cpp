// The bundled world as the build delivers it in build/data: it compiles
// from data/ without a complaint, and the files hold a consistent map.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <set>

#include "records/file_names.h"
#include "records/hex_grid.h"
#include "records/record_layouts.h"
#include "support/game_dir.h"
#include "tools/world_compiler/world_compiler.h"
#include "world/nation_names.h"

namespace vh {
namespace {

// Decodes the built map and scenario files into vectors indexed by record number, and checks them
// against each other and against the rules of the map. A file of the wrong length decodes to an
// empty vector, so a test asserts that the vector is not empty before it indexes it. Side features
// are masks with one bit per direction, 0 to 5; neighbourRecord leads across a side, and the twin
// check and the river chains both build on that step. The tests share no state: each reads the
// files it needs afresh.
std::vector<MapRecord> mapRecords() {
    const auto bytes = testing::BundledBytes(kMapFileName);
    std::vector<MapRecord> out(kHexCount + 1);
    if (bytes.size() != kHexCount * kMapRecordSize) return {};
    for (int k = 1; k <= kHexCount; ++k)
        out[k] = DecodeMapRecord(
            std::span<const std::uint8_t, kMapRecordSize>(bytes.data() + (k - 1) * kMapRecordSize, kMapRecordSize));
    return out;
}

// Serves both scenario files, which have one layout. Slot 0 stays a default record, so that a
// record number indexes the vector directly.
std::vector<HexRecord> hexRecords(std::string_view name) {
    const auto bytes = testing::BundledBytes(name);
    std::vector<HexRecord> out(kHexCount + 1);
    // The length must be exact before the loop runs, since the spans below are cut from the raw
    // pointer without a bounds check.
    if (bytes.size() != kHexCount * kHexRecordSize) return {};
    for (int k = 1; k <= kHexCount; ++k)
        out[k] = DecodeHexRecord(
            std::span<const std::uint8_t, kHexRecordSize>(bytes.data() + (k - 1) * kHexRecordSize, kHexRecordSize));
    return out;
}

const std::array<std::string, 2> kBaseFiles = {"1650.000", "2950.000"};

// Column first, then row: column 7, row 1 gives 0701.
std::string hexName(int k) { return HexNumberText(RecordColumn(k), RecordRow(k)); }

int neighbourRecord(int k, Direction d) {
    const auto n = NeighbourHex(d, Hex::FromRecordNumber(k));
    return n ? n->RecordNumber() : 0;
}

TEST(WorldData, BundledSourcesCompileToTheBuiltFiles) {
    std::string error;
    const auto sources = world::ReadWorldSources(std::filesystem::path(VH_SOURCE_DIR) / "data", error);
    ASSERT_TRUE(sources.has_value()) << error;
    const auto result = world::CompileWorld(*sources);
    // Any diagnostic fails the test, even when files were produced. ADD_FAILURE goes on, so all of
    // them are listed before the assertion below can stop the test.
    for (const auto& d : result.diagnostics) ADD_FAILURE() << d.Text();
    ASSERT_TRUE(result.files.has_value());
    // Compares byte for byte, so files built from older sources fail here.
    EXPECT_EQ(testing::BundledBytes(kMapFileName), result.files->mapDat);
    EXPECT_EQ(testing::BundledBytes("1650.000"), result.files->bases[0]);
    EXPECT_EQ(testing::BundledBytes("2950.000"), result.files->bases[1]);
    EXPECT_EQ(testing::BundledBytes(kOldHexFileName), result.files->oldHexDat);

    // The map utility's nation names come from the same sources.
    for (int sc = 1; sc <= 2; ++sc) {
        for (int n = 1; n <= 25; ++n) {
            SCOPED_TRACE(::testing::Message() << "scenario " << sc << " nation " << n);
            // NationNameOf counts from 1 and the compiler's tables from 0: scenario 2, nation 25
            // is nationNames[1][24].
            EXPECT_EQ(NationNameOf(sc, n), result.files->nationNames[sc - 1][n - 1]);
            EXPECT_FALSE(NationNameOf(sc, n).empty());
            EXPECT_LE(NationNameOf(sc, n).size(), 20u);
        }
    }
}

TEST(WorldData, NationNamesOutsideTheTablesAreEmpty) {
    struct Case {
        int scenario, nation;
    };
    // The cases step just outside the ranges, scenarios 1 to 2 and nations 1 to 25, on both sides,
    // and include negative numbers.
    const Case cases[] = {{1, 0}, {1, 26}, {2, -1}, {2, 26}, {0, 1}, {3, 1}, {-1, 5}};
    for (const auto& c : cases)
        EXPECT_TRUE(NationNameOf(c.scenario, c.nation).empty()) << c.scenario << "/" << c.nation;
    // Two empty names would be equal, so a lookup that always returned an empty name fails here.
    EXPECT_NE(NationNameOf(1, 1), NationNameOf(2, 2));
}

TEST(WorldData, FilesHaveTheirLengths) {
    // The lengths are written out as numbers, so a record size changed in both the constants and
    // the compiler still fails here.
    EXPECT_EQ(testing::BundledBytes(kMapFileName).size(), 24024u);
    EXPECT_EQ(testing::BundledBytes("1650.000").size(), 72072u);
    EXPECT_EQ(testing::BundledBytes("2950.000").size(), 72072u);
    EXPECT_EQ(testing::BundledBytes(kOldHexFileName).size(), 65208u);
}

// The side bits without a twin on the neighbour, off the map, or above bit 5.
std::vector<std::string> sideProblems(const std::vector<std::int16_t>& masks) {
    std::vector<std::string> problems;
    for (int k = 1; k <= kHexCount; ++k) {
        const int m = masks[k];
        if ((m & ~0x3F) != 0) problems.push_back(hexName(k) + " uses bits above 5");
        for (const Direction d : kDirections) {
            if ((m & (SideBit(d))) == 0) continue;
            const std::string side = hexName(k) + " " + std::string(DirectionName(d));
            const int n = neighbourRecord(k, d);
            if (n == 0) {
                problems.push_back(side + " is off the map");
            } else if ((masks[n] & (SideBit(OppositeDirection(d)))) == 0) {
                problems.push_back(side + " has no twin on " + hexName(n));
            }
        }
    }
    return problems;
}

TEST(WorldData, SideCheckFindsLoneAndStrayBits) {
    struct Case {
        const char* what;
        std::vector<std::pair<int, int>> bits;  // record number, mask
        std::vector<std::string> problems;
    };
    const Case cases[] = {
        {"a side on both hexes", {{RecordNumber(5, 5), 2}, {RecordNumber(6, 5), 16}}, {}},
        {"a side on one hex only", {{RecordNumber(5, 5), 2}}, {"0505 E has no twin on 0605"}},
        // Row 4 is even: its NE neighbour lies one column east.
        {"the twin on the wrong hex",
         {{RecordNumber(5, 4), 1}, {RecordNumber(5, 3), 8}},
         {"0503 SW has no twin on 0404", "0504 NE has no twin on 0603"}},
        {"a side off the north edge", {{RecordNumber(7, 1), 1}}, {"0701 NE is off the map"}},
        {"a bit beyond the six sides", {{RecordNumber(9, 9), 64}}, {"0909 uses bits above 5"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<std::int16_t> masks(kHexCount + 1);
        for (const auto& [k, m] : c.bits) masks[k] = static_cast<std::int16_t>(m);
        EXPECT_EQ(sideProblems(masks), c.problems);
    }
}

TEST(WorldData, EverySideFeatureIsOnBothHexes) {
    const auto map = mapRecords();
    ASSERT_FALSE(map.empty());
    using Field = std::int16_t MapRecord::*;
    // Coast is left out because it is set on the land hex alone and so has no twin. Bridges belong
    // to the scenario files and are checked for each of them further down.
    const std::pair<Field, const char*> fields[] = {{&MapRecord::MajorRivers, "MajorRivers"},
                                                    {&MapRecord::MinorRivers, "MinorRivers"},
                                                    {&MapRecord::OldBridges, "OldBridges"},
                                                    {&MapRecord::Crossings, "Crossings"},
                                                    {&MapRecord::Roads, "Roads"}};
    for (const auto& [field, name] : fields) {
        std::vector<std::int16_t> masks(kHexCount + 1);
        for (int k = 1; k <= kHexCount; ++k) masks[k] = map[k].*field;
        for (const auto& p : sideProblems(masks)) ADD_FAILURE() << name << ": " << p;
    }
    for (const auto& file : kBaseFiles) {
        const auto hexes = hexRecords(file);
        ASSERT_FALSE(hexes.empty()) << file;
        std::vector<std::int16_t> masks(kHexCount + 1);
        for (int k = 1; k <= kHexCount; ++k) masks[k] = hexes[k].Bridges;
        for (const auto& p : sideProblems(masks)) ADD_FAILURE() << file << " Bridges: " << p;
    }
}

// k must be a hex on the map; callers rule out 0 first, as slot 0 holds no real terrain.
bool waterAt(const std::vector<MapRecord>& map, int k) { return IsWaterTerrain(map[k].Terrain); }

TEST(WorldData, MapFieldsAgreeWithTheTerrain) {
    const auto map = mapRecords();
    ASSERT_FALSE(map.empty());
    std::set<int> terrains;
    for (int k = 1; k <= kHexCount; ++k) {
        SCOPED_TRACE(hexName(k));
        const auto& m = map[k];
        ASSERT_GE(m.Terrain, 0);
        ASSERT_LE(m.Terrain, 7);
        terrains.insert(m.Terrain);
        int waterSides = 0;
        for (const Direction d : kDirections) {
            const int n = neighbourRecord(k, d);
            if (n != 0 && waterAt(map, n)) waterSides |= SideBit(d);
        }
        // Coast: the water sides of a land hex, nothing at sea.
        EXPECT_EQ(m.Coast, waterAt(map, k) ? 0 : waterSides);
        for (const Direction d : kDirections) {
            const int n = neighbourRecord(k, d);
            if (n == 0) continue;
            const bool bothWater = waterAt(map, k) && waterAt(map, n);
            const int bit = SideBit(d);
            const bool river = ((m.MajorRivers | m.MinorRivers) & bit) != 0;
            if (bothWater) {
                EXPECT_EQ((m.MajorRivers | m.MinorRivers | m.Crossings | m.OldBridges) & bit, 0);
            }
            if ((m.Crossings | m.OldBridges) & bit) {
                EXPECT_TRUE(river) << "side " << DirectionName(d);
            }
            EXPECT_FALSE((m.MajorRivers & m.MinorRivers & bit) != 0) << "side " << DirectionName(d);
        }
        if (waterAt(map, k)) {
            EXPECT_EQ(m.Roads, 0);
        }
    }
    EXPECT_EQ(terrains.size(), 8u) << "every terrain appears somewhere";
    // The sea surrounds the land: the edge of the map is water.
    for (int k = 1; k <= kHexCount; ++k) {
        const int c = RecordColumn(k), r = RecordRow(k);
        if (c == 1 || c == kMapColumns || r == 1 || r == kMapRows) {
            EXPECT_TRUE(waterAt(map, k)) << hexName(k);
        }
    }
}

// The corners of the map, each named by the sorted record numbers of the
// hexes that meet there; corner d of a hex lies between its sides d - 1 and d.
using Corner = std::array<int, 3>;
Corner cornerOf(int k, int d) {
    Corner c{k, neighbourRecord(k, static_cast<Direction>((d + 5) % 6)), neighbourRecord(k, static_cast<Direction>(d))};
    std::sort(c.begin(), c.end());
    return c;
}

// Rivers of one kind as chains of sides joined at corners: for each chain, the
// hexes that touch it at its sides' ends.
std::vector<std::set<int>> riverSystems(const std::vector<MapRecord>& map, std::int16_t MapRecord::*field) {
    std::function<Corner(Corner)> root;
    std::map<Corner, Corner> up;
    root = [&](Corner c) { return up[c] == c ? c : up[c] = root(up[c]); };
    std::vector<std::pair<Corner, Corner>> sides;
    for (int k = 1; k <= kHexCount; ++k) {
        for (const Direction d : kDirections) {
            if ((map[k].*field & (SideBit(d))) == 0) continue;
            const Corner a = cornerOf(k, DirectionIndex(d)), b = cornerOf(k, (DirectionIndex(d) + 1) % 6);
            if (!up.count(a)) up[a] = a;
            if (!up.count(b)) up[b] = b;
            up[root(a)] = root(b);
            sides.push_back({a, b});
        }
    }
    std::map<Corner, std::set<int>> touched;
    for (const auto& [a, b] : sides) {
        auto& t = touched[root(a)];
        for (const Corner& c : {a, b})
            for (int k : c)
                if (k != 0) t.insert(k);
    }
    std::vector<std::set<int>> out;
    for (auto& [r, t] : touched) out.push_back(t);
    return out;
}

TEST(WorldData, MajorRiversRunFromTheHighlandsToTheSeaAndMinorOnesFeedThem) {
    const auto map = mapRecords();
    ASSERT_FALSE(map.empty());
    const auto majors = riverSystems(map, &MapRecord::MajorRivers);
    // Without a minimum count, a map with no rivers would pass the loop below unchecked.
    EXPECT_GE(majors.size(), 3u);
    for (const auto& touched : majors) {
        const auto some = [&](auto pred) { return std::any_of(touched.begin(), touched.end(), pred); };
        // Shows that the chain touches water somewhere; the masks hold no direction of flow.
        EXPECT_TRUE(some([&](int k) { return waterAt(map, k); }))
            << "a major river near " << hexName(*touched.begin()) << " never reaches the sea";
        EXPECT_TRUE(some([&](int k) { return map[k].Terrain == kHills || map[k].Terrain == kMountains; }))
            << "a major river near " << hexName(*touched.begin()) << " rises in no hills";
    }
    const auto minors = riverSystems(map, &MapRecord::MinorRivers);
    EXPECT_GE(minors.size(), 5u);
    // A minor river may end at water or at a hex with a major river on any of its sides; the two
    // need not share a corner.
    for (const auto& touched : minors) {
        EXPECT_TRUE(std::any_of(touched.begin(), touched.end(),
                                [&](int k) { return waterAt(map, k) || map[k].MajorRivers != 0; }))
            << "a minor river near " << hexName(*touched.begin()) << " ends nowhere";
    }
}

TEST(WorldData, RoadsCrossMajorRiversOnlyAtCrossingsOrBridges) {
    // In 1650 every road over a major river has a ford, ferry or bridge; by
    // 2950 some of those bridges are gone.
    const auto map = mapRecords();
    const auto early = hexRecords("1650.000");
    ASSERT_FALSE(map.empty());
    ASSERT_FALSE(early.empty());
    int crossed = 0;
    for (int k = 1; k <= kHexCount; ++k) {
        const int over = map[k].Roads & map[k].MajorRivers;
        for (const Direction d : kDirections) {
            if ((over & (SideBit(d))) == 0) continue;
            ++crossed;
            EXPECT_NE((map[k].Crossings | early[k].Bridges) & (SideBit(d)), 0)
                << "road over the river at " << hexName(k) << " " << DirectionName(d);
        }
    }
    EXPECT_GT(crossed, 0);
}

TEST(WorldData, HexRecordsHoldValuesOfTheirTables) {
    const auto map = mapRecords();
    ASSERT_FALSE(map.empty());
    for (std::size_t f = 0; f < kBaseFiles.size(); ++f) {
        const auto hexes = hexRecords(kBaseFiles[f]);
        ASSERT_FALSE(hexes.empty());
        // The raw bytes are read as well, because the padding is checked as it stands in the file.
        const auto bytes = testing::BundledBytes(kBaseFiles[f]);
        std::map<int, int> capitals;
        std::set<std::string> names;
        int centres = 0;
        std::set<int> nationsWithCentres;
        for (int k = 1; k <= kHexCount; ++k) {
            SCOPED_TRACE(::testing::Message() << kBaseFiles[f] << " " << hexName(k));
            const auto& h = hexes[k];
            // The name: printable, blank-padded to 20, never starting with a blank.
            const std::string raw(bytes.begin() + (k - 1) * kHexRecordSize,
                                  bytes.begin() + (k - 1) * kHexRecordSize + kNameSize);
            // Bytes above 127 fail whether char is signed or not: they are either negative or
            // greater than 126.
            for (char ch : raw) EXPECT_TRUE(ch >= 32 && ch <= 126) << "byte " << int(ch);
            const std::string name = NameText(h.Name);
            // A name of 6 letters must be followed by exactly 14 blanks.
            EXPECT_EQ(raw, name + std::string(kNameSize - name.size(), ' '));
            if (!name.empty()) {
                EXPECT_NE(name[0], ' ');
            }
            EXPECT_GE(h.Nation, 0);
            EXPECT_LE(h.Nation, 25);
            EXPECT_GE(h.Alliance, 0);
            EXPECT_LE(h.Alliance, 3);
            // The nation number fixes the alliance up to 20; nations 21 to 25 may have any but
            // kUnknown.
            if (h.Nation >= 1 && h.Nation <= 10) {
                EXPECT_EQ(h.Alliance, kFreePeople);
            }
            if (h.Nation >= 11 && h.Nation <= 20) {
                EXPECT_EQ(h.Alliance, kDarkServants);
            }
            if (h.Nation >= 21) {
                EXPECT_NE(h.Alliance, kUnknown);
            }
            EXPECT_GE(h.Size, 0);
            EXPECT_LE(h.Size, 5);
            EXPECT_TRUE(h.Capital == 0 || h.Capital == 1);
            EXPECT_GE(h.Defenses, 0);
            EXPECT_LE(h.Defenses, 5);
            EXPECT_GE(h.Docks, 0);
            EXPECT_LE(h.Docks, 2);
            EXPECT_TRUE(h.Hidden == 0 || h.Hidden == 1);
            for (int army : {h.FreeArmy, h.DarkArmy, h.NeutralArmy}) EXPECT_TRUE(army == 0 || army == 1);
            // Either value makes a place: size 0 with defenses 2 counts.
            const bool place = h.Size + h.Defenses != 0;
            // A hex without a place must have no name, owner, capital or docks, and is kept out of
            // the counts below. Hidden and the army flags are not tied to a place.
            if (!place) {
                EXPECT_TRUE(name.empty());
                EXPECT_EQ(h.Nation, 0);
                EXPECT_EQ(h.Capital, 0);
                EXPECT_EQ(h.Docks, 0);
                continue;
            }
            ++centres;
            EXPECT_FALSE(waterAt(map, k));
            EXPECT_GE(h.Nation, 1);
            nationsWithCentres.insert(h.Nation);
            EXPECT_FALSE(name.empty());
            // The set is new for each file, so a name may occur in both scenarios but only once in
            // either.
            EXPECT_TRUE(names.insert(name).second) << "name used twice: " << name;
            if (h.Capital) ++capitals[h.Nation];
            // Docks need a water side or a major river on some side of the hex.
            if (h.Docks) {
                EXPECT_TRUE(map[k].Coast > 0 || map[k].MajorRivers != 0);
            }
        }
        EXPECT_GE(centres, 100);
        EXPECT_LE(centres, 200);
        for (int n = 1; n <= 25; ++n) {
            // A nation without a capital is missing from the map; operator[] then gives 0, and the
            // check fails as it should.
            EXPECT_EQ(capitals[n], 1) << kBaseFiles[f] << ": capitals of nation " << n;
            EXPECT_EQ(nationsWithCentres.count(n), 1u) << kBaseFiles[f] << ": nation " << n << " holds no place";
        }
    }
}

TEST(WorldData, OldLayoutHoldsThe2950Scenario) {
    const auto map = mapRecords();
    const auto late = hexRecords("2950.000");
    const auto old = testing::BundledBytes(kOldHexFileName);
    ASSERT_FALSE(map.empty());
    ASSERT_FALSE(late.empty());
    // The loop cuts fixed-size spans from the raw pointer, so a wrong length must stop the test
    // here.
    ASSERT_EQ(old.size(), kHexCount * kOldHexRecordSize);
    for (int k = 1; k <= kHexCount; ++k) {
        SCOPED_TRACE(hexName(k));
        const auto o = DecodeOldHexRecord(std::span<const std::uint8_t, kOldHexRecordSize>(
            old.data() + (k - 1) * kOldHexRecordSize, kOldHexRecordSize));
        const auto& h = late[k];
        EXPECT_EQ(o.Name, h.Name);
        EXPECT_EQ(o.Nation, h.Nation);
        EXPECT_EQ(o.Alliance, h.Alliance);
        EXPECT_EQ(o.Size, h.Size);
        EXPECT_EQ(o.Defenses, h.Defenses);
        EXPECT_EQ(o.Docks, h.Docks);
        EXPECT_EQ(o.Hidden, h.Hidden);
        EXPECT_EQ(o.FreeArmy, h.FreeArmy);
        EXPECT_EQ(o.DarkArmy, h.DarkArmy);
        EXPECT_EQ(o.NeutralArmy, h.NeutralArmy);
        // The 2950 bridges are compared with OldBridges in the map file, not with a field of the
        // old hex record.
        EXPECT_EQ(map[k].OldBridges, h.Bridges);
    }
}

TEST(WorldData, TheScenariosDifferAsHistoryWould) {
    const auto early = hexRecords("1650.000");
    const auto late = hexRecords("2950.000");
    ASSERT_FALSE(early.empty());
    ASSERT_FALSE(late.empty());
    int gone = 0, added = 0, changedHands = 0;
    std::array<int, 4> darkStrength{}, freeStrength{};  // [scenario] size + defenses
    for (int k = 1; k <= kHexCount; ++k) {
        const bool wasPlace = early[k].Size + early[k].Defenses != 0;
        const bool isPlace = late[k].Size + late[k].Defenses != 0;
        if (wasPlace && !isPlace) ++gone;
        if (!wasPlace && isPlace) ++added;
        // A change of hands needs a place in both scenarios; places that vanish or appear are
        // counted above instead.
        if (wasPlace && isPlace && early[k].Nation != late[k].Nation) ++changedHands;
        const auto tally = [&](const HexRecord& h, int s) {
            // An army of the holder's own side adds 3: size 3, defenses 2 and a dark army make 8.
            if (h.Alliance == kDarkServants) darkStrength[s] += h.Size + h.Defenses + 3 * h.DarkArmy;
            if (h.Alliance == kFreePeople) freeStrength[s] += h.Size + h.Defenses + 3 * h.FreeArmy;
        };
        tally(early[k], 0);
        tally(late[k], 1);
    }
    EXPECT_GT(gone, 5);
    EXPECT_GT(added, 5);
    EXPECT_GT(changedHands, 5);
    EXPECT_GT(darkStrength[1], darkStrength[0]);
    // Compares the ratios of dark to free strength without dividing. If dark goes from 100 to 120
    // and free from 100 to 90, 120 * 100 > 100 * 90 holds; had free risen to 130, it would fail
    // although dark grew.
    EXPECT_GT(darkStrength[1] * freeStrength[0], darkStrength[0] * freeStrength[1]) << "the Dark Servants gain ground";
}

}  // namespace
}  // namespace vh
