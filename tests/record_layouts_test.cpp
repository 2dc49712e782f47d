#include <gtest/gtest.h>

#include <vector>

#include "records/file_names.h"
#include "records/world.h"
#include "records/record_layouts.h"

namespace vh {
namespace {

// Golden byte strings: every field at a distinct value, negative ones
// included, so a swapped or mis-sized field shows.
TEST(RecordLayouts, MapRecordRoundTrip) {
    const MapRecord r{7, -2, 0x0021, 0x0102, 0x7FFF, -32768, 0x003F};
    // Negative fields are two's complement: -2 is FE FF and -32768 is 00 80.
    const MapRecordBytes expected = {0x07, 0x00, 0xFE, 0xFF, 0x21, 0x00, 0x02, 0x01,
                                     0xFF, 0x7F, 0x00, 0x80, 0x3F, 0x00};
    EXPECT_EQ(EncodeMapRecord(r), expected);
    EXPECT_EQ(DecodeMapRecord(expected), r);
}

TEST(RecordLayouts, HexRecordRoundTrip) {
    HexRecord r;
    r.Name = PaddedName("Orsk Hollow");
    r.Nation = 23;
    r.Alliance = 3;
    r.Size = 4;
    r.Capital = 1;
    r.Defenses = 5;
    r.Docks = 2;
    r.Hidden = 1;
    r.FreeArmy = 1;
    r.DarkArmy = -1;
    r.NeutralArmy = 256;
    r.Bridges = 0x24;
    HexRecordBytes expected{};
    const char* name = "Orsk Hollow         ";
    for (int i = 0; i < 20; ++i) expected[i] = static_cast<std::uint8_t>(name[i]);
    // Eleven words follow the name, in the order the fields are set above; -1 gives FF FF and 256
    // gives 0, 1.
    const std::uint8_t words[] = {23, 0, 3, 0, 4, 0, 1, 0, 5, 0, 2, 0, 1, 0, 1, 0, 0xFF, 0xFF, 0, 1, 0x24, 0};
    for (int i = 0; i < 22; ++i) expected[20 + i] = words[i];
    EXPECT_EQ(EncodeHexRecord(r), expected);
    EXPECT_EQ(DecodeHexRecord(expected), r);
    EXPECT_EQ(NameText(r.Name), "Orsk Hollow");
}

// Record k of a content: whole, cut short by the content's end (the rest
// zeros), wholly past it, or a k below 1, which reads nothing.
TEST(RecordLayouts, RecordKOfAContent) {
    struct Case { std::size_t contentSize; int k; std::size_t bytesFromContent; };
    constexpr Case kCases[] = {
        {3 * kHexRecordSize, 1, kHexRecordSize},
        {3 * kHexRecordSize, 3, kHexRecordSize},
        {3 * kHexRecordSize, 4, 0},
        {2 * kHexRecordSize + 5, 3, 5},
        {0, 1, 0},
        {10, 1, 10},
        {3 * kHexRecordSize, 0, 0},
        {3 * kHexRecordSize, -1, 0},
        {3 * kHexRecordSize, 1000000, 0},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(testing::Message() << c.contentSize << " bytes, record " << c.k);
        std::vector<std::uint8_t> content(c.contentSize);
        for (std::size_t i = 0; i < content.size(); ++i) content[i] = static_cast<std::uint8_t>(i % 251 + 1);
        HexRecordBytes expected{};
        for (std::size_t i = 0; i < c.bytesFromContent; ++i) {
            expected[i] = content[static_cast<std::size_t>(c.k - 1) * kHexRecordSize + i];
        }
        EXPECT_EQ(HexRecordBytesAt(content, c.k), expected);
    }
    // Map records count in their own size.
    std::vector<std::uint8_t> map(2 * kMapRecordSize + 3);
    for (std::size_t i = 0; i < map.size(); ++i) map[i] = static_cast<std::uint8_t>(i + 1);
    const MapRecordBytes second = MapRecordBytesAt(map, 2), third = MapRecordBytesAt(map, 3);
    EXPECT_EQ(second[0], kMapRecordSize + 1);
    EXPECT_EQ(second[kMapRecordSize - 1], 2 * kMapRecordSize);
    EXPECT_EQ((MapRecordBytes{29, 30, 31}), third);
}

TEST(RecordLayouts, OldHexRecordKeepsItsOwnOrder) {
    OldHexRecordBytes bytes{};
    // Each byte holds its own offset, so a decoded field tells where it was read from.
    for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<std::uint8_t>(i);
    const OldHexRecord r = DecodeOldHexRecord(bytes);
    EXPECT_EQ(r.Nation, 20 | (21 << 8));
    // In HexRecord the same field sits at offset 28, so the two decoders can't stand in for each
    // other.
    EXPECT_EQ(r.Defenses, 26 | (27 << 8));  // the fortification sits at offset 26
    EXPECT_EQ(r.NeutralArmy, 36 | (37 << 8));
    EXPECT_EQ(EncodeOldHexRecord(r), bytes);
}

// Every field the old layout has survives the trip to the current layout and
// back; the current one's capital is dropped and its bridges come from the map.
TEST(RecordLayouts, OldAndCurrentHexRecordsShareTheirFields) {
    OldHexRecordBytes bytes{};
    for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<std::uint8_t>(i + 1);
    const OldHexRecord old = DecodeOldHexRecord(bytes);
    const HexRecord current = HexRecordFromOld(old, 0x21);
    EXPECT_EQ(current.Capital, 0);
    EXPECT_EQ(current.Bridges, 0x21);
    EXPECT_EQ(current.Defenses, old.Defenses);
    EXPECT_EQ(OldHexRecordOf(current), old);
    HexRecord captured = current;
    captured.Capital = 1;
    captured.Bridges = 0x3F;
    EXPECT_EQ(OldHexRecordOf(captured), old);
}

TEST(RecordLayouts, ParamsRecordRoundTrip) {
    const ParamsRecord p{1017, 0, 5, 0, 2};
    // 1017 is 3 * 256 + 249, hence F9 03.
    const ParamsRecordBytes expected = {0xF9, 0x03, 0, 0, 5, 0, 0, 0, 2, 0};
    EXPECT_EQ(EncodeParamsRecord(p), expected);
    EXPECT_EQ(DecodeParamsRecord(expected), p);
}

TEST(RecordLayouts, NamesArePaddedAndCut) {
    EXPECT_EQ(NameText(PaddedName("")), "");
    EXPECT_EQ(NameText(PaddedName("A very long name that goes on")), "A very long name tha");
    const auto padded = PaddedName("Ab");
    EXPECT_EQ(std::string(padded.begin(), padded.end()), "Ab                  ");
}

TEST(GameId, FileNamesAndIdentifiersBothWays) {
    struct Case { int id; const char* name; int scenario; int number; };
    constexpr Case kCases[] = {{2000, "2950.000", 2, 0}, {1017, "1650.017", 1, 17}, {2999, "2950.999", 2, 999},
                               {1600, "1650.600", 1, 600}, {1007, "1650.007", 1, 7}};
    for (const auto& t : kCases) {
        SCOPED_TRACE(t.name);
        const auto byId = GameId::FromCurrentGameId(t.id);
        ASSERT_TRUE(byId.has_value());
        EXPECT_EQ(byId->FileName(), t.name);
        const auto byName = GameId::FromFileName(t.name);
        ASSERT_TRUE(byName.has_value());
        EXPECT_EQ(*byName, *byId);
        EXPECT_EQ(byName->CurrentGameId(), t.id);
        EXPECT_EQ(byName->GetScenario().code, t.scenario);
        EXPECT_EQ(byName->Number(), t.number);
        EXPECT_EQ(byName->IsBaseSetup(), t.number == 0);
    }
    for (int id : {3005, 999, 0, -1000, -1}) EXPECT_FALSE(GameId::FromCurrentGameId(id).has_value()) << id;
    for (const char* name : {"", "2950.00", "2950.0000", "2950-000", "3950.000", "2950.0a0", "1650.-01", "Map.Dat"}) {
        EXPECT_FALSE(GameId::FromFileName(name).has_value()) << name;
    }
    EXPECT_EQ(GameId().FileName(), "2950.000");
    EXPECT_EQ(GameId().CurrentGameId(), 2000);
    EXPECT_EQ(kScenarios[0].menuText, "Third Age, circa 1650");
}

}  // namespace
}  // namespace vh
