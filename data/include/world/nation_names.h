// The nation names of the two scenarios, compiled from the world sources.
#pragma once

#include <string_view>

namespace vh {

// Name of nation 1..25 in scenario 1 ("1650") or 2 ("2950"); empty for any
// other nation or scenario.
std::string_view NationNameOf(int scenarioCode, int nation);

}  // namespace vh
