// The page's canvas, when the program runs in a browser as WebAssembly.
#pragma once

#include <memory>

#include "platform/devices/device.h"

namespace device {

// Draws on the canvas the page hands over as Module.canvas and takes keys from the page's
// keyboard (web.js), which collects them from the moment the page loads.
std::unique_ptr<Device> MakeWebDevice();

}  // namespace device
