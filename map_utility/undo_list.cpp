#include "map_utility/undo_list.h"

#include <algorithm>

#include "records/hex_grid.h"

namespace vh {

namespace {

// Record k of a content; past its end the bytes read as 0.
HexRecordBytes RecordOf(std::span<const std::uint8_t> content, int k) {
    HexRecordBytes record{};
    const std::size_t at = static_cast<std::size_t>(k - 1) * kHexRecordSize;
    for (std::size_t i = 0; i < kHexRecordSize && at + i < content.size(); ++i) record[i] = content[at + i];
    return record;
}

}  // namespace

UndoStep RecordsChanged(std::string gameFile, std::span<const std::uint8_t> before, std::span<const std::uint8_t> after) {
    UndoStep step{std::move(gameFile), {}, before.size(), after.size(), std::nullopt};
    for (int k = 1; k <= kHexCount; ++k) {
        const HexRecordBytes a = RecordOf(before, k), b = RecordOf(after, k);
        if (a != b) step.records.push_back({k, a, b});
    }
    return step;
}

std::vector<std::uint8_t> WithStepUndone(std::span<const std::uint8_t> content, const UndoStep& step) {
    std::vector<std::uint8_t> undone(content.begin(), content.end());
    for (const RecordChange& r : step.records) {
        const std::size_t at = static_cast<std::size_t>(r.recordNumber - 1) * kHexRecordSize;
        // A content too short for this record is first padded with zeros.
        if (undone.size() < at + kHexRecordSize) undone.resize(at + kHexRecordSize, 0);
        std::copy(r.before.begin(), r.before.end(), undone.begin() + static_cast<std::ptrdiff_t>(at));
    }
    // Growth is cut off again only while the length is still what the step left; a content of
    // another length keeps its size.
    if (step.lengthAfter > step.lengthBefore && content.size() == step.lengthAfter) undone.resize(step.lengthBefore);
    return undone;
}

bool StepIsInPlace(std::span<const std::uint8_t> content, const UndoStep& step) {
    // Only the step's own records are compared, so differences elsewhere don't matter.
    return std::all_of(step.records.begin(), step.records.end(),
                       [&](const RecordChange& r) { return RecordOf(content, r.recordNumber) == r.after; });
}

namespace {

bool listed(const std::vector<int>& hexes, int hex) { return std::find(hexes.begin(), hexes.end(), hex) != hexes.end(); }

template <typename Entry>
std::vector<Entry> entriesOf(const std::vector<Entry>& all, const std::vector<int>& hexes) {
    std::vector<Entry> of;
    for (const Entry& e : all) {
        if (listed(hexes, e.hex)) of.push_back(e);
    }
    return of;
}

// `all` without the entries of `hexes`, with those of `put` for them, in
// hex order (then group order for stamps, as HexFacts keeps them).
template <typename Entry, typename Less>
std::vector<Entry> replaced(const std::vector<Entry>& all, const std::vector<int>& hexes, const std::vector<Entry>& put,
                            Less less) {
    std::vector<Entry> out;
    for (const Entry& e : all) {
        if (!listed(hexes, e.hex)) out.push_back(e);
    }
    for (const Entry& e : put) {
        if (listed(hexes, e.hex)) out.push_back(e);
    }
    std::stable_sort(out.begin(), out.end(), less);
    return out;
}

bool stampBefore(const FactStamp& a, const FactStamp& b) {
    return a.hex != b.hex ? a.hex < b.hex : static_cast<int>(a.group) < static_cast<int>(b.group);
}
bool noteBefore(const HexNote& a, const HexNote& b) { return a.hex < b.hex; }

}  // namespace

FactReplacement FactsOfHexes(const HexFacts& facts, std::vector<int> hexes, bool stamps, bool notes) {
    FactReplacement of;
    if (stamps) of.stamps = entriesOf(facts.stamps, hexes);
    if (notes) of.notes = entriesOf(facts.notes, hexes);
    of.hexes = std::move(hexes);
    return of;
}

HexFacts WithFactsReplaced(HexFacts facts, const FactReplacement& change) {
    if (change.stamps) facts.stamps = replaced(facts.stamps, change.hexes, *change.stamps, stampBefore);
    if (change.notes) facts.notes = replaced(facts.notes, change.hexes, *change.notes, noteBefore);
    return facts;
}

bool FactsInPlace(const HexFacts& facts, const FactReplacement& change) {
    const FactReplacement now = FactsOfHexes(facts, change.hexes, change.stamps.has_value(), change.notes.has_value());
    const auto sameStamps = [&] {
        auto want = entriesOf(*change.stamps, change.hexes);
        std::stable_sort(want.begin(), want.end(), stampBefore);
        return want == *now.stamps;
    };
    const auto sameNotes = [&] {
        auto want = entriesOf(*change.notes, change.hexes);
        std::stable_sort(want.begin(), want.end(), noteBefore);
        return want == *now.notes;
    };
    return (!change.stamps || sameStamps()) && (!change.notes || sameNotes());
}

std::optional<FactsChange> StampsForRecords(const HexFacts& facts, std::span<const RecordChange> records, int turn) {
    std::vector<int> hexes;
    std::vector<FactStamp> given;
    for (const RecordChange& r : records) {
        const auto groups = FactGroupsDiffering(DecodeHexRecord(r.before), DecodeHexRecord(r.after));
        if (groups.empty()) continue;
        hexes.push_back(r.recordNumber);
        for (const FactGroup g : groups) given.push_back({r.recordNumber, g, turn, {}});
    }
    if (hexes.empty()) return std::nullopt;
    FactsChange change{FactsOfHexes(facts, hexes, true, false), {}};
    std::vector<FactStamp> after;
    for (const FactStamp& st : *change.before.stamps) {
        const bool restamped = std::any_of(given.begin(), given.end(), [&](const FactStamp& g) {
            return g.hex == st.hex && g.group == st.group;
        });
        if (!restamped) after.push_back(st);
    }
    after.insert(after.end(), given.begin(), given.end());
    std::stable_sort(after.begin(), after.end(), stampBefore);
    change.after = {hexes, std::move(after), std::nullopt};
    return change;
}

void UndoList::Push(UndoStep step) {
    if (!step.records.empty() || (step.facts && !step.facts->after.hexes.empty())) steps_.push_back(std::move(step));
}

std::optional<UndoStep> UndoList::Pop() {
    if (steps_.empty()) return std::nullopt;
    UndoStep step = std::move(steps_.back());
    steps_.pop_back();
    return step;
}

}  // namespace vh
