// The screen in a desktop window (SDL2): exact colours, whole-number scaling, keys from the window.
#pragma once

#include <memory>

#include "platform/backends/display.h"

namespace display {

// Opens only on a real desktop (X11 or Wayland, unless SDL_VIDEODRIVER names another driver).
std::unique_ptr<Display> MakeWindowDisplay();

}  // namespace display
