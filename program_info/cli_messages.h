// The programs' own messages for what CLI11 finds on a command line.
#pragma once

#include <CLI/CLI.hpp>

#include <optional>
#include <string>
#include <vector>

namespace vh {

// The option ("--scale") whose value is missing, when that is the error;
// else empty.
inline std::string OptionNeedingValue(const CLI::ParseError& e) {
    if (e.get_name() != "ArgumentMismatch") return {};
    const std::string what = e.what();
    const auto colon = what.find(':');
    if (colon == std::string::npos || what.rfind("--", 0) != 0) return {};
    return what.substr(0, colon);
}

// The first argument left over that looks like an option ("--bogus", "-x").
inline std::optional<std::string> FirstUnknownOption(const std::vector<std::string>& remaining) {
    for (const std::string& arg : remaining) {
        if (arg.size() >= 2 && arg[0] == '-') return arg;
    }
    return std::nullopt;
}

}  // namespace vh
