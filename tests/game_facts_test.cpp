// Turns, stamps and notes beside a game file, and their travel with kept
// versions.
#include <gtest/gtest.h>

#include <filesystem>
#include <limits>
#include <string>
#include <vector>

#include "records/game_facts.h"
#include "records/game_history.h"
#include "records/hex_facts.h"
#include "records/hex_grid.h"
#include "records/record_layouts.h"
#include "support/fact_text.h"
#include "support/game_content.h"
#include "support/game_dir.h"

namespace vh {
namespace {

namespace fs = std::filesystem;
using testing::GameDir;

constexpr const char* kGame = "2950.012";
constexpr KeptTime kMorning = 1800000000;

std::vector<std::uint8_t> Content(char tag) { return testing::NamedContent(1, tag); }

TEST(FactGroups, EachFieldBelongsToOneGroup) {
    struct Case {
        const char* field;
        void (*change)(HexRecord&);
        FactGroup group;
    };
    const Case cases[] = {
        {"name", [](HexRecord& r) { r.Name[0] = 'X'; }, FactGroup::Centre},
        {"nation", [](HexRecord& r) { r.Nation = 3; }, FactGroup::Centre},
        {"alliance", [](HexRecord& r) { r.Alliance = 2; }, FactGroup::Centre},
        {"size", [](HexRecord& r) { r.Size = 4; }, FactGroup::Centre},
        {"capital", [](HexRecord& r) { r.Capital = 1; }, FactGroup::Centre},
        {"defences", [](HexRecord& r) { r.Defenses = 2; }, FactGroup::Centre},
        {"docks", [](HexRecord& r) { r.Docks = 1; }, FactGroup::Centre},
        {"hidden", [](HexRecord& r) { r.Hidden = 1; }, FactGroup::Centre},
        {"free army", [](HexRecord& r) { r.FreeArmy = 1; }, FactGroup::FreeArmy},
        {"dark army", [](HexRecord& r) { r.DarkArmy = 1; }, FactGroup::DarkArmy},
        {"neutral army", [](HexRecord& r) { r.NeutralArmy = 1; }, FactGroup::NeutralArmy},
        {"bridges", [](HexRecord& r) { r.Bridges = 4; }, FactGroup::Bridges},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.field);
        HexRecord changed;
        c.change(changed);
        EXPECT_EQ(FactGroupsDiffering(HexRecord{}, changed), std::vector<FactGroup>{c.group});
        // Copying the group copies the field, and nothing of the others.
        HexRecord copied;
        CopyFactGroup(copied, changed, c.group);
        EXPECT_EQ(copied, changed);
        HexRecord others = changed;
        for (const FactGroup g : kFactGroups) {
            if (g != c.group) CopyFactGroup(others, HexRecord{}, g);
        }
        EXPECT_EQ(others, changed);
    }
    EXPECT_TRUE(FactGroupsDiffering(HexRecord{}, HexRecord{}).empty());
    for (const FactGroup g : kFactGroups) EXPECT_EQ(FactGroupNamed(FactGroupName(g)), g);
    EXPECT_EQ(FactGroupNamed("army"), std::nullopt);
}

TEST(FactCoding, RoundTripsAndRefusesWhatItDidNotWrite) {
    const std::vector<FactStamp> stamps{{1, FactGroup::Centre, 14, ""}, {1716, FactGroup::Bridges, 3, "Ostmark"}};
    const std::vector<HexNote> notes{{608, "dark army seen moving north \xE2\x86\x91", "flag,skull", 12, true, ""},
                                     {1, "", "star", 0, false, "Ostmark"}};
    EXPECT_EQ(DecodeStamps(EncodeStamps(stamps)), stamps);
    EXPECT_EQ(DecodeNotes(EncodeNotes(notes)), notes);
    EXPECT_EQ(DecodeStamps(EncodeStamps({})), std::vector<FactStamp>{});

    auto bytes = EncodeStamps(stamps);
    EXPECT_EQ(DecodeStamps(std::span(bytes).first(bytes.size() - 1)), std::nullopt) << "cut short";
    auto longer = bytes;
    longer.push_back(0);
    EXPECT_EQ(DecodeStamps(longer), std::nullopt) << "bytes after the list";
    auto badGroup = bytes;
    badGroup[6] = 5;
    EXPECT_EQ(DecodeStamps(badGroup), std::nullopt) << "no such group";
    auto badHex = bytes;
    badHex[4] = 0;
    badHex[5] = 0;
    EXPECT_EQ(DecodeStamps(badHex), std::nullopt) << "hex 0";
    auto notesBytes = EncodeNotes(notes);
    notesBytes[0] = 0xFF;  // a count far beyond the bytes
    EXPECT_EQ(DecodeNotes(notesBytes), std::nullopt);
}

TEST(GameFactsInTheDatabase, TurnStampsAndNotesTravelWithVersionsAndComeBackWithARestore) {
    GameDir dir;
    const GameFacts facts(dir.Path(), kGame);
    const GameHistory history(dir.Path(), kGame);

    // Nothing yet: turn 0, nothing stamped, and reading made no database.
    const auto none = facts.Read();
    EXPECT_EQ(none.turn, 0);
    EXPECT_TRUE(none.facts.stamps.empty());
    EXPECT_TRUE(none.trouble.empty());
    EXPECT_FALSE(dir.Has("varnholt.db"));

    ASSERT_TRUE(facts.SetTurn(14).Written());
    const FactReplacement first{{608, 1},
                                std::vector<FactStamp>{{1, FactGroup::Centre, 13, ""}, {608, FactGroup::DarkArmy, 14, ""}},
                                std::vector<HexNote>{{608, "seen moving north", "flag", 14, false, ""}}};
    ASSERT_TRUE(facts.Replace(first).Written());
    ASSERT_EQ(history.Keep(Content('a'), kMorning, "turn 14").outcome, GameHistory::KeepOutcome::Kept);

    // Only the hexes listed change, and only what is given for them.
    ASSERT_TRUE(facts.SetTurn(15).Written());
    const FactReplacement second{{608}, std::vector<FactStamp>{{608, FactGroup::Centre, 15, ""}}, std::nullopt};
    ASSERT_TRUE(facts.Replace(second).Written());
    auto now = facts.Read();
    EXPECT_EQ(now.turn, 15);
    EXPECT_EQ(now.facts.stamps,
              (std::vector<FactStamp>{{1, FactGroup::Centre, 13, ""}, {608, FactGroup::Centre, 15, ""}}));
    ASSERT_EQ(now.facts.notes.size(), 1u);
    EXPECT_EQ(now.facts.notes[0].text, "seen moving north");
    ASSERT_NE(FindStamp(now.facts.stamps, 608, FactGroup::Centre), nullptr);
    EXPECT_EQ(FindStamp(now.facts.stamps, 608, FactGroup::DarkArmy), nullptr);

    // The same bytes with other stamps are a new version; the same of both is not.
    EXPECT_EQ(history.Keep(Content('a'), kMorning + 60).outcome, GameHistory::KeepOutcome::Kept);
    EXPECT_EQ(history.Keep(Content('a'), kMorning + 120).outcome, GameHistory::KeepOutcome::AlreadyKept);
    const auto listing = history.List();
    ASSERT_EQ(listing.versions.size(), 2u);
    EXPECT_EQ(listing.versions[0].turn, 14);
    EXPECT_EQ(listing.versions[1].turn, 15);

    std::string error;
    const auto kept = facts.OfVersion(1, error);
    ASSERT_TRUE(kept) << error;
    EXPECT_EQ(kept->stamps, first.stamps);
    EXPECT_EQ(kept->notes, first.notes);
    EXPECT_FALSE(facts.OfVersion(9, error));

    // A restore brings back the records and the stamps and notes of the
    // version; the turn stays the game's.
    ASSERT_TRUE(facts.Replace({{1, 2}, std::vector<FactStamp>{{2, FactGroup::Bridges, 15, "Ostmark"}},
                               std::vector<HexNote>{}})
                    .Written());
    ASSERT_TRUE(history.WriteBack(1, error)) << error;
    EXPECT_EQ(dir.Bytes(kGame), Content('a'));
    now = facts.Read();
    EXPECT_EQ(now.facts, *kept);
    EXPECT_EQ(now.turn, 15);
}

// A directory kept by the earlier programs holds a database of the first
// schema (versions only): it is read as it is, and brought up to date by the
// first write, its versions untouched.
TEST(GameFactsInTheDatabase, AnEarlierDatabaseIsReadAsItIsAndUpdatedByTheFirstWrite) {
    GameDir dir;
    const fs::path fixture = fs::path(VH_SOURCE_DIR) / "tests/fixtures/schema1";
    for (const char* name : {"varnholt.db", kGame}) fs::copy_file(fixture / name, dir / name);
    const auto before = dir.Bytes("varnholt.db");
    const GameFacts facts(dir.Path(), kGame);
    const GameHistory history(dir.Path(), kGame);

    const auto listed = history.List();
    ASSERT_TRUE(listed.trouble.empty()) << listed.trouble;
    ASSERT_EQ(listed.versions.size(), 2u);
    EXPECT_EQ(listed.versions[1].label, "second");
    EXPECT_EQ(listed.versions[1].turn, 0);
    EXPECT_EQ(facts.Read().turn, 0);
    std::string error;
    EXPECT_EQ(facts.OfVersion(1, error), HexFacts{}) << error;
    EXPECT_EQ(dir.Bytes("varnholt.db"), before) << "reading changed the database";

    ASSERT_TRUE(facts.SetTurn(3).Written());
    EXPECT_NE(dir.Bytes("varnholt.db"), before);
    EXPECT_EQ(facts.Read().turn, 3);
    const auto bytes = history.Read(1, error);
    ASSERT_TRUE(bytes) << error;
    EXPECT_EQ(*bytes, (std::vector<std::uint8_t>{'A', 'A', 'A', 'A'}));
    ASSERT_EQ(history.Keep(Content('a'), kMorning).outcome, GameHistory::KeepOutcome::Kept);
    const auto after = history.List();
    ASSERT_EQ(after.versions.size(), 3u);
    EXPECT_EQ(after.versions[2].number, 3);
    EXPECT_EQ(after.versions[2].turn, 3);
}

// The age of a hex is that of its oldest stamped group; the bands split the
// ages at 1, 3 and 6 turns.
TEST(FactAges, TheOldestStampedGroupDecidesTheBand) {
    // Hex 5: centre of turn 9, dark army of turn 4; hex 6: bridges of turn 12
    // only; hex 7: a stamp of a turn later than the game's.
    const std::vector<FactStamp> stamps{{5, FactGroup::Centre, 9, ""},
                                        {5, FactGroup::DarkArmy, 4, "Ostmark"},
                                        {6, FactGroup::Bridges, 12, ""},
                                        {7, FactGroup::FreeArmy, 20, ""}};
    struct Case {
        int hex, turn;
        std::optional<int> age;
        AgeBand band;
    };
    const Case cases[] = {
        {5, 4, 0, AgeBand::ThisTurn},      {5, 5, 1, AgeBand::OneToTwo},    {5, 6, 2, AgeBand::OneToTwo},
        {5, 7, 3, AgeBand::ThreeToFive},   {5, 9, 5, AgeBand::ThreeToFive}, {5, 10, 6, AgeBand::SixAndMore},
        {5, 40, 36, AgeBand::SixAndMore},  {6, 12, 0, AgeBand::ThisTurn},   {6, 14, 2, AgeBand::OneToTwo},
        {7, 15, 0, AgeBand::ThisTurn},     {4, 12, std::nullopt, AgeBand::NeverStamped},
        {8, 0, std::nullopt, AgeBand::NeverStamped},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "hex " << c.hex << " in turn " << c.turn);
        EXPECT_EQ(HexAge(stamps, c.hex, c.turn), c.age);
        EXPECT_EQ(AgeBandOf(HexAge(stamps, c.hex, c.turn)), c.band);
    }
    EXPECT_EQ(HexAge({}, 1, 3), std::nullopt);
    // Turns at the ends of their range, as a foreign database may hold them.
    const std::vector<FactStamp> extremes{{1, FactGroup::Centre, std::numeric_limits<int>::min(), ""},
                                          {2, FactGroup::Centre, std::numeric_limits<int>::max(), ""}};
    EXPECT_EQ(HexAge(extremes, 1, std::numeric_limits<int>::max()), std::numeric_limits<int>::max());
    EXPECT_EQ(HexAge(extremes, 2, std::numeric_limits<int>::min()), 0);
}

}  // namespace
}  // namespace vh
