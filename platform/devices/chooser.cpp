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

std::unique_ptr<Device> OpenFirstDevice(std::string& reason) {
  reason.clear();
  for (const DeviceFactory& make : Candidates()) {
    std::unique_ptr<Device> candidate = make();
    std::string why;
    if (candidate && candidate->Open(why)) return candidate;
    reason += (reason.empty() ? "" : "; ") + why;
  }
  if (reason.empty()) reason = "this build has no interactive display";
  return nullptr;
}

}  // namespace device
