// The Movement menu and the movement model's dialogs.
#pragma once

#include <string>

#include "map_utility/map_state.h"

namespace vh {

// 1 "Army/Navy Model", 2 "Hex Distance", 3 "Display Last" (offered only when
// modelCount is not 0), 0 cancelled.
int MovementMenu(MapState& s, int modelCount);

// Unit type, food stores, conditions and strategy, each starting at 0. On
// "Cancel Model" or Escape startText comes back empty and the caller ignores
// the options.
void ModelOptionsDialog(MapState& s, std::string& startText, int& unitType, int& forceMarch, int& evasive,
                        int& depleted);

// Which fortifications and armies end movement, as alliance bit sets (1 Free
// People, 2 Dark Servants, 4 Neutrals), written only on "Continue"; on "Cancel
// Model" or Escape startText comes back empty and the sets are left as they were.
void StopRulesDialog(MapState& s, std::string& startText, int& stopAtForts, int& stopAtArmies);

}  // namespace vh
