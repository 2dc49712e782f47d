// vh-atlas GAMEFILE OUTPUT.png: the game's whole map, or a part of it, as one
// picture, drawn as the map window draws it.
#include <iostream>
#include <string>
#include <string_view>
#include <vector>

#include "surface/surface.h"
#include "vh_atlas/atlas.h"
#include "vh_page/reach.h"

namespace {

constexpr const char* kUsage =
    "usage: vh-atlas [--no-icons] [--region CCRR-CCRR] [--scale N] [--reach HEX ...] GAMEFILE OUTPUT.png\n"
    "Draws the game's map as the map window shows it, all 44 x 39 hexes in one\n"
    "picture, with the column numbers above and below and the row numbers on both\n"
    "sides. Map.Dat is read from the game file's directory.\n"
    "  --no-icons           terrain and hexside features only\n"
    "  --region CCRR-CCRR   only the hexes between two corners, e.g. 0101-1411\n"
    "  --scale N            every pixel N x N (1 to 8)\n";
constexpr const char* kStatuses =
    "Exit status: 0 written, 1 a file could not be read or written, 2 wrong arguments.\n";

int usageError(const std::string& message) {
    std::cerr << "vh-atlas: " << message << "\n" << kUsage << vh::kReachUsage << kStatuses;
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<std::string> files;
    vh::AtlasRegion region;
    int scale = 1;
    vh::AtlasIcons icons = vh::AtlasIcons::Shown;
    vh::ReachRequest reach;
    bool optionsDone = false;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (optionsDone || arg.size() < 2 || arg[0] != '-') {
            files.push_back(arg);
            continue;
        }
        if (arg == "--") {
            optionsDone = true;
            continue;
        }
        if (arg == "--help" || arg == "-h") {
            std::cout << kUsage << vh::kReachUsage << kStatuses;
            return 0;
        }
        if (arg == "--no-icons") {
            icons = vh::AtlasIcons::Hidden;
            continue;
        }
        // --region, --scale and some reach options take a value, as the next
        // argument or after "=".
        const auto eq = arg.find('=');
        const std::string name = arg.substr(0, eq);
        const auto reachKind = vh::ReachOptionKindOf(name);
        const bool takesValue = name == "--region" || name == "--scale" || reachKind == vh::ReachOptionKind::Value;
        if (!takesValue && reachKind == vh::ReachOptionKind::None) return usageError("unknown option " + arg);
        std::string value;
        if (!takesValue) {
            if (eq != std::string::npos) return usageError(name + " takes no value");
        } else if (eq != std::string::npos) {
            value = arg.substr(eq + 1);
        } else if (i + 1 < argc) {
            value = argv[++i];
        } else {
            return usageError(name + " needs a value");
        }
        std::string error;
        if (reachKind != vh::ReachOptionKind::None) {
            if (!vh::SetReachOption(reach, name, value, error)) return usageError(error);
            continue;
        }
        if (name == "--region") {
            const auto r = vh::ParseRegion(value, error);
            if (!r) return usageError(error);
            region = *r;
        } else {
            const auto n = vh::ParseScale(value, error);
            if (!n) return usageError(error);
            scale = *n;
        }
    }
    if (files.size() != 2) return usageError("a game file and an output picture are needed");
    if (!vh::HasPngSuffix(files[1])) {
        return usageError("the output picture's name must end in .png: " + files[1]);
    }
    if (const std::string problem = vh::ReachRequestProblem(reach); !problem.empty()) return usageError(problem);

    vh::RemoveLeftoversBeside(files[1]);
    std::string error;
    const auto world = vh::ReadAtlasWorld(files[0], error);
    if (!world) {
        std::cerr << "vh-atlas: " << error << "\n";
        return 1;
    }
    vh::Surface picture;
    const vh::AtlasLayout layout(region);
    vh::DrawAtlas(picture, layout, *world, icons);
    if (reach.startHex != 0) {
        const std::filesystem::path game(files[0]);
        const auto dir = game.has_parent_path() ? game.parent_path() : std::filesystem::path(".");
        const auto reached = vh::ComputeReach(*world, vh::ReadShowIcons(dir), reach, error);
        if (!reached) return usageError(error);
        vh::ShadeReach(picture, layout, *reached);
    }
    if (!vh::WriteAtlasPicture(files[1], picture, scale, error)) {
        std::cerr << "vh-atlas: " << error << "\n";
        return 1;
    }
    return 0;
}
