#include "platform/devices/web/web.h"

#include <emscripten.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <tuple>
#include <vector>

#include "platform/console/wait.h"

namespace {

// True when the page has a canvas with a 2D context; then it is cleared, like a mode set.
EM_JS(int, OpenPageCanvas, (), {
  const canvas = Module['canvas'];
  const context = canvas instanceof HTMLCanvasElement ? canvas.getContext('2d') : null;
  if (!context) return 0;
  context.clearRect(0, 0, canvas.width, canvas.height);
  return 1;
});

EM_JS(void, ShowPageFrame, (const std::uint32_t* rgba, int width, int height), {
  const canvas = Module['canvas'];
  if (canvas.width != width || canvas.height != height) {
    canvas.width = width;
    canvas.height = height;
  }
  const pixels = new Uint8ClampedArray(HEAPU8.buffer, rgba, width * height * 4);
  canvas.getContext('2d').putImageData(new ImageData(pixels, width, height), 0, 0);
  // The first frame's time since navigation (benchmarks), and the sign that the wait has begun.
  if (performance.getEntriesByName('varnok52-first-frame').length == 0) {
    performance.mark('varnok52-first-frame');
  }
});

// The page's text mode: an empty screen.
EM_JS(void, ClearPageCanvas, (), {
  const canvas = Module['canvas'];
  canvas.getContext('2d').clearRect(0, 0, canvas.width, canvas.height);
});

// 1 for a break, else 0 with one keystroke taken.
EM_ASYNC_JS(int, TakePageKey, (), { return await varnok52Keyboard.take(); });

class WebDevice final : public device::Device {
 public:
  platform::Result<> Open() override {
    if (OpenPageCanvas()) return platform::Done{};
    return platform::Error{"the page has no canvas"};
  }

  void Present(const vga::Adapter& adapter) override {
    const vga::Framebuffer& framebuffer = adapter.framebuffer;
    const vga::ScreenPalette palette = vga::CurrentScreenPalette(adapter);
    // Each colour as the four bytes the canvas takes, one store a pixel (WebAssembly is
    // little-endian: red is the lowest byte).
    std::array<std::uint32_t, std::tuple_size_v<vga::ScreenPalette>> words{};
    for (std::size_t index = 0; index < words.size(); ++index) {
      const vga::Rgb8& colour = palette[index];
      words[index] = std::uint32_t{colour.red} | std::uint32_t{colour.green} << 8 |
                     std::uint32_t{colour.blue} << 16 | std::uint32_t{0xFF} << 24;
    }
    rgba_.resize(framebuffer.pixels.size());
    std::uint32_t* out = rgba_.data();
    for (const std::uint8_t index : framebuffer.pixels) *out++ = words[index];
    ShowPageFrame(rgba_.data(), framebuffer.width, framebuffer.height);
  }

  device::WaitResult WaitForKey(const vga::Adapter& adapter) override {
    Present(adapter);
    return TakePageKey() ? device::WaitResult::Break : device::WaitResult::Keystroke;
  }

  void Close() override { ClearPageCanvas(); }

 private:
  std::vector<std::uint32_t> rgba_;  // the frame as the canvas takes it: red, green, blue, alpha
};

}  // namespace

namespace device {

std::unique_ptr<Device> MakeWebDevice() {
  return std::make_unique<WebDevice>();
}

}  // namespace device

namespace console {

// In a browser the page's keyboard is the keyboard, device or not.
device::WaitResult WaitForConsoleKey() {
  return TakePageKey() ? device::WaitResult::Break : device::WaitResult::Keystroke;
}

}  // namespace console
