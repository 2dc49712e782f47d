// vh-atlas GAMEFILE OUTPUT.png: the game's whole map, or a part of it, as one
// picture, drawn as the map window draws it.
#include <CLI/CLI.hpp>

#include <iostream>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "program_info/cli_messages.h"
#include "program_info/command_line.h"
#include "records/game_facts.h"
#include "surface/surface.h"
#include "vh_atlas/atlas.h"
#include "vh_page/reach.h"
#include "vh_route/route_report.h"

namespace {

constexpr const char* kUsage =
    "usage: vh-atlas [--no-icons] [--notes | --shared-notes] [--region CCRR-CCRR] [--scale N] [--age]\n"
    "                [--reach HEX | --route FROM TO] [...] GAMEFILE OUTPUT.png\n"
    "Draws the game's map as the map window shows it, all 44 x 39 hexes in one\n"
    "picture, with the column numbers above and below and the row numbers on both\n"
    "sides. Map.Dat is read from the game file's directory.\n"
    "  --no-icons           terrain and hexside features only\n"
    "  --notes              the signs of the notes and marks on the hexes (vh-notes)\n"
    "  --shared-notes       the same for the notes shared with allies only\n"
    "  --region CCRR-CCRR   only the hexes between two corners, e.g. 0101-1411\n"
    "  --scale N            every pixel N x N (1 to 8)\n"
    "  --age                pattern every hex by the age of its facts in turns, from\n"
    "                       the stamps in varnholt.db: clear this turn, sparse yellow\n"
    "                       lines 1-2, dense light red lines 3-5, red cross-hatch 6\n"
    "                       and more, white dots never stamped\n"
    "  --route FROM TO      shade the fewest turns' route from FROM to TO, each\n"
    "                       turn's end marked with its number (the options below)\n";
// Kept apart from kUsage so that the help and every usage error can print the reach options' text
// between the two.
constexpr const char* kStatuses =
    "Exit status: 0 written, 1 a file could not be read or written, 2 wrong arguments.\n";

int usageError(const std::string& message) {
    std::cerr << "vh-atlas: " << message << "\n" << kUsage << vh::kReachUsage << kStatuses;
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    // The options through CLI11; the messages and statuses are the program's
    // own: usage trouble is status 2 with the usage after the message.
    CLI::App app{"", "vh-atlas"};
    app.set_help_flag();
    app.allow_extras();
    bool help = false;
    bool version = false;
    bool noIcons = false;
    bool age = false;
    bool allNotes = false;
    bool sharedNotes = false;
    std::optional<std::string> regionText;
    std::optional<std::string> scaleText;
    std::vector<std::string> files;
    std::vector<std::string> routeHexes;
    vh::ReachRequest reach;
    app.add_flag("-h,--help", help);
    app.add_flag("--version", version);
    app.add_flag("--no-icons", noIcons);
    app.add_flag("--age", age);
    app.add_flag("--notes", allNotes);
    app.add_flag("--shared-notes", sharedNotes);
    app.add_option("--region", regionText);
    app.add_option("--scale", scaleText);
    vh::AddReachOptions(app, reach);
    app.add_option("--route", routeHexes)->expected(2);
    app.add_option("files", files);
    // CLI11 would take "--no-icons=1" as the flag set.
    if (const auto flag = vh::FlagGivenAValue(app, argc, argv)) return usageError(*flag + " takes no value");
    try {
        app.parse(argc, argv);
    } catch (const CLI::ParseError& e) {
        return usageError(vh::CommandLineMessage(e));
    }
    if (help) {
        std::cout << kUsage << vh::kReachUsage << kStatuses;
        return 0;
    }
    if (version) {
        std::cout << vh::VersionLine("vh-atlas") << "\n";
        return 0;
    }
    if (const auto unknown = vh::FirstUnknownOption(app.remaining())) return usageError("unknown option " + *unknown);
    const vh::AtlasIcons icons = noIcons ? vh::AtlasIcons::Hidden : vh::AtlasIcons::Shown;
    if (allNotes && sharedNotes) return usageError("--notes and --shared-notes do not go together");
    const vh::AtlasNotes notes = allNotes      ? vh::AtlasNotes::All
                                 : sharedNotes ? vh::AtlasNotes::Shared
                                               : vh::AtlasNotes::None;
    vh::AtlasRegion region;
    int scale = 1;
    {
        std::string error;
        if (regionText) {
            const auto r = vh::ParseRegion(*regionText, error);
            if (!r) return usageError(error);
            region = *r;
        }
        if (scaleText) {
            const auto n = vh::ParseScale(*scaleText, error);
            if (!n) return usageError(error);
            scale = *n;
        }
    }
    if (files.size() != 2) return usageError("a game file and an output picture are needed");
    if (!vh::HasPngSuffix(files[1])) {
        return usageError("the output picture's name must end in .png: " + files[1]);
    }
    std::optional<int> routeTarget;
    if (!routeHexes.empty()) {
        if (reach.startHex != 0) return usageError("--reach and --route do not go together");
        std::string error;
        if (!vh::SetReachOption(reach, "--reach", routeHexes[0], error)) return usageError(error);
        routeTarget = vh::ParseHexArgument(routeHexes[1], "target hex", error);
        if (!routeTarget) return usageError(error);
    }
    if (const std::string problem = vh::ReachRequestProblem(reach); !problem.empty()) return usageError(problem);

    vh::RemoveLeftoversBeside(files[1]);
    std::string error;
    const auto world = vh::ReadAtlasWorld(files[0], error);
    if (!world) {
        std::cerr << "vh-atlas: " << error << "\n";
        return 1;
    }
    // The stamps and notes are read before anything is drawn, so that a
    // database that cannot be read is trouble and not a picture without them.
    vh::GameFacts::Known known;
    if (age || notes != vh::AtlasNotes::None) {
        const std::filesystem::path game(files[0]);
        known = vh::GameFacts(game.has_parent_path() ? game.parent_path() : std::filesystem::path("."),
                              game.filename().string())
                    .Read();
        if (!known.trouble.empty()) {
            std::cerr << "vh-atlas: " << (age ? "the ages cannot be read: " : "") << known.trouble << "\n";
            return 1;
        }
    }
    vh::Surface picture;
    const vh::AtlasLayout layout(region);
    vh::DrawAtlas(picture, layout, *world, icons);
    if (age) vh::ShadeAges(picture, layout, vh::HexAgeBands(known.facts.stamps, known.turn));
    if (reach.startHex != 0) {
        const std::filesystem::path game(files[0]);
        const auto dir = game.has_parent_path() ? game.parent_path() : std::filesystem::path(".");
        if (routeTarget) {
            const vh::RouteReport route = vh::ComputeRouteReport(*world, vh::ReadShowIcons(dir), reach, *routeTarget);
            if (const std::string problem = vh::RouteProblem(route); !problem.empty()) return usageError(problem);
            vh::ShadeRoute(picture, layout, route.route);
        } else {
            const auto reached = vh::ComputeReach(*world, vh::ReadShowIcons(dir), reach, error);
            if (!reached) return usageError(error);
            vh::ShadeReach(picture, layout, *reached);
        }
    }
    vh::DrawAtlasNoteSigns(picture, layout, known.facts.notes, notes);
    if (!vh::WriteAtlasPicture(files[1], picture, scale, error)) {
        std::cerr << "vh-atlas: " << error << "\n";
        return 1;
    }
    return 0;
}
