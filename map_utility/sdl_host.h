// The desktop window host: the screen in a resizable window, keyboard,
// mouse and sound through SDL2.
#pragma once

#include <memory>
#include <string>

#include "surface/host.h"

namespace vh {

// The window host, or nullptr with a message in `error` when no display can
// be opened. The window stays closed until the first Present.
std::unique_ptr<Host> CreateSdlHost(std::string& error);

}  // namespace vh
