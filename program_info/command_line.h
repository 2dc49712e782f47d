// The command line every program shares: --help and --version, each on
// standard output with status 0. Programs with options of their own parse
// them with CLI11 and add these two; programs that take no arguments
// name whatever else they are given above their usage line.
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
// version line, both with status 0; anything else is named on standard
// error ("vh_map: unknown option --bogus") above the usage line, with status
// 2. Nothing when there are no arguments: the program goes on.
inline std::optional<int> BareCommandLine(int argc, const char* const* argv, std::string_view program,
                                          std::string_view usage, std::string_view help,
                                          std::ostream& out = std::cout, std::ostream& err = std::cerr) {
    if (argc <= 1) return std::nullopt;
    const std::string_view first = argv[1];
    const auto known = [](std::string_view arg) { return arg == "--help" || arg == "-h" || arg == "--version"; };
    if (argc == 2 && known(first)) {
        if (first == "--version") {
            out << VersionLine(program) << "\n";
        } else {
            out << usage << "\n" << help;
        }
        return 0;
    }
    std::string problem;
    for (int i = 1; i < argc && problem.empty(); ++i) {
        const std::string_view arg = argv[i];
        if (known(arg)) continue;
        if (arg.size() >= 2 && arg[0] == '-') {
            const std::string_view name = arg.substr(0, arg.find('='));
            problem = known(name) ? std::string(name) + " takes no value" : "unknown option " + std::string(arg);
        } else {
            problem = "\"" + std::string(arg) + "\": no arguments are taken; the program works on the files of the "
                      "current directory";
        }
    }
    if (problem.empty()) problem = "give --help or --version on its own";
    err << program << ": " << problem << "\n" << usage << "\n";
    return 2;
}

}  // namespace vh
