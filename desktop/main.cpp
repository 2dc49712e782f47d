// vh_map: the map utility, in a desktop window, on the data files of the
// current directory.
#include <unistd.h>

#include <iostream>
#include <sstream>

#include "desktop/sdl_host.h"
#include "map_view/app_icon.h"
#include "map_utility/startup.h"
#include "program_info/command_line.h"

namespace {

constexpr char kUsage[] = "usage: vh_map [--help | --version]";
constexpr char kHelp[] =
    "The Varnholt map utility in a desktop window, on the data files of the current\n"
    "directory (Map.Dat, 1650.000, 2950.000 and the games). The launcher\n"
    "varnholt-map starts it in the player's game directory.\n"
    "\n"
    "Beside the menus: F6 takes back the last change of the run to the current\n"
    "game, F8 begins the game's next turn, Shift with a click or a drag on the map\n"
    "marks hexes seen this turn, F11 switches between the window and the full\n"
    "screen, Print Screen (or Ctrl+P) saves the screen as the next free\n"
    "snapNNNN.png, F12 lists these keys. The mouse wheel scrolls the map; a left\n"
    "click on a hex answers a box that asks for a hex number.\n";

}  // namespace

int main(int argc, char** argv) {
    if (const auto status = vh::BareCommandLine(argc, argv, "vh_map", kUsage, kHelp)) return *status;
    // The data files are checked on the terminal, before any window opens;
    // started from a desktop menu, nobody reads the terminal, so a failure
    // is shown in a message box as well.
    std::ostringstream messages;
    const bool filesThere = vh::CheckMapFile(".", messages) && vh::CheckBaseFiles(".", messages);
    std::cout << messages.str() << std::flush;
    if (!filesThere) {
        if (isatty(STDOUT_FILENO) == 0) vh::ShowFailureBox(messages.str());
        return 1;
    }
    std::string error;
    vh::SdlHostOptions options;
    options.iconSize = vh::kAppIconSize;
    options.iconPixels = vh::AppIconPixels(vh::kAppIconSize);
    auto host = vh::CreateSdlHost(error, options);
    if (!host) {
        std::cerr << "vh_map: " << error << "\n";
        return 1;
    }
    return vh::RunMapUtility(*host, ".", std::cout, std::cerr);
}
