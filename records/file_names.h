// The names of the data files and the two scenarios.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>

namespace vh {

inline constexpr std::string_view kMapFileName = "Map.Dat";
inline constexpr std::string_view kParamsFileName = "MParams.Dat";
inline constexpr std::string_view kOldHexFileName = "hex.dat";
inline constexpr std::string_view kConversionMapFileName = "map.dat";

struct Scenario {
    int code;                   // 1 or 2
    std::string_view digits;    // first four characters of every file name
    std::string_view menuText;  // as the scenario menus show it
    int idBase;                 // CurrentGameId = idBase + game number
};

inline constexpr std::array<Scenario, 2> kScenarios = {{
    {1, "1650", "Third Age, circa 1650", 1000},
    {2, "2950", "Third Age, circa 2950", 2000},
}};

// The scenario of code 1 or 2, or nullptr.
const Scenario* ScenarioByCode(int code);


}  // namespace vh
