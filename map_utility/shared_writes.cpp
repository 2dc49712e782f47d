#include "map_utility/shared_writes.h"

#include <algorithm>

#include "map_utility/game_changes.h"
#include "map_utility/panels.h"
#include "records/hex_merge.h"
#include "records/record_file.h"

namespace vh {

namespace {

// Two lines in the failure panel's look, wide enough for the longer text.
void showTwoLines(MapState& s, const std::string& first, const std::string& second) {
    Panel panel(s, {160, 223, 480, 256});
    s.screen.WriteTextAt(15, 22, first, s.glyphs.InvertedGlyphTable);
    s.screen.WriteTextAt(16, 22, second, s.glyphs.InvertedGlyphTable);
    s.input.Beep();
    s.input.WaitKeyOrClick();
}

}  // namespace

std::optional<DirectoryLock> LockGameDirectory(MapState& s, const std::string& name) {
    DirectoryLock::Refusal why = DirectoryLock::Refusal::Busy;
    auto lock = DirectoryLock::Acquire(s.dir, kDirectoryLockWait, &why);
    if (lock) return lock;
    if (why == DirectoryLock::Refusal::Busy) {
        ShowInUseByAnotherProgram(s, name);
    } else {
        ShowWriteFailed(s);
    }
    return std::nullopt;
}

void ShowInUseByAnotherProgram(MapState& s, const std::string& name) {
    showTwoLines(s, "Game file " + name + " is in use by", "another program. Nothing was changed.");
}

void ShowChangedByAnotherProgram(MapState& s, const std::string& name) {
    showTwoLines(s, "Game file " + name + " was changed by", "another program. Nothing was changed.");
}

HexRecord HexRecordIn(std::span<const std::uint8_t> content, Hex hex) {
    HexRecordBytes bytes{};
    const std::size_t at = static_cast<std::size_t>(hex.RecordNumber() - 1) * kHexRecordSize;
    for (std::size_t i = 0; i < kHexRecordSize && at + i < content.size(); ++i) bytes[i] = content[at + i];
    return DecodeHexRecord(bytes);
}

std::optional<std::vector<HexWrite>> SaveHexEdit(MapState& s, Hex hex, const HexRecord& read,
                                                 const HexRecord& edited, const AlsoWritten& also) {
    const std::string name = s.GameFileName();
    // Let go before any panel waits for the player, so that other programs
    // are not kept waiting on it.
    auto lock = LockGameDirectory(s, name);
    if (!lock) return std::nullopt;
    const auto before = BeginGameChange(s);
    if (!before) return std::nullopt;
    const auto merged = MergeHexEdit(read, edited, HexRecordIn(*before, hex));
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
    if (!EndGameChange(s, *before)) {
        lock.reset();
        ShowWriteFailed(s);
        return std::nullopt;
    }
    return writes;
}

}  // namespace vh
