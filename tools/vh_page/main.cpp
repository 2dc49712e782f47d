// vh-page GAMEFILE OUTPUT.html: the game's whole map and what is known about
// every hex, as one web page that opens from the file with nothing else.
#include <CLI/CLI.hpp>

#include <algorithm>
#include <iostream>
#include <string>

#include "program_info/cli_messages.h"
#include "records/game_facts.h"
#include "share_data/share_data.h"
#include "vh_history/history_command.h"
#include "vh_page/page.h"

namespace {

// Every exit with status 2 goes through here, with the message on standard error. Failures to read
// or write return 1 in main instead.
int usageError(const std::string& message) {
    std::cerr << "vh-page: " << message << "\nRun with --help for more information.\n";
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    CLI::App app(
        "Writes the game's whole map as one web page: the map as the map window draws it, and for every hex\n"
        "what the hex information panel shows, a search by the first letters of a name, distances, a\n"
        "movement model run, what changed since each version kept in varnholt.db, and from there too the\n"
        "game's turn, the age of every hex's facts and the notes. The page needs nothing else and makes no\n"
        "request when opened. Map.Dat and MParams.Dat are read from the game file's directory.\n"
        "Exit status: 0 written, 1 a file could not be read or written, 2 wrong arguments.",
        "vh-page");
    app.set_version_flag("--version", "vh-page " VH_VERSION);
    std::string gameFile;
    std::string output;
    bool noIcons = false;
    vh::ReachRequest reach;
    // Both needed, but checked after the parse, so that an unknown option is
    // what a command line with one is told about.
    app.add_option("GAMEFILE", gameFile, "the game file, e.g. 2950.000");
    app.add_option("OUTPUT", output, "the page to write; its name must end in .html");
    app.add_flag("--no-icons", noIcons, "terrain and hexside features only");
    vh::AddReachOptions(app, reach);
    bool share = false;
    bool history = false;
    std::string from;
    app.add_flag("--share", share,
                 "the page to send an ally: the map, the records with their turn stamps and the shared\n"
                 "notes only, with the data in the form vh-merge reads; no kept versions unless --history");
    app.add_flag("--history", history, "with --share: the kept versions too");
    app.add_option("--from", from, "with --share: whose page it is, the source vh-merge names")->type_name("NAME");
    app.allow_extras();
    app.footer("Stops, bridges and docks count in a movement run only while the icons are on in MParams.Dat, as in\n"
               "the program; the options left out take the movement dialogs' starting values.");
    // What CLI11 would word as its own counts: an option given twice, and
    // "--no-icons=1", which it would take as the flag set.
    std::vector<std::string> seen;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--") break;
        if (arg.rfind("--", 0) != 0) continue;
        const std::string name = arg.substr(0, arg.find('='));
        if (name.size() < arg.size() &&
            (name == "--no-icons" || name == "--share" || name == "--history" || vh::ReachOptionKindOf(name) == vh::ReachOptionKind::Flag)) {
            return usageError(name + " takes no value");
        }
        if (std::find(seen.begin(), seen.end(), name) != seen.end()) {
            return usageError(name + " may be given only once");
        }
        seen.push_back(name);
    }
    try {
        app.parse(argc, argv);
    } catch (const CLI::CallForHelp& e) {
        return app.exit(e);
    } catch (const CLI::CallForVersion& e) {
        return app.exit(e);
    } catch (const CLI::ParseError& e) {
        if (const std::string name = vh::OptionNeedingValue(e); !name.empty()) {
            return usageError(name + " needs a value");
        }
        return usageError(e.what());
    }
    if (const auto unknown = vh::FirstUnknownOption(app.remaining())) return usageError("unknown option " + *unknown);
    if (gameFile.empty()) return usageError("GAMEFILE is required: the game file, e.g. 2950.000");
    if (output.empty()) return usageError("OUTPUT is required: the page to write, e.g. turn12.html");
    if (!app.remaining().empty()) {
        return usageError("one game file and one page are taken, not also " + app.remaining().front());
    }
    if (!vh::HasHtmlSuffix(output)) return usageError("the page's name must end in .html: " + output);
    if (const std::string problem = vh::ReachRequestProblem(reach); !problem.empty()) return usageError(problem);
    if (!share && history) return usageError("--history goes with --share");
    if (!share && !from.empty()) return usageError("--from goes with --share");

    std::string error;
    const auto world = vh::ReadPageWorld(gameFile, error);
    if (!world) {
        std::cerr << "vh-page: " << error << "\n";
        return 1;
    }
    const std::filesystem::path gamePath(gameFile);
    std::optional<vh::ReachResult> reachResult;
    const auto dir = gamePath.has_parent_path() ? gamePath.parent_path() : std::filesystem::path(".");
    const int showIcons = vh::ReadShowIcons(dir);
    if (reach.startHex != 0) {
        reachResult = vh::ComputeReach(*world, showIcons, reach, error);
        if (!reachResult) return usageError(error);
    }
    vh::PageSource source;
    source.gameFileName = gamePath.filename().string();
    const auto known = vh::GameFacts(dir, source.gameFileName).Read();
    source.gameFileTime =
        vh::ModificationTime(gamePath.has_parent_path() ? gamePath.parent_path() : ".", source.gameFileName);
    source.madeAt = vh::CurrentKeptTime();
    source.world = &*world;
    source.icons = noIcons ? vh::AtlasIcons::Hidden : vh::AtlasIcons::Shown;
    source.reach = reachResult ? &*reachResult : nullptr;
    source.showIcons = showIcons;
    // A shared page holds nothing an ally may not have: no private note, and
    // the kept versions only when asked for.
    if (!share || history) source.versions = vh::ReadPageVersions(gamePath, *world);
    // The turn, the stamps and the notes of the game. A database that cannot
    // be read leaves a page to look at without them, and says so; a page to
    // send is not written without them.
    vh::SharedGame shared;
    if (!known.trouble.empty()) {
        std::cerr << "vh-page: " << source.gameFileName << ": the turn, the ages and the notes are left out: "
                  << known.trouble << "\n";
        if (share) return 1;
    } else {
        if (known.turn > 0) source.turn = known.turn;
        source.stamps = known.facts.stamps;
        for (const vh::HexNote& n : known.facts.notes) {
            if (!share || n.shared) source.notes.push_back(n);
        }
        if (share) shared = {source.gameFileName, from, known.turn, world->HexRecords(), source.stamps, source.notes};
    }
    for (const vh::PageVersion& v : source.versions) {
        if (!v.damage.empty()) {
            std::cerr << "vh-page: " << gamePath.filename().string() << ": " << vh::DamagedVersionText(v) << "\n";
        }
    }
    std::string page = vh::BuildPage(source);
    if (share) page = vh::WithShareElement(std::move(page), shared);
    if (!vh::WritePage(output, page, error)) {
        std::cerr << "vh-page: " << error << "\n";
        return 1;
    }
    return 0;
}
