/*
 * A device without a display: opening succeeds at once, presenting draws nothing, and the key wait
 * hands the adapter to a callback, then reports a keystroke.
 */
#include "platform/devices/headless.h"

#include <utility>

namespace device {
namespace {

class HeadlessDevice final : public Device {
 public:
  explicit HeadlessDevice(std::function<void(const vga::Adapter&)> onWait)
      : onWait_(std::move(onWait)) {}

  platform::Result<> Open() override { return platform::Done{}; }
  void Present(const vga::Adapter&) override {}
  WaitResult WaitForKey(const vga::Adapter& adapter) override {
    // Skipped when empty, since calling an empty std::function throws.
    if (onWait_) onWait_(adapter);
    return WaitResult::Keystroke;
  }
  void Close() override {}

 private:
  std::function<void(const vga::Adapter&)> onWait_;
};

}  // namespace

std::unique_ptr<Device> MakeHeadlessDevice(std::function<void(const vga::Adapter&)> onWait) {
  return std::make_unique<HeadlessDevice>(std::move(onWait));
}

}  // namespace device
