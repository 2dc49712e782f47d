// The command line every program shares: --help and --version, each on
// standard output with status 0. Programs with options of their own parse
// them with CLI11 and add these two; programs that take no arguments
// refuse everything else with their usage line.
#pragma once

#include <iostream>
#include <optional>
#include <string>
#include <string_view>

#include "program_info/version.h"

namespace vh {

// "vh-atlas 1.0"
inline std::string VersionLine(std::string_view program) { return std::string(program) + " " + std::string(kVersion); }

// For a program that takes no arguments: --help prints `help`, --version the
// version line, both with status 0; any other argument prints `usage` (one
// line) on standard error with status 2. Nothing when there are no
// arguments: the program goes on.
inline std::optional<int> BareCommandLine(int argc, char** argv, std::string_view program, std::string_view usage,
                                          std::string_view help) {
    if (argc <= 1) return std::nullopt;
    const std::string_view first = argv[1];
    if (argc == 2 && (first == "--help" || first == "-h")) {
        std::cout << usage << "\n" << help;
        return 0;
    }
    if (argc == 2 && first == "--version") {
        std::cout << VersionLine(program) << "\n";
        return 0;
    }
    std::cerr << usage << "\n";
    return 2;
}

}  // namespace vh
