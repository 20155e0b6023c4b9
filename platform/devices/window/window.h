// The screen in a desktop window (SDL2): exact colours, whole-number scaling, keys from the window.
#pragma once

#include <memory>

#include "platform/devices/device.h"

namespace device {

// Opens only on a real desktop (X11 or Wayland, unless SDL_VIDEODRIVER names another driver).
std::unique_ptr<Device> MakeWindowDevice();

}  // namespace device
