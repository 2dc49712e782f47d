// The changes of this run to the current game, newest last, for F6 to take
// back one at a time.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "records/game_database.h"
#include "records/hex_facts.h"
#include "records/record_layouts.h"

namespace vh {

// One hex record a change wrote: as it was before and as the change left it.
struct RecordChange {
    int recordNumber = 0;
    HexRecordBytes before{};
    HexRecordBytes after{};
};

// The stamps and notes of the hexes a change touched, as they were and as
// the change left them. Both name the same hexes and carry the same kinds
// (stamps, notes or both); F6 writes `before` back.
struct FactsChange {
    FactReplacement before;
    FactReplacement after;
};

// One completed change of the current game: an editor action, an alliance
// move (every record it changed, with the stamps it gave them), or a change
// of stamps and notes alone (a marking as seen, a note).
struct UndoStep {
    std::string gameFile;
    std::vector<RecordChange> records;
    // The file's length before and after: a write past the end of a short
    // file made it longer, and undoing that makes it short again.
    std::size_t lengthBefore = 0;
    std::size_t lengthAfter = 0;
    std::optional<FactsChange> facts;
};

// The records that differ between two contents of a game file, in record
// order. A record missing from a short content counts as zeros, as reading it
// gives.
UndoStep RecordsChanged(std::string gameFile, std::span<const std::uint8_t> before, std::span<const std::uint8_t> after);

// `content` with every record of the step put back as it was before, at the
// length it had before when the step lengthened it.
std::vector<std::uint8_t> WithStepUndone(std::span<const std::uint8_t> content, const UndoStep& step);

// True when every record of the step holds in `content` what the step left.
bool StepIsInPlace(std::span<const std::uint8_t> content, const UndoStep& step);

// The stamps (and, with `notes`, the notes) that `facts` holds for `hexes`,
// as a replacement that would put them back.
FactReplacement FactsOfHexes(const HexFacts& facts, std::vector<int> hexes, bool stamps, bool notes);

// `facts` with the replacement made, as the database makes it.
HexFacts WithFactsReplaced(HexFacts facts, const FactReplacement& change);

// True when `facts` holds for the replacement's hexes exactly what it
// writes (of the kinds it writes).
bool FactsInPlace(const HexFacts& facts, const FactReplacement& change);

// The stamps a change of records gives: for each record, every group in
// which `before` and `after` differ stamped with `turn` by the player, the
// other groups' stamps in `facts` left as they are. Nothing when no record
// changed a group.
std::optional<FactsChange> StampsForRecords(const HexFacts& facts, std::span<const RecordChange> records, int turn);

class UndoList {
public:
    // A step that changed nothing is not kept.
    void Push(UndoStep step);
    // The newest step, taken off the list; nothing when it is empty.
    std::optional<UndoStep> Pop();
    void Clear() { steps_.clear(); }
    bool Empty() const { return steps_.empty(); }
    std::size_t Size() const { return steps_.size(); }

private:
    std::vector<UndoStep> steps_;
};

}  // namespace vh
