#include "map_utility/undo_list.h"

#include <algorithm>

#include "records/hex_grid.h"

namespace vh {

UndoStep RecordsChanged(std::string gameFile, std::span<const std::uint8_t> before, std::span<const std::uint8_t> after) {
    UndoStep step{std::move(gameFile), {}, before.size(), after.size()};
    for (int k = 1; k <= kHexCount; ++k) {
        const HexRecordBytes a = HexRecordBytesAt(before, k), b = HexRecordBytesAt(after, k);
        if (a != b) step.records.push_back({k, a, b});
    }
    return step;
}

std::vector<std::uint8_t> WithStepUndone(std::span<const std::uint8_t> content, const UndoStep& step) {
    std::vector<std::uint8_t> undone(content.begin(), content.end());
    for (const RecordChange& r : step.records) {
        const std::size_t at = static_cast<std::size_t>(r.recordNumber - 1) * kHexRecordSize;
        if (undone.size() < at + kHexRecordSize) undone.resize(at + kHexRecordSize, 0);
        std::copy(r.before.begin(), r.before.end(), undone.begin() + static_cast<std::ptrdiff_t>(at));
    }
    if (step.lengthAfter > step.lengthBefore && content.size() == step.lengthAfter) undone.resize(step.lengthBefore);
    return undone;
}

bool StepIsInPlace(std::span<const std::uint8_t> content, const UndoStep& step) {
    return std::all_of(step.records.begin(), step.records.end(),
                       [&](const RecordChange& r) { return HexRecordBytesAt(content, r.recordNumber) == r.after; });
}

void UndoList::Push(UndoStep step) {
    if (!step.records.empty()) steps_.push_back(std::move(step));
}

std::optional<UndoStep> UndoList::Pop() {
    if (steps_.empty()) return std::nullopt;
    UndoStep step = std::move(steps_.back());
    steps_.pop_back();
    return step;
}

}  // namespace vh
