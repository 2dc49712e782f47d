// The programs' own messages for what CLI11 finds on a command line. CLI11's
// errors name the option at the start ("--scale: ..."); these helpers read
// the option from there and say what was wrong with it in the programs'
// words, so that no message of CLI11's own reaches a player.
#pragma once

#include <CLI/CLI.hpp>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vh {

namespace cli_detail {

// The option at the start of a CLI11 message ("--scale: 1 required ..."),
// else empty.
inline std::string leadingOption(const std::string& what) {
    const auto colon = what.find(':');
    if (colon == std::string::npos || what.rfind("--", 0) != 0) return {};
    return what.substr(0, colon);
}

}  // namespace cli_detail

// The option ("--scale") whose value is missing, when that is the error;
// else empty.
inline std::string OptionNeedingValue(const CLI::ParseError& e) {
    if (e.get_name() != "ArgumentMismatch") return {};
    const std::string what = e.what();
    if (what.find(": At Most ") != std::string::npos) return {};
    return cli_detail::leadingOption(what);
}

// The option ("--scale") given more than once where it takes one value;
// else empty.
inline std::string OptionGivenTwice(const CLI::ParseError& e) {
    if (e.get_name() != "ArgumentMismatch") return {};
    const std::string what = e.what();
    if (what.find(": At Most ") == std::string::npos) return {};
    return cli_detail::leadingOption(what);
}

// The first flag of `app` given a value ("--no-icons=1", "--version=x"),
// before anything else is parsed: CLI11 would take the value as the flag's
// setting or refuse it in words of its own. Nothing when there is none.
inline std::optional<std::string> FlagGivenAValue(const CLI::App& app, int argc, const char* const* argv) {
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        if (arg == "--") break;
        const auto equals = arg.find('=');
        if (arg.rfind("--", 0) != 0 || equals == std::string_view::npos) continue;
        const std::string name(arg.substr(0, equals));
        const CLI::Option* option = app.get_option_no_throw(name);
        if (option != nullptr && option->get_items_expected_max() == 0) return name;
    }
    return std::nullopt;
}

// What a CLI11 parse error means, in the programs' words: the option that
// needs a value, that was given twice, or whose value cannot be used; the
// message as it is for the errors the programs raise themselves.
inline std::string CommandLineMessage(const CLI::ParseError& e) {
    if (const std::string name = OptionGivenTwice(e); !name.empty()) return name + " may be given only once";
    if (const std::string name = OptionNeedingValue(e); !name.empty()) return name + " needs a value";
    const std::string what = e.what();
    if (e.get_name() == "ConversionError") {
        // "Could not convert: --version = x", "--version: too many inputs for a flag"
        constexpr std::string_view kPrefix = "Could not convert: ";
        std::string name = cli_detail::leadingOption(what);
        if (name.empty() && what.rfind(kPrefix, 0) == 0) {
            name = what.substr(kPrefix.size(), what.find(" = ") - kPrefix.size());
        }
        if (!name.empty()) return "the value of " + name + " cannot be used";
    }
    return what;
}

// The first argument left over that looks like an option ("--bogus", "-x").
inline std::optional<std::string> FirstUnknownOption(const std::vector<std::string>& remaining) {
    for (const std::string& arg : remaining) {
        if (arg.size() >= 2 && arg[0] == '-') return arg;
    }
    return std::nullopt;
}

}  // namespace vh
