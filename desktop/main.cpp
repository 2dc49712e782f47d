// vh_map: the map utility, in a desktop window, on the data files of the
// current directory.
#include <iostream>

#include "desktop/sdl_host.h"
#include "map_utility/startup.h"

int main() {
    // The data files are checked on the terminal, before any window opens.
    if (!vh::CheckMapFile(".", std::cout) || !vh::CheckBaseFiles(".", std::cout)) return 1;
    std::string error;
    auto host = vh::CreateSdlHost(error);
    if (!host) {
        std::cerr << "vh_map: cannot open a window: " << error << "\n";
        return 1;
    }
    return vh::RunMapUtility(*host, ".", std::cout, std::cerr);
}
