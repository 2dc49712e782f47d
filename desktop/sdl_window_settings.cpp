#include "desktop/sdl_window_settings.h"

#include <pwd.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <string_view>
#include <span>
#include <system_error>

#include "records/record_file.h"

namespace vh {

namespace {
constexpr std::string_view kFullScreenKey = "full-screen=";
constexpr std::size_t kSettingsReadLimit = 4096;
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
    // A few lines; what lies beyond the first few kilobytes is no setting of
    // ours.
    const auto bytes = ReadFileStart(dir, kWindowSettingsFileName, kSettingsReadLimit);
    if (!bytes) return settings;
    const std::string_view text(reinterpret_cast<const char*>(bytes->data()), bytes->size());
    for (std::size_t start = 0; start < text.size();) {
        const std::size_t end = std::min(text.find('\n', start), text.size());
        const std::string_view line = text.substr(start, end - start);
        if (line.starts_with(kFullScreenKey)) settings.fullScreen = line.substr(kFullScreenKey.size()) == "yes";
        start = end + 1;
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
