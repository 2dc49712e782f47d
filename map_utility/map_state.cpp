#include "map_utility/map_state.h"

#include "map_utility/added_keys.h"

namespace vh {

void RunContext::TellOnce(const std::string& line) const {
    if (told_.insert(line).second) errors << line << "\n";
}

MapState::MapState(Host& h, std::filesystem::path directory, std::ostream& out)
    : MapState(h, std::move(directory), out, out) {}

RunContext::RunContext(Host& h, std::filesystem::path directory, std::ostream& out, std::ostream& err)
    : dir(std::move(directory)), console(out), errors(err), host(h), screen(), input(h, screen) {
    // Wherever the program waits, a snapshot that failed is said at once.
    input.SetSnapshotFailureHandler([this](const std::string& file) { ShowSnapshotFailed(*this, file); });
}

MapState::MapState(Host& h, std::filesystem::path directory, std::ostream& out, std::ostream& err)
    : RunContext(h, std::move(directory), out, err) {}

World ReadWorld(const MapState& s) { return World::Read(s.dir, s.GameFileName()); }

}  // namespace vh
