#include "platform/devices/chooser.h"

#include <utility>

namespace device {

// Programs that link interactive_devices.cpp get its list; the others (tools, tests) start with
// none and choose their devices themselves.
[[gnu::weak]] std::vector<DeviceFactory> InteractiveDevices() {
  return {};
}

namespace {

std::vector<DeviceFactory>& Candidates() {
  static std::vector<DeviceFactory> candidates = InteractiveDevices();
  return candidates;
}

}  // namespace

void SetDeviceCandidates(std::vector<DeviceFactory> candidates) {
  Candidates() = std::move(candidates);
}

platform::Result<std::unique_ptr<Device>> OpenFirstDevice() {
  std::string reasons;
  for (const DeviceFactory& make : Candidates()) {
    std::unique_ptr<Device> candidate = make();
    const platform::Result<> opened = candidate->Open();
    if (opened) return candidate;
    reasons += (reasons.empty() ? "" : "; ") + opened.error();
  }
  if (reasons.empty()) reasons = "this build has no interactive display";
  return platform::Error{reasons};
}

}  // namespace device
