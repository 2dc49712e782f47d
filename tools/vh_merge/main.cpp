// vh-merge GAMEFILE ALLYFILE: what an ally knows, from a page made by
// vh-page --share or a game file, merged into a game. Without --write it
// lists what would change and the conflicts, and writes nothing.
#include <CLI/CLI.hpp>

#include <cctype>
#include <iostream>
#include <optional>
#include <string>
#include <vector>

#include "program_info/cli_messages.h"
#include "program_info/command_line.h"
#include "records/hex_grid.h"
#include "records/world.h"
#include "vh_merge/game_merge.h"

namespace {

constexpr const char* kUsage =
    "usage: vh-merge [--write] [--prefer mine|theirs] [--take HEX,...] GAMEFILE ALLYFILE\n"
    "Merges what an ally knows into the game file: ALLYFILE is a page made by\n"
    "vh-page --share, or a game file (with the stamps and shared notes of the\n"
    "varnholt.db beside it). Per group of a hex (population centre, each army,\n"
    "bridges, note) the newer turn wins; never stamped is older than any turn;\n"
    "the same turn with other values is a conflict, and mine is kept.\n"
    "Without --write it lists what would change, with each change's turn and\n"
    "source, then the conflicts, and writes nothing.\n"
    "  --write             merge, after keeping the game as a version labelled\n"
    "                      \"before merging ALLYFILE\" (vh-history --restore undoes it)\n"
    "  --prefer theirs     every conflict goes the ally's way\n"
    "  --take HEX,...      the conflicts of these hexes (0512,1406) go the ally's way;\n"
    "                      may be given again\n"
    "Exit status: without --write 0 nothing to merge, 1 something to merge or a\n"
    "conflict; with --write 0 merged, 1 nothing to merge; 2 trouble.\n";

int trouble(const std::string& message, bool usage = false) {
    std::cerr << "vh-merge: " << message << "\n";
    if (usage) std::cerr << kUsage;
    return 2;
}

// A four-digit hex number of the map as its record number.
std::optional<int> RecordOfHexText(const std::string& text) {
    if (text.size() != 4) return std::nullopt;
    for (const char c : text) {
        if (!std::isdigit(static_cast<unsigned char>(c))) return std::nullopt;
    }
    const vh::Hex hex = vh::Hex::FromHexNumber(std::stoi(text));
    if (!hex.IsOnMap()) return std::nullopt;
    return hex.RecordNumber();
}

int ScenarioOfName(const std::string& name) {
    const auto game = vh::GameId::FromFileName(name);
    return game ? game->GetScenario().code : 0;
}

}  // namespace

int main(int argc, char** argv) {
    CLI::App app{"", "vh-merge"};
    app.set_help_flag();
    app.allow_extras();
    bool help = false;
    bool version = false;
    bool write = false;
    std::optional<std::string> prefer;
    std::vector<std::string> take;
    std::vector<std::string> files;
    app.add_flag("-h,--help", help);
    app.add_flag("--version", version);
    app.add_flag("--write", write);
    app.add_option("--prefer", prefer);
    app.add_option("--take", take)->allow_extra_args(false)->delimiter(',');
    app.add_option("files", files);
    if (const auto flag = vh::FlagGivenAValue(app, argc, argv)) return trouble(*flag + " takes no value", true);
    try {
        app.parse(argc, argv);
    } catch (const CLI::ParseError& e) {
        if (const std::string name = vh::OptionNeedingValue(e); !name.empty()) {
            return trouble(name + (name == "--take" ? " needs a hex" : " needs a value"), true);
        }
        return trouble(vh::CommandLineMessage(e), true);
    }
    if (help) {
        std::cout << kUsage;
        return 0;
    }
    if (version) {
        std::cout << vh::VersionLine("vh-merge") << "\n";
        return 0;
    }
    if (const auto unknown = vh::FirstUnknownOption(app.remaining())) return trouble("unknown option " + *unknown, true);
    if (files.size() != 2) return trouble("a game file and an ally's file are needed", true);
    vh::MergeRules rules;
    if (prefer && *prefer != "mine" && *prefer != "theirs") {
        return trouble("--prefer takes mine or theirs, not " + *prefer, true);
    }
    rules.preferTheirs = prefer == "theirs";
    for (const std::string& text : take) {
        const auto record = RecordOfHexText(text);
        if (!record) return trouble("--take takes hexes of the map such as 0512, not " + text, true);
        rules.take.push_back(*record);
    }

    const std::filesystem::path gamePath(files[0]);
    const auto dir = gamePath.has_parent_path() ? gamePath.parent_path() : std::filesystem::path(".");
    const std::string gameName = gamePath.filename().string();
    std::string error;
    const auto ally = vh::ReadAllyFile(files[1], error);
    if (!ally) return trouble(error);
    const int scenario = ScenarioOfName(gameName);
    const int allyScenario = ScenarioOfName(ally->game);
    if (scenario != 0 && allyScenario != 0 && scenario != allyScenario) {
        return trouble(files[0] + " and " + files[1] + " belong to different scenarios");
    }
    rules.ally = ally->name;

    vh::MergeResult result;
    int kept = 0;
    if (write) {
        const std::string label = "before merging " + std::filesystem::path(files[1]).filename().string();
        auto written = vh::WriteMerge(dir, gameName, *ally, rules, label);
        if (written.outcome == vh::MergeWrite::Outcome::Busy || written.outcome == vh::MergeWrite::Outcome::Failed) {
            return trouble(written.error + ". Nothing was changed.");
        }
        result = std::move(written.result);
        kept = written.version;
    } else {
        const auto mine = vh::ReadMergeSide(dir, gameName, error);
        if (!mine) return trouble(error);
        result = vh::MergeGames(*mine, ally->side, rules, scenario);
    }
    for (const std::string& line : vh::MergeListing(result)) std::cout << line << "\n";
    if (write && result.Changes()) {
        std::cout << "Merged into " << gameName << "; the game as it was is version " << kept
                  << " (vh-history " << gameName << " --restore " << kept << ").\n";
    }
    std::cout.flush();
    if (!std::cout) return trouble("the listing could not be written");
    if (write) return result.Changes() ? 0 : 1;
    return result.Changes() || !result.conflicts.empty() ? 1 : 0;
}
