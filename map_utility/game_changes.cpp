#include "map_utility/game_changes.h"

#include <algorithm>
#include <iostream>
#include <set>

#include "map_view/map_drawing.h"
#include "map_utility/panels.h"
#include "records/game_history.h"
#include "records/hex_grid.h"
#include "records/record_file.h"

namespace vh {

namespace {

bool KeptThisRun(const MapState& s, const std::string& name) {
    return std::find(s.KeptGameFiles.begin(), s.KeptGameFiles.end(), name) != s.KeptGameFiles.end();
}

void ShowInUse(MapState& s, const std::string& name) {
    Panel panel(s, {184, 223, 456, 256});
    s.screen.SetTextPosition(15, 25);
    s.screen.WriteText("Game file " + name + " is in use");
    s.screen.SetTextPosition(16, 25);
    s.screen.WriteText("by another program.");
    s.input.Beep();
    s.input.WaitKeyOrClick();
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
bool Keep(MapState& s, const std::string& name) {
    const auto result = GameHistory(s.dir, name).KeepGameFile(CurrentKeptTime());
    if (result.outcome == GameHistory::KeepOutcome::Busy) {
        ShowInUse(s, name);
        return false;
    }
    if (HistoryUsable(result) && result.outcome != GameHistory::KeepOutcome::Kept &&
        result.outcome != GameHistory::KeepOutcome::AlreadyKept) {
        ShowChangeRefused(s, name);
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
    if (!KeptThisRun(s, name) && !Keep(s, name)) return std::nullopt;
    auto content = ReadWholeFile(s.dir, name);
    if (!content) ShowChangeRefused(s, name);
    return content;
}

void EndGameChange(MapState& s, std::span<const std::uint8_t> before) {
    const auto after = ReadWholeFile(s.dir, s.GameFileName());
    if (after) s.Undo.Push(RecordsChanged(s.GameFileName(), before, *after));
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
    auto step = s.Undo.Pop();
    const auto content = step && step->gameFile == s.GameFileName() ? ReadWholeFile(s.dir, s.GameFileName()) : std::nullopt;
    if (!content || !StepIsInPlace(*content, *step)) {
        // Nothing to undo, or the file was changed behind the program's back:
        // writing the old records over it would lose that change.
        s.Undo.Clear();
        s.input.Beep();
        return;
    }
    if (!writeBack(s, *content, *step)) {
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
}

}  // namespace vh
