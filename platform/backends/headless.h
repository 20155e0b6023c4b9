// A display held in memory: opens always, shows nothing, and answers the key wait at once.
#pragma once

#include <functional>
#include <memory>

#include "platform/backends/display.h"

namespace display {

// `onWait` sees the screen as it stands when the program waits for its key; the wait then
// returns as if a key had been pressed.
std::unique_ptr<Display> MakeHeadlessDisplay(std::function<void(const vga::Vga&)> onWait = {});

}  // namespace display
