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

// $XDG_CONFIG_HOME/varnholt, else $HOME/.config/varnholt, with the home
// directory of the password database when HOME is not set; a value that is
// not an absolute path counts as not set. Empty when there is no home.
std::filesystem::path WindowSettingsDir();

// The line that says the settings could not be written to `dir`, or that
// there was nowhere to write them.
std::string WindowSettingsNotSaved(const std::filesystem::path& dir);

// The settings in `dir`, the defaults for a missing or unreadable file or
// line.
WindowSettings ReadWindowSettings(const std::filesystem::path& dir);
// Creates `dir` when needed; false when the file could not be written.
bool WriteWindowSettings(const std::filesystem::path& dir, const WindowSettings& settings);

inline constexpr char kWindowSettingsFileName[] = "vh_map.conf";

}  // namespace vh
