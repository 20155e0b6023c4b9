// A device held in memory: opens always, shows nothing, and answers the key wait at once.
#pragma once

#include <functional>
#include <memory>

#include "platform/devices/device.h"

namespace device {

// `onWait` sees the screen as it stands when the program waits for its key; the wait then
// returns as if a key had been pressed.
std::unique_ptr<Device> MakeHeadlessDevice(std::function<void(const vga::Adapter&)> onWait = {});

}  // namespace device
