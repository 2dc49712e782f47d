#include "map_utility/shared_writes.h"

#include <algorithm>

#include "map_utility/game_changes.h"
#include "map_utility/panels.h"
#include "records/hex_merge.h"
#include "records/record_file.h"

namespace vh {

namespace {

// The failure panel's look, three columns wider each side for the longer
// lines.
constexpr int kWidePanelColumn = 22;

}  // namespace

std::optional<DirectoryLock> LockGameDirectory(MapState& s, const std::string& name) {
    DirectoryLock::Refusal why = DirectoryLock::Refusal::Busy;
    auto lock = DirectoryLock::Acquire(s.dir, kDirectoryLockWait, &why);
    if (lock) return lock;
    if (why == DirectoryLock::Refusal::Busy) {
        ShowInUseByAnotherProgram(s, name);
    } else if (name == s.GameFileName()) {
        ShowWriteFailed(s);
    } else {
        // Another game than the current one (New Game, Erase Game): its name.
        ShowChangeRefused(s, name, ChangeFailure::NotWritten);
    }
    return std::nullopt;
}

void ShowInUseByAnotherProgram(RunContext& s, const std::string& name) {
    ShowTwoLinePanel(s, kWidePanelColumn, "Game file " + name + " is in use by",
                     "another program. Nothing was changed.");
}

void ShowChangedByAnotherProgram(RunContext& s, const std::string& name) {
    ShowTwoLinePanel(s, kWidePanelColumn, "Game file " + name + " was changed by",
                     "another program. Nothing was changed.");
}

std::optional<std::vector<HexWrite>> SaveHexEdit(MapState& s, Hex hex, const HexRecord& read,
                                                 const HexRecord& edited, const AlsoWritten& also) {
    const std::string name = s.GameFileName();
    // Let go before any panel waits for the player, so that other programs
    // are not kept waiting on it.
    auto lock = LockGameDirectory(s, name);
    if (!lock) return std::nullopt;
    const auto before = BeginGameChange(s, lock);
    if (!before) return std::nullopt;
    const auto merged = MergeHexEdit(read, edited, DecodeHexRecord(HexRecordBytesAt(*before, hex.RecordNumber())));
    if (!merged) {
        lock.reset();
        ShowChangedByAnotherProgram(s, name);
        return std::nullopt;
    }
    std::vector<HexWrite> writes = {{hex, *merged}};
    if (also) {
        for (HexWrite& w : also(*before, *merged)) writes.push_back(std::move(w));
    }
    std::vector<RecordWrite> records;
    for (const HexWrite& w : writes) {
        const HexRecordBytes bytes = EncodeHexRecord(w.record);
        records.push_back({w.hex.RecordNumber(), {bytes.begin(), bytes.end()}});
    }
    if (!WriteRecords(s.dir, name, kHexRecordSize, records)) {
        lock.reset();
        ShowWriteFailed(s);
        return std::nullopt;
    }
    if (!EndGameChange(s, *before, lock)) return std::nullopt;
    return writes;
}

}  // namespace vh
