#include "map_utility/sdl_host.h"
// Placeholder until the window host lands.
namespace vh {
std::unique_ptr<Host> CreateSdlHost(std::string& error) {
    error = "no window host in this build";
    return nullptr;
}
}  // namespace vh
