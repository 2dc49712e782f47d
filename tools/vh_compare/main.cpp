// vh-compare OLDFILE NEWFILE: lists every field that differs between two game
// files of one scenario. Exit status 0 when equal, 1 when they differ, 2 on
// trouble, as diff has it.
#include <iostream>
#include <string>
#include <vector>

#include "surface/surface.h"
#include "vh_atlas/atlas.h"
#include "vh_compare/game_compare.h"

namespace {

constexpr const char* kUsage =
    "usage: vh-compare [--picture OUT.png] OLDFILE NEWFILE\n"
    "Lists, hex by hex in record order, every field that differs between two game\n"
    "files of the same scenario, then a one-line summary. GAMEFILE@N on either\n"
    "side names version N of GAMEFILE kept by vh-history (2950.012@3).\n"
    "  --picture OUT.png  also draw the new game's whole map with every changed hex\n"
    "                     ringed in magenta (Map.Dat is read from NEWFILE's directory)\n"
    "Exit status: 0 equal, 1 different, 2 trouble.\n";

int trouble(const std::string& message, bool usage = false) {
    std::cerr << "vh-compare: " << message << "\n";
    if (usage) std::cerr << kUsage;
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<std::string> files;
    std::string picture;
    bool optionsDone = false;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (optionsDone || arg.size() < 2 || arg[0] != '-') {
            files.push_back(arg);
            continue;
        }
        if (arg == "--") {
            optionsDone = true;
        } else if (arg == "--help" || arg == "-h") {
            std::cout << kUsage;
            return 0;
        } else if (arg == "--picture" || arg.rfind("--picture=", 0) == 0) {
            if (arg != "--picture") {
                picture = arg.substr(10);
            } else if (i + 1 < argc) {
                picture = argv[++i];
            } else {
                return trouble("--picture needs a file name", true);
            }
            if (!vh::HasPngSuffix(picture)) return trouble("the picture's name must end in .png: " + picture, true);
        } else {
            return trouble("unknown option " + arg, true);
        }
    }
    if (files.size() != 2) return trouble("two game files are needed", true);

    if (!picture.empty()) vh::RemoveLeftoversBeside(picture);
    std::string error;
    const auto before = vh::ReadGameFile(files[0], error);
    if (!before) return trouble(error);
    const auto after = vh::ReadGameFile(files[1], error);
    if (!after) return trouble(error);
    if (before->scenarioCode != 0 && after->scenarioCode != 0 && before->scenarioCode != after->scenarioCode) {
        return trouble(files[0] + " and " + files[1] + " belong to different scenarios");
    }
    // The map is read before anything is listed, so that trouble with it
    // shows as trouble and not as half an answer.
    std::optional<vh::World> world;
    if (!picture.empty()) {
        // The map comes from the game's directory, the hexes from the file
        // or the version compared.
        const auto version = vh::SplitVersionName(files[1]);
        world = vh::ReadAtlasWorld(version ? version->gameFile : std::filesystem::path(files[1]), error);
        if (!world) return trouble(error);
        for (std::size_t k = 0; k < after->records.size(); ++k) {
            world->SetHexRecord(vh::Hex::FromRecordNumber(static_cast<int>(k) + 1), after->records[k]);
        }
    }

    const auto changes = vh::CompareGames(*before, *after);
    if (world) {
        vh::Surface surface;
        const vh::AtlasLayout layout;
        vh::DrawAtlas(surface, layout, *world, vh::AtlasIcons::Shown);
        vh::OutlineAtlasHexes(surface, layout, vh::ChangedHexes(changes), vh::kMarkColour);
        if (!vh::WriteAtlasPicture(picture, surface, 1, error)) return trouble(error);
    }
    for (const auto& c : changes) std::cout << vh::FormatChange(c) << "\n";
    if (!changes.empty()) std::cout << vh::FormatSummary(changes) << "\n";
    std::cout.flush();
    if (!std::cout) return trouble("the listing could not be written");
    return changes.empty() ? 0 : 1;
}
