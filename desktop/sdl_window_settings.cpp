/*
 * Finds the per-user settings directory from the environment and keeps one yes/no line there.
 * Reading starts from the defaults and writing replaces the whole text, so any other line in the
 * file is lost on the next write.
 */
#include "desktop/sdl_window_settings.h"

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
    // Only an absolute value counts: an empty or relative XDG_CONFIG_HOME falls through to HOME.
    const auto set = [](const char* name) -> const char* {
        const char* value = std::getenv(name);
        return value != nullptr && *value == '/' ? value : nullptr;
    };
    if (const char* config = set("XDG_CONFIG_HOME")) return std::filesystem::path(config) / "varnholt";
    if (const char* home = set("HOME")) return std::filesystem::path(home) / ".config" / "varnholt";
    return {};
}

WindowSettings ReadWindowSettings(const std::filesystem::path& dir) {
    WindowSettings settings;
    if (dir.empty()) return settings;
    std::ifstream in(dir / kWindowSettingsFileName);
    std::string line;
    while (std::getline(in, line)) {
        // Anything after the key but an exact "yes" turns full screen off, and the last such line
        // wins.
        if (line.rfind(kFullScreenKey, 0) == 0) settings.fullScreen = line.substr(kFullScreenKey.size()) == "yes";
    }
    return settings;
}

bool WriteWindowSettings(const std::filesystem::path& dir, const WindowSettings& settings) {
    if (dir.empty()) return false;
    std::error_code ec;
    // The error goes unread; the result rests on the write below.
    std::filesystem::create_directories(dir, ec);
    const std::string text = std::string(kFullScreenKey) + (settings.fullScreen ? "yes" : "no") + "\n";
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(text.data());
    return WriteFileAtomically(dir, kWindowSettingsFileName, std::span(bytes, text.size()));
}

}  // namespace vh
