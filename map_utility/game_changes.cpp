#include "map_utility/game_changes.h"

#include <algorithm>
#include <iostream>
#include <set>
#include <string>
#include <vector>

#include "map_view/map_drawing.h"
#include "map_utility/game_watch.h"
#include "map_utility/main_loop.h"
#include "map_utility/panels.h"
#include "map_utility/shared_writes.h"
#include "records/game_facts.h"
#include "records/game_history.h"
#include "records/hex_grid.h"
#include "records/record_file.h"

namespace vh {

namespace {

bool KeptThisRun(const std::vector<std::string>& kept, const std::string& name) {
    return std::find(kept.begin(), kept.end(), name) != kept.end();
}

// A damaged or foreign database never stops the map utility: it goes on
// without kept versions, and says so once a run for each database.
bool HistoryUsable(const RunContext& s, const GameHistory::KeepResult& result) {
    if (result.outcome != GameHistory::KeepOutcome::Unavailable) return true;
    s.TellOnce("vh_map: " + result.error + "; going on without kept versions");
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
    if (HistoryUsable(s, result) && result.outcome != GameHistory::KeepOutcome::Kept &&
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
bool writeBack(const MapState& s, std::span<const std::uint8_t> content, const UndoStep& step) {
    if (step.records.empty()) return true;
    const std::string name = s.GameFileName();
    // A change that lengthened a short file is undone by putting the whole
    // file back, at its old length.
    if (step.lengthAfter > step.lengthBefore) return WriteFileAtomically(s.dir, name, WithStepUndone(content, step));
    std::vector<RecordWrite> writes;
    for (const RecordChange& r : step.records) writes.push_back({r.recordNumber, {r.before.begin(), r.before.end()}});
    return WriteRecords(s.dir, name, kHexRecordSize, writes);
}

// Writes stamps and notes of the current game. A database that cannot be
// used at all counts as written: the program goes on without stamps then,
// as it goes on without kept versions.
bool writeFacts(const MapState& s, const FactReplacement& change) {
    const auto result = GameFacts(s.dir, s.GameFileName()).Replace(change);
    if (result.outcome == GameFacts::Outcome::Unavailable) {
        ReadGameFacts(s);  // says so, once
        return true;
    }
    return result.Written();
}

// The record numbers of the hexes a step touched: its records, then the
// hexes of its stamps and notes that are not among them.
std::vector<int> hexesOf(const UndoStep& step) {
    std::vector<int> hexes;
    for (const RecordChange& r : step.records) hexes.push_back(r.recordNumber);
    if (step.facts) {
        for (const int k : step.facts->after.hexes) {
            if (std::find(hexes.begin(), hexes.end(), k) == hexes.end()) hexes.push_back(k);
        }
    }
    return hexes;
}

// The hexes of a step just undone, drawn again from the records and shown
// inverted, as a movement result is, until a key or a click. When none of
// them is in the window, the window moves to bring the first near its middle.
void showUndone(MapState& s, const UndoStep& step) {
    const std::vector<int> touched = hexesOf(step);
    if (touched.empty()) return;
    std::vector<int> hexNumbers;
    for (const int k : touched) {
        const Hex hex = Hex::FromRecordNumber(k);
        hexNumbers.push_back(HexNumber(hex.column, hex.row));
    }
    const auto inWindow = [&](int k) { return s.Window.Contains(Hex::FromRecordNumber(k)); };
    if (std::none_of(touched.begin(), touched.end(), inWindow)) {
        const MapWindow centred = MapWindow::CentreOn(Hex::FromRecordNumber(touched.front()));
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

void ShowChangeRefused(RunContext& s, const std::string& name, ChangeFailure why) {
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
        case ChangeFailure::FactsNotWritten:
            first = "Stamps of " + name + " could not be";
            second = "written. Nothing was changed.";
            break;
        case ChangeFailure::StampsNotWrittenChangeMade:
            first = "Stamps of " + name + " could not be";
            second = "written. The change was made.";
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
    if (!KeptThisRun(s.KeptGameFiles, name) && !Keep(s, name, lock)) return std::nullopt;
    auto content = ReadWholeFile(s.dir, name);
    if (!content) {
        lock.reset();
        ShowWriteFailed(s);
    }
    return content;
}

bool EndGameChange(MapState& s, std::span<const std::uint8_t> before, std::optional<DirectoryLock>& lock) {
    const std::string name = s.GameFileName();
    const auto after = ReadWholeFile(s.dir, name);
    if (!after) {
        lock.reset();
        return true;
    }
    UndoStep step = RecordsChanged(name, before, *after);
    if (const auto known = CurrentGameFacts(s)) {
        step.facts = StampsForRecords(known->facts, step.records, known->turn);
        // Groups stamped this turn already need no write.
        const bool stampsChange = step.facts && !FactsInPlace(known->facts, step.facts->after);
        if (stampsChange && !writeFacts(s, step.facts->after)) {
            // A change is done with its stamps or not at all.
            step.facts.reset();
            const bool putBack = writeBack(s, *after, step);
            if (!putBack) {
                NoteOwnChange(s.Shown, step, false);
                s.Undo.Push(std::move(step));
            }
            lock.reset();
            if (putBack) {
                ShowWriteFailed(s);
                return false;
            }
            ShowChangeRefused(s, name, ChangeFailure::StampsNotWrittenChangeMade);
            return true;
        }
    }
    NoteOwnChange(s.Shown, step, false);
    s.Undo.Push(std::move(step));
    lock.reset();
    return true;
}

bool ChangeHexFacts(MapState& s, const FactReplacement& change) {
    const std::string name = s.GameFileName();
    auto lock = LockGameDirectory(s, name);
    if (!lock) return false;
    if (!KeptThisRun(s.KeptGameFiles, name) && !Keep(s, name, lock)) return false;
    const auto known = CurrentGameFacts(s);
    const bool written = known && GameFacts(s.dir, name).Replace(change).Written();
    lock.reset();
    if (!written) {
        ShowChangeRefused(s, name, ChangeFailure::FactsNotWritten);
        return false;
    }
    UndoStep step{name, {}, 0, 0, {}};
    step.facts = FactsChange{
        FactsOfHexes(known->facts, change.hexes, change.stamps.has_value(), change.notes.has_value()), change};
    NoteOwnChange(s.Shown, step, false);
    s.Undo.Push(std::move(step));
    return true;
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
    } else if (HistoryUsable(s, result) && result.outcome != GameHistory::KeepOutcome::Kept) {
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
    const auto known = CurrentGameFacts(s);
    // A step whose records, stamps or notes another program has changed since
    // is passed over: writing the old ones over them would lose that change.
    // Without a readable database a step's records alone are taken back.
    std::optional<UndoStep> step;
    while (content && !s.Undo.Empty() && !step) {
        step = s.Undo.Pop();
        if (step->facts && !known) step->facts.reset();
        const bool inPlace = step->gameFile == s.GameFileName() && StepIsInPlace(*content, *step) &&
                             (!step->facts || FactsInPlace(known->facts, step->facts->after)) &&
                             (!step->records.empty() || step->facts);
        if (!inPlace) step.reset();
    }
    if (!step) {
        s.Undo.Clear();
        s.input.Beep();
        return;
    }
    // The stamps and notes go back first: when the records cannot follow,
    // they are put forward again.
    bool written = !step->facts || writeFacts(s, step->facts->before);
    if (written && !writeBack(s, *content, *step)) {
        if (step->facts) writeFacts(s, step->facts->after);
        written = false;
    }
    lock.reset();
    if (!written) {
        const bool factsAlone = step->records.empty();
        s.Undo.Push(std::move(*step));
        if (factsAlone) {
            ShowChangeRefused(s, s.GameFileName(), ChangeFailure::FactsNotWritten);
        } else {
            ShowWriteFailed(s);
        }
        return;
    }
    NoteOwnChange(s.Shown, *step, true);
    showUndone(s, *step);
}

}  // namespace vh
