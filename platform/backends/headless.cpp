/*
 * Stands in for a real screen and keyboard: presented frames are dropped, and the caller's
 * callback gets the adapter during the key wait, which never blocks by itself.
 */
#include "platform/backends/headless.h"

#include <utility>

namespace display {
namespace {

class HeadlessDisplay final : public Display {
 public:
  explicit HeadlessDisplay(std::function<void(const vga::Vga&)> onWait)
      : onWait_(std::move(onWait)) {}

  bool Open(std::string&) override { return true; }
  void Present(const vga::Vga&) override {}
  WaitResult WaitForKey(const vga::Vga& adapter) override {
    // The factory's default callback is empty, and calling an empty std::function throws
    // std::bad_function_call.
    if (onWait_) onWait_(adapter);
    return WaitResult::Keystroke;
  }
  void Close() override {}

 private:
  std::function<void(const vga::Vga&)> onWait_;
};

}  // namespace

std::unique_ptr<Display> MakeHeadlessDisplay(std::function<void(const vga::Vga&)> onWait) {
  return std::make_unique<HeadlessDisplay>(std::move(onWait));
}

}  // namespace display
