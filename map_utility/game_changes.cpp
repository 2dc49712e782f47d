#include "map_utility/game_changes.h"

#include <algorithm>

#include "map_view/map_drawing.h"
#include "map_utility/game_watch.h"
#include "map_utility/panels.h"
#include "map_utility/shared_writes.h"
#include "records/game_history.h"
#include "records/hex_grid.h"
#include "records/record_file.h"

namespace vh {

namespace {

bool KeptThisRun(const MapState& s, const std::string& name) {
    return std::find(s.KeptGameFiles.begin(), s.KeptGameFiles.end(), name) != s.KeptGameFiles.end();
}

// Keeps the file as it is now and notes that this run has; true when it is
// kept (now or before).
bool Keep(MapState& s, const std::string& name) {
    const auto result = GameHistory(s.dir, name).KeepGameFile(CurrentKeptTime());
    if (result.outcome == GameHistory::KeepOutcome::Failed) return false;
    s.KeptGameFiles.push_back(name);
    return true;
}

// Puts the step's records back as they were, all of them or none.
bool writeBack(MapState& s, std::span<const std::uint8_t> content, const UndoStep& step) {
    const std::string name = s.GameFileName();
    // A change that lengthened a short file is undone by putting the whole
    // file back, at its old length.
    if (step.lengthAfter > step.lengthBefore) return WriteFileAtomically(s.dir, name, WithStepUndone(content, step));
    std::vector<RecordWrite> writes;
    for (const RecordChange& r : step.records) writes.push_back({r.recordNumber, {r.before.begin(), r.before.end()}});
    return WriteRecords(s.dir, name, kHexRecordSize, writes);
}

}  // namespace

void ShowChangeRefused(MapState& s, const std::string& name) {
    Panel panel(s, {184, 223, 456, 256});
    s.screen.SetTextPosition(15, 25);
    s.screen.WriteText("Game file " + name + " could not be");
    s.screen.SetTextPosition(16, 25);
    s.screen.WriteText("written. Nothing was changed.");
    s.input.Beep();
    s.input.WaitKeyOrClick();
}

std::optional<std::vector<std::uint8_t>> BeginGameChange(MapState& s) {
    const std::string name = s.GameFileName();
    if (!KeptThisRun(s, name) && !Keep(s, name)) {
        ShowChangeRefused(s, name);
        return std::nullopt;
    }
    auto content = ReadWholeFile(s.dir, name);
    if (!content) ShowChangeRefused(s, name);
    return content;
}

void EndGameChange(MapState& s, std::span<const std::uint8_t> before) {
    const auto after = ReadWholeFile(s.dir, s.GameFileName());
    if (!after) return;
    UndoStep step = RecordsChanged(s.GameFileName(), before, *after);
    NoteOwnChange(s, step, false);
    s.Undo.Push(std::move(step));
}

bool KeepBeforeErase(MapState& s, const std::string& name) {
    if (GameHistory(s.dir, name).KeepGameFile(CurrentKeptTime()).outcome == GameHistory::KeepOutcome::Failed) {
        return false;
    }
    // A game made later under that name is another file, kept before its own
    // first change.
    std::erase(s.KeptGameFiles, name);
    return true;
}

void UndoLastChange(MapState& s) {
    if (s.Undo.Empty()) {
        s.input.Beep();
        return;
    }
    auto lock = LockGameDirectory(s, s.GameFileName());
    if (!lock) return;
    const auto content = ReadWholeFile(s.dir, s.GameFileName());
    // A step whose records another program has changed since is passed over:
    // writing the old records over them would lose that change.
    std::optional<UndoStep> step;
    while (content && !s.Undo.Empty() && !step) {
        step = s.Undo.Pop();
        if (step->gameFile != s.GameFileName() || !StepIsInPlace(*content, *step)) step.reset();
    }
    if (!step) {
        s.Undo.Clear();
        s.input.Beep();
        return;
    }
    const bool written = writeBack(s, *content, *step);
    lock.reset();
    if (!written) {
        s.Undo.Push(std::move(*step));
        ShowChangeRefused(s, s.GameFileName());
        return;
    }
    const World world = ReadWorld(s);
    for (const RecordChange& r : step->records) {
        const int bridgeSides =
            (DecodeHexRecord(r.before).Bridges ^ DecodeHexRecord(r.after).Bridges) & ((1 << kDirectionCount) - 1);
        RedrawEditedHex(s.screen, world, s.Window(), Hex::FromRecordNumber(r.recordNumber), bridgeSides);
    }
    NoteOwnChange(s, *step, true);
}

}  // namespace vh
