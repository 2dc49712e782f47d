// Taking in what an ally knows: the ally's records, stamps and shared notes
// merged into a game, group by group of each hex (the population centre,
// each alliance's army, the bridges, and the note with its marks).
//
// The rule for one group: the newer stamp wins; a group never stamped is
// older than every stamped one. Two stamps of one turn, or two groups never
// stamped, with different values are a conflict: mine is kept unless the
// rules say to take theirs. Two of one turn with the same values keep the
// source that sorts first (the player's own, empty, before any ally's), so
// that the order in which allies' reports are merged never matters. A group
// taken keeps the ally's turn and names the ally as its source: whose map it
// came from, whoever the ally had it from. A note taken over
// one of mine stays as private or shared as mine was.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "records/hex_facts.h"
#include "records/record_layouts.h"

namespace vh {

// One side of a merge: a whole game's records, stamps and notes.
struct MergeSide {
    std::vector<HexRecord> records;  // 1,716, record k at index k - 1
    std::vector<FactStamp> stamps;   // in hex, then group order
    std::vector<HexNote> notes;      // in hex order
    bool operator==(const MergeSide&) const = default;
};

struct MergeRules {
    std::string ally;           // the source of what the ally saw itself
    bool preferTheirs = false;  // every conflict goes the ally's way
    std::vector<int> take;      // record numbers whose conflicts go the ally's way
};

struct MergeResult {
    MergeSide merged;
    // The listing: vh-compare's lines of every change, each with its turn
    // and source, in record order, then the summary.
    std::vector<std::string> changes;
    std::size_t changedHexes = 0;
    // The conflicts in which mine is kept, in record order.
    std::vector<std::string> conflicts;
    std::size_t conflictHexes = 0;
    // The record numbers whose record, stamps or note change.
    std::vector<int> hexes;
    bool Changes() const { return !hexes.empty(); }
};

// `scenario` names the nations in the listing (1 or 2; 0 when unknown).
MergeResult MergeGames(const MergeSide& mine, const MergeSide& theirs, const MergeRules& rules, int scenario);

// The lines vh-merge prints: the changes with their summary, then the
// conflicts with theirs.
std::vector<std::string> MergeListing(const MergeResult& result);

// What an ally sent: a page made by vh-page --share, or a game file. A
// game file's stamps and shared notes are those of the database beside it
// for its name; without one it is never stamped.
struct AllyGame {
    MergeSide side;
    std::string name;  // the page's sender, else the file's name
    std::string game;  // the game file's name the data came from
};
std::optional<AllyGame> ReadAllyFile(const std::filesystem::path& path, std::string& error);

// Merges into the game file `gameName` of `dir`, under the directory's write
// lock for the whole: reads it and its facts, keeps it as a version labelled
// `label` when anything changes, then writes records and facts as one
// change (GameFacts::ReplaceGame).
struct MergeWrite {
    enum class Outcome { Written, Unchanged, Busy, Failed } outcome = Outcome::Failed;
    MergeResult result;
    int version = 0;  // the version kept before
    std::string error;
};
MergeWrite WriteMerge(const std::filesystem::path& dir, const std::string& gameName, const AllyGame& ally,
                      const MergeRules& rules, const std::string& label);

// The game file and its facts as they are now, for a preview.
std::optional<MergeSide> ReadMergeSide(const std::filesystem::path& dir, const std::string& gameName,
                                       std::string& error);

}  // namespace vh
