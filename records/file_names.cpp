#include "records/file_names.h"

namespace vh {

const Scenario* ScenarioByCode(int code) {
    for (const auto& s : kScenarios)
        if (s.code == code) return &s;
    return nullptr;
}

std::string GameFileNameFor(std::string_view digits, int gameNumber) {
    std::string number = std::to_string(gameNumber);
    while (number.size() < 3) number.insert(number.begin(), '0');
    return std::string(digits) + "." + number;
}

std::optional<std::string> GameFileNameForId(int currentGameId) {
    if (currentGameId < 0) return std::nullopt;
    const Scenario* s = ScenarioByCode(currentGameId / 1000);
    if (s == nullptr) return std::nullopt;
    return GameFileNameFor(s->digits, currentGameId % 1000);
}

std::string BaseFileName(const Scenario& scenario) { return GameFileNameFor(scenario.digits, 0); }

}  // namespace vh
