// The desktop window host: the screen in a resizable window, keyboard,
// mouse and sound through SDL2.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "desktop/sdl_window_settings.h"
#include "surface/host.h"

namespace vh {

struct SdlHostOptions {
    // Where Print Screen saves its snapshots.
    std::filesystem::path snapshotDir = ".";
    // The first window size in screen pixels; 0 for the largest that fits
    // the desktop.
    int scale = 0;
    // Where the host keeps its own settings (full screen or not).
    std::filesystem::path settingsDir = WindowSettingsDir();
    // The window's icon: size x size pixels, 0xAARRGGBB, row by row; none
    // when empty.
    int iconSize = 0;
    std::vector<std::uint32_t> iconPixels;
};

// The window host, or nullptr with a message in `error` when no display can
// be opened ("cannot open the display :1 (...)", naming what failed). The window stays hidden until the first Present.
std::unique_ptr<Host> CreateSdlHost(std::string& error, const SdlHostOptions& options = {});

// Shows a start-up failure in a message box of the desktop, for a program
// started from a menu, whose standard output nobody reads. Does nothing
// without a display.
void ShowFailureBox(const std::string& text);

}  // namespace vh
