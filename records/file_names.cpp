/*
 * Finds a scenario's entry in the constant table by code.
 */
#include "records/file_names.h"

namespace vh {

const Scenario* ScenarioByCode(int code) {
    for (const auto& s : kScenarios)
        if (s.code == code) return &s;
    return nullptr;
}


}  // namespace vh
