// Merging an ally's records, stamps and notes into a game: the rule group by
// group with the listing it prints, the order of allies never mattering, the
// written game file and database, and a kill at any step of the write.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "records/file_steps.h"
#include "records/game_facts.h"
#include "records/game_history.h"
#include "records/hex_grid.h"
#include "records/record_layouts.h"
#include "support/game_dir.h"
#include "vh_merge/game_merge.h"

namespace vh {
namespace {

namespace fs = std::filesystem;
using testing::GameDir;

constexpr const char* kGame = "2950.012";
constexpr int kScenario = 2;
// Hex 1406 is record (6 - 1) * 44 + 14.
constexpr int kHex = RecordNumber(14, 6);

MergeSide Blank() {
    MergeSide side;
    side.records.resize(kHexCount);
    side.records[kHex - 1].Name = PaddedName("Merrowford");
    side.records[kHex - 1].Size = 2;
    return side;
}

MergeRules Rules(std::string ally, bool preferTheirs = false, std::vector<int> take = {}) {
    MergeRules r;
    r.ally = std::move(ally);
    r.preferTheirs = preferTheirs;
    r.take = std::move(take);
    return r;
}

FactStamp Stamp(FactGroup g, int turn, std::string source = {}) { return {kHex, g, turn, std::move(source)}; }
HexNote Note(std::string text, int turn, bool shared, std::string source = {}) {
    return {kHex, std::move(text), "", turn, shared, std::move(source)};
}

struct MergeCase {
    const char* what;
    void (*mine)(MergeSide&);
    void (*theirs)(MergeSide&);
    MergeRules rules;
    std::vector<std::string> listing;
    void (*expected)(MergeSide&);  // what mine becomes, from Blank()
};

const MergeCase kCases[] = {
    {"newer wins",
     [](MergeSide& s) { s.stamps = {Stamp(FactGroup::DarkArmy, 12)}; },
     [](MergeSide& s) {
         s.records[kHex - 1].DarkArmy = 1;
         s.stamps = {Stamp(FactGroup::DarkArmy, 14)};
     },
     Rules("elna"),
     {"1406  Merrowford            Dark Servants army: No \u2192 Yes  (turn 14, elna)", "1 change in 1 hex.",
      "No conflicts."},
     [](MergeSide& s) {
         s.records[kHex - 1].DarkArmy = 1;
         s.stamps = {Stamp(FactGroup::DarkArmy, 14, "elna")};
     }},
    {"older ignored",
     [](MergeSide& s) { s.stamps = {Stamp(FactGroup::Centre, 14)}; },
     [](MergeSide& s) {
         s.records[kHex - 1].Size = 4;
         s.stamps = {Stamp(FactGroup::Centre, 13)};
     },
     Rules("elna"),
     {"No changes.", "No conflicts."},
     [](MergeSide& s) { s.stamps = {Stamp(FactGroup::Centre, 14)}; }},
    {"same turn, different values: a conflict, mine kept",
     [](MergeSide& s) { s.stamps = {Stamp(FactGroup::Centre, 14)}; },
     [](MergeSide& s) {
         s.records[kHex - 1].Size = 4;
         s.stamps = {Stamp(FactGroup::Centre, 14)};
     },
     Rules("elna"),
     {"No changes.", "1406  Merrowford            Size: Village \u2192 Major Town  (turn 14 on both sides; mine kept)",
      "1 conflict in 1 hex, mine kept: --prefer theirs or --take HEX takes theirs."},
     [](MergeSide& s) { s.stamps = {Stamp(FactGroup::Centre, 14)}; }},
    {"same turn, different values, taken by hex, from the ally whoever it had it from",
     [](MergeSide& s) { s.stamps = {Stamp(FactGroup::Centre, 14)}; },
     [](MergeSide& s) {
         s.records[kHex - 1].Size = 4;
         s.stamps = {Stamp(FactGroup::Centre, 14, "tovan")};
     },
     Rules("elna", false, {kHex}),
     {"1406  Merrowford            Size: Village \u2192 Major Town  (turn 14, elna; conflict, theirs taken)",
      "1 change in 1 hex.", "No conflicts."},
     [](MergeSide& s) {
         s.records[kHex - 1].Size = 4;
         s.stamps = {Stamp(FactGroup::Centre, 14, "elna")};
     }},
    {"never stamped fills a gap but never replaces a stamp",
     [](MergeSide& s) { s.stamps = {Stamp(FactGroup::Bridges, 3)}; },
     [](MergeSide& s) {
         s.records[kHex - 1].Bridges = 5;
         s.records[kHex].FreeArmy = 1;  // 1506, stamped on neither side: a conflict
         s.stamps = {{kHex, FactGroup::FreeArmy, 9, ""}};
         s.records[kHex - 1].FreeArmy = 1;
     },
     Rules("elna"),
     {"1406  Merrowford            Free People army: No \u2192 Yes  (turn 9, elna)", "1 change in 1 hex.",
      "1506  -                     Free People army: No \u2192 Yes  (stamped on neither side; mine kept)",
      "1 conflict in 1 hex, mine kept: --prefer theirs or --take HEX takes theirs."},
     [](MergeSide& s) {
         s.records[kHex - 1].FreeArmy = 1;
         s.stamps = {Stamp(FactGroup::FreeArmy, 9, "elna"), Stamp(FactGroup::Bridges, 3)};
     }},
    {"the same values stamped newer are confirmed",
     [](MergeSide&) {},
     [](MergeSide& s) { s.stamps = {Stamp(FactGroup::Centre, 7)}; },
     Rules("elna"),
     {"1406  Merrowford            Centre: confirmed  (turn 7, elna)", "1 change in 1 hex.", "No conflicts."},
     [](MergeSide& s) { s.stamps = {Stamp(FactGroup::Centre, 7, "elna")}; }},
    {"a shared note newer than my private one replaces it, listed, and stays private",
     [](MergeSide& s) { s.notes = {Note("my own plan", 10, false)}; },
     [](MergeSide& s) {
         s.notes = {{kHex, "dark army seen moving north", "eye", 12, true, ""}};
     },
     Rules("elna"),
     {"1406  Merrowford            Note: \"my own plan\" (private) \u2192 \"dark army seen moving north\" (private)  "
      "(turn 12, elna)",
      "1406  Merrowford            Marks: (none) \u2192 eye  (turn 12, elna)", "2 changes in 1 hex.", "No conflicts."},
     [](MergeSide& s) { s.notes = {{kHex, "dark army seen moving north", "eye", 12, false, "elna"}}; }},
    {"a shared note on a hex without one is taken, shared, from the ally whoever it had it from",
     [](MergeSide&) {},
     [](MergeSide& s) { s.notes = {{kHex, "ford watched", "", 12, true, "tovan"}}; },
     Rules("elna"),
     {"1406  Merrowford            Note: (none) \u2192 \"ford watched\"  (turn 12, elna)", "1 change in 1 hex.",
      "No conflicts."},
     [](MergeSide& s) { s.notes = {{kHex, "ford watched", "", 12, true, "elna"}}; }},
    {"my newer private note stays; an ally without a note takes nothing away",
     [](MergeSide& s) { s.notes = {Note("hold the ford", 15, false), {kHex + 1, "mine", "", 2, true, ""}}; },
     [](MergeSide& s) { s.notes = {Note("ford is empty", 12, true)}; },
     Rules("elna"),
     {"No changes.", "No conflicts."},
     [](MergeSide& s) { s.notes = {Note("hold the ford", 15, false), {kHex + 1, "mine", "", 2, true, ""}}; }},
    {"what an ally's texts hold never reaches the terminal as it is",
     [](MergeSide&) {},
     [](MergeSide& s) { s.notes = {{kHex, "red \x1b[31m\x07 \xc2\x9b" "2J \xff \u00fcber", "eye\r", 12, true, ""}}; },
     Rules("el\x1bna"),
     {"1406  Merrowford            Note: (none) \u2192 \"red \\x1B[31m\\x07 \\xC2\\x9B2J \\xFF \u00fcber\"  (turn 12, el\\x1Bna)",
      "1406  Merrowford            Marks: (none) \u2192 eye\\x0D  (turn 12, el\\x1Bna)", "2 changes in 1 hex.", "No conflicts."},
     [](MergeSide& s) { s.notes = {{kHex, "red \x1b[31m\x07 \xc2\x9b" "2J \xff \u00fcber", "eye\r", 12, true, "el\x1bna"}}; }},
    {"same turn, another note: a conflict, taken with --prefer theirs",
     [](MergeSide& s) { s.notes = {Note("two towers", 12, true)}; },
     [](MergeSide& s) { s.notes = {Note("three towers", 12, true)}; },
     Rules("elna", true),
     {"1406  Merrowford            Note: \"two towers\" \u2192 \"three towers\"  (turn 12, elna; conflict, theirs taken)",
      "1 change in 1 hex.", "No conflicts."},
     [](MergeSide& s) { s.notes = {Note("three towers", 12, true, "elna")}; }},
};

TEST(MergeGames, GroupByGroup) {
    for (const MergeCase& c : kCases) {
        SCOPED_TRACE(c.what);
        MergeSide mine = Blank(), theirs = Blank(), expected = Blank();
        c.mine(mine);
        c.theirs(theirs);
        c.expected(expected);
        const MergeResult result = MergeGames(mine, theirs, c.rules, kScenario);
        EXPECT_EQ(MergeListing(result), c.listing);
        EXPECT_EQ(result.merged, expected);
        // Merging the same again changes nothing.
        const MergeResult again = MergeGames(result.merged, theirs, c.rules, kScenario);
        EXPECT_FALSE(again.Changes());
        EXPECT_EQ(again.merged, result.merged);
    }
}

// Three allies who saw overlapping parts of the map in different turns, with
// no two of them disagreeing within one turn.
std::vector<MergeSide> ThreeAllies() {
    std::vector<MergeSide> allies(3, Blank());
    for (int a = 0; a < 3; ++a) {
        MergeSide& s = allies[static_cast<std::size_t>(a)];
        for (int k = 1; k <= kHexCount; k += 7) {
            // Each ally stamps a spread of hexes, each in a turn of its own;
            // where two stamp one hex in one turn they agree.
            if ((k + a) % 3 == 0) continue;
            const int turn = (k * (a + 1)) % 5 + 1;
            HexRecord& r = s.records[static_cast<std::size_t>(k - 1)];
            r.DarkArmy = static_cast<std::int16_t>((k + turn) % 2);
            r.Bridges = static_cast<std::int16_t>(turn * 3 % 64);
            s.stamps.push_back({k, FactGroup::DarkArmy, turn, ""});
            s.stamps.push_back({k, FactGroup::Bridges, turn, a == 2 ? "orm" : ""});
            if (k % 5 == 0) s.notes.push_back({k, "seen in turn " + std::to_string(turn), "", turn, true, ""});
        }
    }
    return allies;
}

TEST(MergeGames, TheOrderOfAlliesNeverMatters) {
    const std::vector<MergeSide> allies = ThreeAllies();
    const std::vector<std::string> names = {"alda", "brun", "cael"};
    std::vector<int> order = {0, 1, 2};
    std::optional<MergeSide> first;
    int orders = 0;
    do {
        SCOPED_TRACE(::testing::Message() << order[0] << order[1] << order[2]);
        MergeSide game = Blank();
        for (const int a : order) {
            const auto result = MergeGames(game, allies[static_cast<std::size_t>(a)],
                                           Rules(names[static_cast<std::size_t>(a)]), kScenario);
            EXPECT_TRUE(result.conflicts.empty());
            game = result.merged;
        }
        for (const int a : order) {
            EXPECT_FALSE(MergeGames(game, allies[static_cast<std::size_t>(a)], Rules(names[static_cast<std::size_t>(a)]),
                                    kScenario)
                             .Changes());
        }
        if (!first) {
            first = game;
            EXPECT_NE(game, Blank());
        }
        EXPECT_EQ(game, *first);
        ++orders;
    } while (std::next_permutation(order.begin(), order.end()));
    EXPECT_EQ(orders, 6);
}

std::vector<std::uint8_t> Bytes(const MergeSide& side) {
    std::vector<std::uint8_t> out;
    for (const HexRecord& r : side.records) {
        const auto b = EncodeHexRecord(r);
        out.insert(out.end(), b.begin(), b.end());
    }
    return out;
}

// A directory with my game, stamped and noted, and an ally's game that
// differs in the hex 1406: newer dark army, a shared and a private note.
struct MergeFixture {
    GameDir dir;
    MergeSide mine = Blank();
    AllyGame ally;
    MergeFixture() {
        mine.stamps = {Stamp(FactGroup::DarkArmy, 12)};
        mine.notes = {Note("keep out", 3, false)};
        dir.Write(kGame, Bytes(mine));
        EXPECT_TRUE(GameFacts(dir.Path(), kGame).Replace({{kHex}, mine.stamps, mine.notes}).Written());
        ally.name = "elna";
        ally.game = "2950.004";
        ally.side = Blank();
        ally.side.records[kHex - 1].DarkArmy = 1;
        ally.side.stamps = {Stamp(FactGroup::DarkArmy, 14)};
        ally.side.notes = {Note("ford watched", 14, true)};
    }
};

TEST(WriteMerge, WritesTheRecordsAndFactsAfterKeepingAVersion) {
    MergeFixture f;
    const MergeWrite w = WriteMerge(f.dir.Path(), kGame, f.ally, Rules("elna"), "before merging elna.html");
    ASSERT_EQ(w.outcome, MergeWrite::Outcome::Written) << w.error;
    MergeSide expected = Blank();
    expected.records[kHex - 1].DarkArmy = 1;
    EXPECT_EQ(f.dir.Bytes(kGame), Bytes(expected));
    const auto known = GameFacts(f.dir.Path(), kGame).Read();
    EXPECT_EQ(known.facts.stamps, std::vector<FactStamp>{Stamp(FactGroup::DarkArmy, 14, "elna")});
    EXPECT_EQ(known.facts.notes, std::vector<HexNote>{Note("ford watched", 14, false, "elna")});

    const GameHistory history(f.dir.Path(), kGame);
    const auto listing = history.List();
    ASSERT_EQ(listing.versions.size(), 1u);
    EXPECT_EQ(listing.versions[0].label, "before merging elna.html");
    EXPECT_EQ(w.version, listing.versions[0].number);
    // The same merge again has nothing to do and keeps nothing.
    EXPECT_EQ(WriteMerge(f.dir.Path(), kGame, f.ally, Rules("elna"), "again").outcome, MergeWrite::Outcome::Unchanged);
    EXPECT_EQ(history.List().versions.size(), 1u);
    // The restore brings the game and its facts back.
    std::string error;
    ASSERT_TRUE(history.WriteBack(w.version, error)) << error;
    EXPECT_EQ(f.dir.Bytes(kGame), Bytes(f.mine));
    EXPECT_EQ(GameFacts(f.dir.Path(), kGame).Read().facts, (HexFacts{f.mine.stamps, f.mine.notes}));
}

// Runs `write` in a forked child that the file layer kills at its `at`th
// step (writes, flushes and renames alike); true when it was killed.
template <typename Write>
bool KilledAt(int at, Write write) {
    const pid_t pid = ::fork();
    if (pid == 0) {
        int steps = 0;
        SetFileStepHook([&](FileStep, const fs::path&) {
            if (++steps == at) ::raise(SIGKILL);
            return StepVerdict::Proceed;
        });
        write();
        ::_exit(0);
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    return WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL;
}

// Kills `write` at every step in turn, on a fresh fixture each time: the
// game file and its stamps and notes are then wholly `before` or wholly
// `after`, as every reader sees them and as the next write settles them.
template <typename Write>
void KillAtEveryStep(const std::vector<std::uint8_t>& beforeBytes, const HexFacts& before,
                     const std::vector<std::uint8_t>& afterBytes, const HexFacts& after, Write write) {
    int killed = 0;
    for (int at = 1;; ++at) {
        SCOPED_TRACE(::testing::Message() << "killed at step " << at);
        MergeFixture f;
        const bool wasKilled = KilledAt(at, [&] { write(f); });
        const auto bytes = f.dir.Bytes(kGame);
        const HexFacts facts = GameFacts(f.dir.Path(), kGame).Read().facts;
        if (bytes == beforeBytes) {
            EXPECT_EQ(facts, before);
        } else {
            EXPECT_EQ(bytes, afterBytes);
            EXPECT_EQ(facts, after);
        }
        ASSERT_TRUE(GameFacts(f.dir.Path(), kGame).SetTurn(15).Written());
        EXPECT_EQ(GameFacts(f.dir.Path(), kGame).Read().facts, facts);
        if (!wasKilled) {
            EXPECT_EQ(bytes, afterBytes);
            break;
        }
        ++killed;
    }
    // The write of the game file has several steps: its data, its flush,
    // the rename and the directory's flush.
    EXPECT_GE(killed, 3);
}

TEST(WriteMerge, AKillAtAnyStepLeavesTheGameAsItWasOrWhollyMerged) {
    MergeSide merged = Blank();
    merged.records[kHex - 1].DarkArmy = 1;
    const MergeFixture f;
    KillAtEveryStep(Bytes(f.mine), HexFacts{f.mine.stamps, f.mine.notes}, Bytes(merged),
                    HexFacts{{Stamp(FactGroup::DarkArmy, 14, "elna")}, {Note("ford watched", 14, false, "elna")}},
                    [](const MergeFixture& g) {
                        WriteMerge(g.dir.Path(), kGame, g.ally, Rules("elna"), "before merging elna.html");
                    });
}

// A restore brings back the records and the stamps and notes kept with them
// the same way.
TEST(WriteMerge, AKillAtAnyStepOfARestoreLeavesTheGameAsItWasOrWhollyRestored) {
    MergeSide changed = Blank();
    changed.records[kHex - 1].Size = 5;
    const HexFacts later{{Stamp(FactGroup::Centre, 20)}, {}};
    const MergeFixture f;
    KillAtEveryStep(Bytes(changed), later, Bytes(f.mine), HexFacts{f.mine.stamps, f.mine.notes},
                    [&](const MergeFixture& g) {
                        const GameHistory history(g.dir.Path(), kGame);
                        if (history.KeepGameFile(1800000000, "turn 12").outcome != GameHistory::KeepOutcome::Kept) {
                            ::_exit(3);
                        }
                        g.dir.Write(kGame, Bytes(changed));
                        if (!GameFacts(g.dir.Path(), kGame).Replace({{kHex}, later.stamps, later.notes}).Written()) {
                            ::_exit(3);
                        }
                        std::string error;
                        history.WriteBack(1, error);
                    });
}

}  // namespace
}  // namespace vh
