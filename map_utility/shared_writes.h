// Changes of the current game file while other programs may be working on
// the same game directory (another map window, vh-data, vh-history): each
// change is made under the directory's write lock, and an edit made in a
// dialog is put onto the records as the file holds them when it is saved.
#pragma once

#include <functional>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "map_utility/map_state.h"
#include "records/directory_lock.h"

namespace vh {

// The write lock of the game directory, waited for briefly. Nothing when
// another program keeps it ("Game file 1650.007 is in use by" / "another
// program. Nothing was changed." has been shown) or the directory cannot be
// opened (the failure panel has been shown).
std::optional<DirectoryLock> LockGameDirectory(MapState& s, const std::string& name);

// "Game file 1650.007 was changed by" / "another program. Nothing was
// changed.", the bell, a wait for a key or click.
void ShowChangedByAnotherProgram(RunContext& s, const std::string& name);
// "Game file 1650.007 is in use by" / "another program. Nothing was changed.",
// the bell, a wait for a key or click.
void ShowInUseByAnotherProgram(RunContext& s, const std::string& name);

// Records that go with an edit of a hex, worked out from the game file as it
// is when the edit is saved (`content`) and the hex's record as it will be
// written: a bridge's other half in the neighbours.
using AlsoWritten = std::function<std::vector<HexWrite>(std::span<const std::uint8_t> content, const HexRecord& saved)>;

// Saves an edit of the current game's hex that a dialog made on `read`, the
// record as the dialog found it: under the lock the file is read again, the
// fields the player changed are put onto its record (MergeHexEdit), that
// record and `also`'s are written and flushed to disk, and the change becomes
// one undo step. The records written, or nothing when the change was
// refused, with the panel that says why shown.
std::optional<std::vector<HexWrite>> SaveHexEdit(MapState& s, Hex hex, const HexRecord& read,
                                                 const HexRecord& edited, const AlsoWritten& also = {});

}  // namespace vh
