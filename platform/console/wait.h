// The keyboard when no device is open: what the key wait falls back to. Each platform's build
// links one definition: standard input natively, the page's keyboard in a browser.
#pragma once

#include "platform/devices/device.h"

namespace console {

// Blocks until one keystroke (or a break, where the keyboard can give one) and says which.
device::WaitResult WaitForConsoleKey();

}  // namespace console
