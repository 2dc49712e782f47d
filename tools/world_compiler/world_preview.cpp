// vh-world-preview DATA_DIR GAME_FILE OUT_DIR [icons]
// Draws the map window, as the map utility shows it, at nine origins that
// together cover the whole map, and writes each screen as
// OUT_DIR/window-LLTT.png (LL the left column, TT the top row). A way to look
// at the world after editing its sources; the build does not run it.
#include <filesystem>
#include <iostream>
#include <sstream>
#include <string>

#include "map_utility/map_icons.h"
#include "map_utility/map_state.h"
#include "map_utility/map_window.h"
#include "surface/glyphs.h"
#include "surface/png_writer.h"
#include "surface/scripted_host.h"

int main(int argc, char** argv) {
    if (argc != 4 && argc != 5) {
        std::cerr << "usage: vh-world-preview DATA_DIR GAME_FILE OUT_DIR [icons]\n";
        return 2;
    }
    const bool icons = argc == 5 && std::string(argv[4]) == "icons";
    const std::filesystem::path out = argv[3];
    std::filesystem::create_directories(out);

    vh::ScriptedHost host;
    vh::MapState s{host, argv[1], std::cout};
    s.Game = *GameId::FromFileName(argv[2]);
    vh::LoadTerrainTiles(s);
    vh::FindRomGlyphs(s.glyphs);
    vh::MakeInvertedGlyphs(s.glyphs);
    s.screen.EnterGraphicsScreen();
    s.screen.SetForegroundColour(11);

    for (int top : {1, 15, 29}) {
        for (int left : {1, 16, 31}) {
            vh::DrawMapWindow(s, left, top);
            vh::DrawMapLabels(s, left, top);
            if (icons) vh::DrawMapIcons(s, left, top);
            std::ostringstream name;
            name << "window-" << (left < 10 ? "0" : "") << left << (top < 10 ? "0" : "") << top << ".png";
            const auto pixels = s.screen.Pixels();
            if (!vh::WritePng(out / name.str(), 640, 480, pixels)) {
                std::cerr << "vh-world-preview: cannot write " << (out / name.str()).string() << "\n";
                return 1;
            }
        }
    }
    return 0;
}
