// The Movement menu and the movement model's dialogs.
#pragma once

#include <optional>
#include <string_view>

#include "map_utility/map_state.h"

namespace vh {

// The items of the Movement menu, in their order.
enum class MovementChoice { ArmyNavyModel = 1, HexDistance = 2, DisplayLast = 3 };
// "Display Last" is offered only with `displayLast`; nothing when cancelled.
std::optional<MovementChoice> MovementMenu(RunContext& s, bool displayLast);

// Unit type, food stores, conditions and strategy, each starting at 0.
// Answers true on "Continue", false on "Cancel Model" or Escape, when the
// caller ignores the options.
bool ModelOptionsDialog(RunContext& s, std::string_view startText, int& unitType, int& forceMarch, int& evasive,
                        int& depleted);

// Which fortifications and armies end movement, as alliance bit sets (1 Free
// People, 2 Dark Servants, 4 Neutrals), written only on "Continue", when it
// answers true; on "Cancel Model" or Escape it answers false and the sets are
// left as they were.
bool StopRulesDialog(RunContext& s, std::string_view startText, int& stopAtForts, int& stopAtArmies);

}  // namespace vh
