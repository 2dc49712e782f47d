#include "desktop/sdl_window_settings.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <span>
#include <system_error>

#include "records/record_file.h"

namespace vh {

namespace {
constexpr std::string_view kFullScreenKey = "full-screen=";
}  // namespace

std::filesystem::path WindowSettingsDir() {
    const auto absolute = [](const char* value) { return value != nullptr && *value == '/' ? value : nullptr; };
    if (const char* config = absolute(std::getenv("XDG_CONFIG_HOME"))) {
        return std::filesystem::path(config) / "varnholt";
    }
    const char* home = absolute(std::getenv("HOME"));
    if (home == nullptr) {
        // Started without HOME (from a service, under env -i): the password
        // database's entry of the user.
        if (const passwd* user = ::getpwuid(::getuid())) home = absolute(user->pw_dir);
    }
    if (home != nullptr) return std::filesystem::path(home) / ".config" / "varnholt";
    return {};
}

std::string WindowSettingsNotSaved(const std::filesystem::path& dir) {
    if (dir.empty()) {
        return "vh_map: cannot save the window settings: there is no home directory (set HOME or XDG_CONFIG_HOME)";
    }
    return "vh_map: cannot save the window settings in " + dir.string();
}

WindowSettings ReadWindowSettings(const std::filesystem::path& dir) {
    WindowSettings settings;
    if (dir.empty()) return settings;
    std::ifstream in(dir / kWindowSettingsFileName);
    std::string line;
    while (std::getline(in, line)) {
        if (line.rfind(kFullScreenKey, 0) == 0) settings.fullScreen = line.substr(kFullScreenKey.size()) == "yes";
    }
    return settings;
}

bool WriteWindowSettings(const std::filesystem::path& dir, const WindowSettings& settings) {
    if (dir.empty()) return false;
    std::error_code ec;
    std::filesystem::create_directories(dir, ec);
    const std::string text = std::string(kFullScreenKey) + (settings.fullScreen ? "yes" : "no") + "\n";
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(text.data());
    return WriteFileAtomically(dir, kWindowSettingsFileName, std::span(bytes, text.size()));
}

}  // namespace vh
