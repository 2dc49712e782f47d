// vh-world-preview DATA_DIR GAME_FILE OUT_DIR [icons]
// Draws the map window, as the map utility shows it, at nine origins that
// together cover the whole map, and writes each screen as
// OUT_DIR/window-LLTT.png (LL the left column, TT the top row). A way to look
// at the world after editing its sources; the build does not run it.
#include <filesystem>
#include <iostream>
#include <sstream>
#include <string>

#include "map_view/map_icons.h"
#include "map_view/map_drawing.h"
#include "surface/png_writer.h"

int main(int argc, char** argv) {
    if (argc != 4 && argc != 5) {
        std::cerr << "usage: vh-world-preview DATA_DIR GAME_FILE OUT_DIR [icons]\n";
        return 2;
    }
    const bool icons = argc == 5 && std::string(argv[4]) == "icons";
    const std::filesystem::path out = argv[3];
    std::filesystem::create_directories(out);

    const vh::World world = vh::World::Read(argv[1], argv[2]);
    vh::Surface screen;
    screen.EnterGraphicsScreen();
    screen.SetForegroundColour(vh::Colour::LightCyan);

    for (int top : {1, 15, 29}) {
        for (int left : {1, 16, 31}) {
            const vh::MapWindow window(left, top);
            vh::DrawMapWindow(screen, world, window);
            vh::DrawMapLabels(screen, window);
            if (icons) vh::DrawMapIcons(screen, world, window);
            std::ostringstream name;
            name << "window-" << (left < 10 ? "0" : "") << left << (top < 10 ? "0" : "") << top << ".png";
            const auto pixels = screen.Pixels();
            if (!vh::WritePng(out / name.str(), 640, 480, pixels)) {
                std::cerr << "vh-world-preview: cannot write " << (out / name.str()).string() << "\n";
                return 1;
            }
        }
    }
    return 0;
}
