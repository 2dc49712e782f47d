// vh-route GAMEFILE FROM TO: how many turns a unit needs from one hex to
// another, and where each turn ends.
#include <CLI/CLI.hpp>

#include <filesystem>
#include <iostream>
#include <string>
#include <vector>

#include "program_info/cli_messages.h"
#include "program_info/command_line.h"
#include "vh_atlas/atlas.h"
#include "vh_page/reach.h"
#include "vh_route/route_report.h"

namespace {

constexpr const char* kUsage =
    "usage: vh-route [--json] [options] GAMEFILE FROM TO\n"
    "The fewest turns in which the unit gets from hex FROM to hex TO (CCRR), each\n"
    "turn a move of the movement model from where the last one ended, and where\n"
    "each turn ends. Map.Dat and MParams.Dat are read from the game file's directory.\n"
    "  --json               the route as JSON, every hex the unit passes\n";
constexpr const char* kStatuses =
    "Exit status: 0 a route was found, 1 there is none (the start refused, the\n"
    "target never reached), 2 wrong arguments or a file that could not be read.\n";

int usageError(const std::string& message) {
    std::cerr << "vh-route: " << message << "\n" << kUsage << vh::kMovementUsage << kStatuses;
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    CLI::App app{"", "vh-route"};
    app.set_help_flag();
    app.allow_extras();
    bool help = false;
    bool version = false;
    bool json = false;
    std::vector<std::string> arguments;
    vh::ReachRequest request;
    app.add_flag("-h,--help", help);
    app.add_flag("--version", version);
    app.add_flag("--json", json);
    vh::AddMovementOptions(app, request);
    app.add_option("arguments", arguments);
    // CLI11 would take "--json=1" as the flag set.
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--") break;
        const std::string name = arg.substr(0, arg.find('='));
        if (name.size() < arg.size() &&
            (name == "--json" || vh::ReachOptionKindOf(name) == vh::ReachOptionKind::Flag)) {
            return usageError(name + " takes no value");
        }
    }
    try {
        app.parse(argc, argv);
    } catch (const CLI::ParseError& e) {
        if (const std::string name = vh::OptionNeedingValue(e); !name.empty()) return usageError(name + " needs a value");
        return usageError(e.what());
    }
    if (help) {
        std::cout << kUsage << vh::kMovementUsage << kStatuses;
        return 0;
    }
    if (version) {
        std::cout << vh::VersionLine("vh-route") << "\n";
        return 0;
    }
    if (const auto unknown = vh::FirstUnknownOption(app.remaining())) return usageError("unknown option " + *unknown);
    if (arguments.size() != 3) return usageError("a game file, a start hex and a target hex are needed");
    std::string error;
    if (!vh::SetReachOption(request, "--reach", arguments[1], error)) return usageError(error);
    const auto to = vh::ParseHexArgument(arguments[2], "target hex", error);
    if (!to) return usageError(error);
    if (const std::string problem = vh::ReachRequestProblem(request); !problem.empty()) return usageError(problem);

    const auto world = vh::ReadAtlasWorld(arguments[0], error);
    if (!world) {
        std::cerr << "vh-route: " << error << "\n";
        return 2;
    }
    const std::filesystem::path game(arguments[0]);
    const auto dir = game.has_parent_path() ? game.parent_path() : std::filesystem::path(".");
    const vh::RouteReport report = vh::ComputeRouteReport(*world, vh::ReadShowIcons(dir), request, *to);
    std::cout << (json ? vh::RouteJson(report) : vh::RouteText(report));
    return report.route.Outcome == vh::RouteOutcome::Found ? 0 : 1;
}
