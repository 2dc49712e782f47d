// The desktop window host: the screen in a resizable window, keyboard,
// mouse and sound through SDL2.
#pragma once

#include <filesystem>
#include <memory>
#include <string>

#include "surface/host.h"

namespace vh {

struct SdlHostOptions {
    // Where Print Screen saves its snapshots.
    std::filesystem::path snapshotDir = ".";
    // The first window size in screen pixels; 0 for the largest that fits
    // the desktop.
    int scale = 0;
};

// The window host, or nullptr with a message in `error` when no display can
// be opened. The window stays hidden until the first Present.
std::unique_ptr<Host> CreateSdlHost(std::string& error, const SdlHostOptions& options = {});

}  // namespace vh
