// What stands around every change the map utility makes to a game file: the
// file is kept as a version in varnholt.db before the run's first change to it,
// a change that cannot be kept is refused, and each completed change of the
// current game becomes one step of the undo list that F6 takes back.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "map_utility/map_state.h"
#include "records/directory_lock.h"
#include "records/game_database.h"

namespace vh {

// Before an action writes the current game file, under the directory's write
// lock `lock`. Keeps the file as a version when this run has not changed it
// yet, and returns its content for EndGameChange. Nothing when the version
// could not be kept or the file read: the lock has been let go (so that other
// programs do not wait while the player reads), the failure panel shown, and
// the action must write nothing.
std::optional<std::vector<std::uint8_t>> BeginGameChange(MapState& s, std::optional<DirectoryLock>& lock);

// After the action's writes, under the directory's write lock the action
// holds: every group of a record that now differs from `before` is stamped
// with the game's turn by the player, and the records with their stamps
// become one undo step (none when nothing differs); then the lock is let go.
// Whether the change stands. When the stamps could not be written the
// records are put back and the failure panel shown (false); when they
// cannot be put back either, the change stands without its stamps, as an
// undo step, and the panel says so (true). A database that cannot be read
// at all is said once on the error stream and the change goes on without
// stamps, as it goes on without kept versions.
[[nodiscard]] bool EndGameChange(MapState& s, std::span<const std::uint8_t> before,
                                 std::optional<DirectoryLock>& lock);

// A change of the stamps and notes of some hexes and nothing else (a marking
// as seen, a note): takes the directory's write lock, keeps the game file as
// a version before the run's first change to it, writes `change` through
// GameFacts and makes it one undo step holding those hexes' stamps and notes
// (of the kinds `change` replaces) as they were and as written, which F6
// puts back. False when it was refused, with the panel that says why shown.
bool ChangeHexFacts(MapState& s, const FactReplacement& change);

// Before Erase Game deletes the game file `name`: keeps its content, so that
// the erase can be undone with vh-history. False when it could not be kept.
bool KeepBeforeErase(MapState& s, const std::string& name);

// F6: writes back the records, stamps and notes of the newest step of the
// undo list under the game directory's write lock, redraws the hexes it
// touched as after an edit (bringing them into the window when none is in
// it) and shows them inverted until a key or a click. Steps whose records,
// stamps or notes no longer hold what the step left (another program changed
// them since) are passed over and dropped. The bell when no step is left to
// undo.
void UndoLastChange(MapState& s);

// Why a change to a game file did not happen.
enum class ChangeFailure {
    NotWritten,         // the file is there but could not be written (or read)
    Missing,            // there is no such file (deleted while the program ran)
    HistoryNotWritten,  // the version kept before the run's first change could not be written
    FactsNotWritten,    // the stamps and notes of a change of them alone could not be written
    StampsNotWrittenChangeMade,  // a change stands, its stamps could not be written
};

// The failure panel: "Game file 1650.007 could not be" / "written. Nothing
// was changed." (or the words of the other failures), the bell, a wait for a
// key or click, the screen put back.
void ShowChangeRefused(RunContext& s, const std::string& name, ChangeFailure why = ChangeFailure::NotWritten);
// After a write to the current game failed: the panel, Missing when the file
// is gone now, NotWritten otherwise.
void ShowWriteFailed(MapState& s);

}  // namespace vh
