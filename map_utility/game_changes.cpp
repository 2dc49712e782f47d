#include "map_utility/game_changes.h"

#include <algorithm>
#include <iostream>
#include <set>

#include "map_view/map_drawing.h"
#include "map_utility/game_watch.h"
#include "map_utility/main_loop.h"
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

// A damaged or foreign database never stops the map utility: it goes on
// without kept versions, and says so once a run for each database.
bool HistoryUsable(const GameHistory::KeepResult& result) {
    if (result.outcome != GameHistory::KeepOutcome::Unavailable) return true;
    static std::set<std::string> told;
    if (told.insert(result.error).second) std::cerr << "vh_map: " << result.error << "; going on without kept versions\n";
    return false;
}

// Keeps the file as it is now and notes that this run has; true when it is
// kept (now or before), or when there is no usable history to keep it in.
bool Keep(MapState& s, const std::string& name, std::optional<DirectoryLock>& lock) {
    const auto result = GameHistory(s.dir, name).KeepGameFile(CurrentKeptTime());
    if (result.outcome == GameHistory::KeepOutcome::Busy) {
        lock.reset();
        ShowInUseByAnotherProgram(s, name);
        return false;
    }
    if (HistoryUsable(result) && result.outcome != GameHistory::KeepOutcome::Kept &&
        result.outcome != GameHistory::KeepOutcome::AlreadyKept) {
        // A file that is not there cannot be kept either; say which it is.
        const ChangeFailure why = RegularFileExists(s.dir, name) ? ChangeFailure::HistoryNotWritten
                                                                 : ChangeFailure::Missing;
        lock.reset();
        ShowChangeRefused(s, name, why);
        return false;
    }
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

// The hexes of a step just undone, drawn again from the records and shown
// inverted, as a movement result is, until a key or a click. When none of
// them is in the window, the window moves to bring the first near its middle.
void showUndone(MapState& s, const UndoStep& step) {
    std::vector<int> hexNumbers;
    for (const RecordChange& r : step.records) {
        const Hex hex = Hex::FromRecordNumber(r.recordNumber);
        hexNumbers.push_back(HexNumber(hex.column, hex.row));
    }
    const auto inWindow = [&](const RecordChange& r) {
        return s.Window.Contains(Hex::FromRecordNumber(r.recordNumber));
    };
    if (std::none_of(step.records.begin(), step.records.end(), inWindow)) {
        const MapWindow centred = MapWindow::CentreOn(Hex::FromRecordNumber(step.records.front().recordNumber));
        s.Window = centred;
        RedrawMap(s);
    } else {
        const World world = ReadWorld(s);
        for (const RecordChange& r : step.records) {
            const int bridgeSides =
                (DecodeHexRecord(r.before).Bridges ^ DecodeHexRecord(r.after).Bridges) & ((1 << kDirectionCount) - 1);
            RedrawEditedHex(s.screen, world, s.Window, Hex::FromRecordNumber(r.recordNumber), bridgeSides);
        }
    }
    const int last = static_cast<int>(hexNumbers.size()) - 1;
    ToggleHexHighlights(s.screen, s.Window, hexNumbers, last);
    s.input.WaitRelease();
    s.input.WaitKeyOrClick();
    ToggleHexHighlights(s.screen, s.Window, hexNumbers, last);
}

}  // namespace

void ShowChangeRefused(MapState& s, const std::string& name, ChangeFailure why) {
    std::string first, second;
    switch (why) {
        case ChangeFailure::NotWritten:
            first = "Game file " + name + " could not be";
            second = "written. Nothing was changed.";
            break;
        case ChangeFailure::Missing:
            first = "Game file " + name + " is missing.";
            second = "Nothing was changed.";
            break;
        case ChangeFailure::HistoryNotWritten:
            first = "History of " + name + " could not be";
            second = "written. Nothing was changed.";
            break;
    }
    ShowTwoLinePanel(s, 25, first, second);
}

void ShowWriteFailed(MapState& s) {
    const std::string name = s.GameFileName();
    ShowChangeRefused(s, name, RegularFileExists(s.dir, name) ? ChangeFailure::NotWritten : ChangeFailure::Missing);
}

std::optional<std::vector<std::uint8_t>> BeginGameChange(MapState& s, std::optional<DirectoryLock>& lock) {
    const std::string name = s.GameFileName();
    if (!KeptThisRun(s, name) && !Keep(s, name, lock)) return std::nullopt;
    auto content = ReadWholeFile(s.dir, name);
    if (!content) {
        lock.reset();
        ShowWriteFailed(s);
    }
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
    const GameHistory history(s.dir, name);
    const auto result = history.KeepGameFile(CurrentKeptTime(), "erased");
    if (result.outcome == GameHistory::KeepOutcome::AlreadyKept) {
        // The version that holds the erased content says so, unless it has
        // a label of its own.
        const HistoryListing listing = history.List();
        const KeptVersion* same = listing.Find(result.number);
        std::string error;
        if (same != nullptr && same->label.empty()) history.Relabel(result.number, "erased", error);
    } else if (HistoryUsable(result) && result.outcome != GameHistory::KeepOutcome::Kept) {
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
        ShowWriteFailed(s);
        return;
    }
    NoteOwnChange(s, *step, true);
    showUndone(s, *step);
}

}  // namespace vh
