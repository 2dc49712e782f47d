// vh-page GAMEFILE OUTPUT.html: the game's whole map and what is known about
// every hex, as one web page that opens from the file with nothing else.
#include <CLI/CLI.hpp>

#include <iostream>
#include <string>

#include "vh_page/page.h"

namespace {

int usageError(const std::string& message) {
    std::cerr << "vh-page: " << message << "\nRun with --help for more information.\n";
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    CLI::App app(
        "Writes the game's whole map as one web page: the map as the map window draws it, and for every hex\n"
        "what the hex information panel shows, a search by the first letters of a name, distances, a\n"
        "movement model run, and what changed since each version kept in varnholt.db. The page needs\n"
        "nothing else and makes no request when opened. Map.Dat and MParams.Dat are read from the game\n"
        "file's directory.\n"
        "Exit status: 0 written, 1 a file could not be read or written, 2 wrong arguments.",
        "vh-page");
    app.set_version_flag("--version", "vh-page " VH_VERSION);
    std::string gameFile;
    std::string output;
    bool noIcons = false;
    vh::ReachRequest reach;
    app.add_option("GAMEFILE", gameFile, "the game file, e.g. 2950.000")->required();
    app.add_option("OUTPUT", output, "the page to write; its name must end in .html")->required();
    app.add_flag("--no-icons", noIcons, "terrain and hexside features only");
    vh::AddReachOptions(app, reach);
    app.footer("Stops, bridges and docks count in a movement run only while the icons are on in MParams.Dat, as in\n"
               "the program; the options left out take the movement dialogs' starting values.");
    try {
        app.parse(argc, argv);
    } catch (const CLI::CallForHelp& e) {
        return app.exit(e);
    } catch (const CLI::CallForVersion& e) {
        return app.exit(e);
    } catch (const CLI::ParseError& e) {
        return usageError(e.what());
    }
    if (!vh::HasHtmlSuffix(output)) return usageError("the page's name must end in .html: " + output);
    if (const std::string problem = vh::ReachRequestProblem(reach); !problem.empty()) return usageError(problem);

    std::string error;
    const auto world = vh::ReadAtlasWorld(gameFile, error);
    if (!world) {
        std::cerr << "vh-page: " << error << "\n";
        return 1;
    }
    const std::filesystem::path gamePath(gameFile);
    std::optional<vh::ReachResult> reachResult;
    if (reach.startHex != 0) {
        const auto dir = gamePath.has_parent_path() ? gamePath.parent_path() : std::filesystem::path(".");
        reachResult = vh::ComputeReach(*world, vh::ReadShowIcons(dir), reach, error);
        if (!reachResult) return usageError(error);
    }
    vh::PageSource source;
    source.gameFileName = gamePath.filename().string();
    source.world = &*world;
    source.icons = noIcons ? vh::AtlasIcons::Hidden : vh::AtlasIcons::Shown;
    source.reach = reachResult ? &*reachResult : nullptr;
    source.versions = vh::ReadPageVersions(gamePath);
    if (!vh::WritePage(output, vh::BuildPage(source), error)) {
        std::cerr << "vh-page: " << error << "\n";
        return 1;
    }
    return 0;
}
