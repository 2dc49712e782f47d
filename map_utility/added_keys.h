// The keys this program adds beyond its menus and shortcut card, and F12's
// panel that lists them.
#pragma once

#include <span>
#include <string>
#include <string_view>

#include "map_utility/map_state.h"

namespace vh {

struct AddedKey {
    std::string_view key;
    std::string_view action;
};

// Every added key, in the order F12 lists them. A new key gets its row here.
std::span<const AddedKey> AddedKeys();

// F12: the list in a panel over the map until a key or a click.
void ShowAddedKeys(MapState& s);

// The failure panel of a snapshot the host could not save: "Snapshot
// snap0004.png could not" / "be written. Nothing was saved.", the bell, a
// wait for a key or click, the screen put back.
void ShowSnapshotFailed(RunContext& s, const std::string& file);

// What the window's title adds on a first run, until F12 is pressed.
inline constexpr std::string_view kAddedKeysHint = "F12 lists the added keys";

}  // namespace vh
