// The page's canvas, when the program runs in a browser as WebAssembly.
#pragma once

#include <memory>

#include "platform/backends/display.h"

namespace display {

// Draws on the canvas the page hands over as Module.canvas and takes keys from the page's
// keyboard (web.js), which collects them from the moment the page loads.
std::unique_ptr<Display> MakeWebDisplay();

// Blocks (Asyncify) until the page's keyboard holds a keystroke or a break; a keystroke is taken.
WaitResult WaitForPageKey();

}  // namespace display
