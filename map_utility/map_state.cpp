#include "map_utility/map_state.h"

namespace vh {

MapState::MapState(Host& h, std::filesystem::path directory, std::ostream& out)
    : dir(std::move(directory)), console(out), host(h), screen(), input(h, screen) {}

World ReadWorld(const MapState& s) { return World::Read(s.dir, s.GameFileName()); }

}  // namespace vh
