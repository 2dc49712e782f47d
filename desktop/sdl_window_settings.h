// The desktop host's own settings (whether the window is full screen), kept
// for the next start in a small file of the user's configuration directory,
// never in the game directory.
#pragma once

#include <filesystem>
#include <string>

namespace vh {

struct WindowSettings {
    bool fullScreen = false;
    bool operator==(const WindowSettings&) const = default;
};

// $XDG_CONFIG_HOME/varnholt, else ~/.config/varnholt; empty when neither is set.
std::filesystem::path WindowSettingsDir();

// The settings in `dir`, the defaults for a missing or unreadable file or
// line.
WindowSettings ReadWindowSettings(const std::filesystem::path& dir);
// Creates `dir` when needed; false when the file could not be written.
bool WriteWindowSettings(const std::filesystem::path& dir, const WindowSettings& settings);

inline constexpr char kWindowSettingsFileName[] = "vh_map.conf";

}  // namespace vh
