// The one place that decides which device graphics mode goes to.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/devices/device.h"

namespace device {

using DeviceFactory = std::function<std::unique_ptr<Device>()>;

// The devices an interactive program tries first, best first: the window and the terminal (the
// page in a browser), for the programs that link platform_interactive_devices; none otherwise.
std::vector<DeviceFactory> InteractiveDevices();

// The devices to try, best first, in place of InteractiveDevices(). Headless is only used
// when a tool asks for it.
void SetDeviceCandidates(std::vector<DeviceFactory> candidates);

// Opens the first candidate that works; when none does, why each failed ("this build has no
// interactive display" when there are none).
platform::Result<std::unique_ptr<Device>> OpenFirstDevice();

}  // namespace device
