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

namespace vh {

// Before an action writes the current game file. Keeps the file as a version
// when this run has not changed it yet, and returns its content for
// EndGameChange. Nothing when the version could not be kept or the file
// read: the failure panel has been shown and the action must write nothing.
std::optional<std::vector<std::uint8_t>> BeginGameChange(MapState& s);

// After the action's writes: the records that now differ from `before` become
// one undo step (none when nothing differs).
void EndGameChange(MapState& s, std::span<const std::uint8_t> before);

// Before Erase Game deletes the game file `name`: keeps its content, so that
// the erase can be undone with vh-history. False when it could not be kept.
bool KeepBeforeErase(MapState& s, const std::string& name);

// F6: writes back the records of the newest step of the undo list and redraws
// the hexes it touched as after an edit. The bell when there is nothing to
// undo, or when the file no longer holds what the step left (the list is then
// given up).
void UndoLastChange(MapState& s);

// "Game file 1650.007 could not be" / "written. Nothing was changed.", the
// bell, a wait for a key or click.
void ShowChangeRefused(MapState& s, const std::string& name);

}  // namespace vh
