#include "platform/bgi/bgi.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "platform/bgi/driver_image.h"
#include "platform/bgi/library.h"
#include "platform/console/system.h"
#include "platform/devices/chooser.h"
#include "platform/devices/headless.h"
#include "platform/os/printable.h"
#include "platform/vga/vga.h"

namespace {

struct HeadlessCanvas {
  int width = 0;
  int height = 0;
  std::function<void(const vga::Adapter&)> onWait;
};

struct LibraryState {
  const std::uint8_t* registeredDriver = nullptr;
  std::uint8_t currentColour = 15;
  std::optional<HeadlessCanvas> headless;  // from UseHeadlessCanvas until CloseGraph
  std::unique_ptr<device::Device> device;  // set exactly while in graphics mode
};

// Constant-initialised, so the drawing calls need no first-use check.
constinit LibraryState theLibrary;

LibraryState& Library() {
  return theLibrary;
}

void LeaveGraphicsMode() {
  LibraryState& library = Library();
  if (!library.device) return;
  library.device->Close();
  library.device.reset();
}

[[noreturn]] void GraphicsNotInitialized() {
  std::fputs("BGI Error: Graphics not initialized (use InitGraph)\n", stderr);
  ExitProgram(FailureStatus);
}

void RequireGraphicsMode() {
  if (!Library().device) GraphicsNotInitialized();
}

// The framebuffer keeps the low four bits of it.
std::uint8_t DrawingColour() {
  return Library().currentColour;
}

}  // namespace

namespace bgi {

device::Device* ActiveDevice() {
  return Library().device.get();
}

std::uint8_t CurrentColour() {
  return Library().currentColour;
}

void UseHeadlessCanvas(int width, int height, std::function<void(const vga::Adapter&)> onWait) {
  Library().headless = HeadlessCanvas{width, height, std::move(onWait)};
}

}  // namespace bgi

std::int16_t RegisterBGIdriver(const void* driver) {
  const auto* image = static_cast<const std::uint8_t*>(driver);
  const std::int16_t result = bgi::CheckDriverImage(image);
  if (result >= 0) Library().registeredDriver = image;
  return result;
}

void InitGraph(std::int16_t& graphDriver, std::int16_t& graphMode, const char* /*pathToDriver*/) {
  LibraryState& library = Library();
  LeaveGraphicsMode();

  // Only a registered driver can be used: there are no driver files to load from the path.
  if (!library.registeredDriver || bgi::CheckDriverImage(library.registeredDriver) != graphDriver) {
    graphDriver = bgi::ErrorDriverNotFound;
    return;
  }
  std::optional<bgi::DriverMode> mode = bgi::FindDriverMode(library.registeredDriver, graphMode);
  if (!mode) {
    graphDriver = bgi::ErrorInvalidMode;
    return;
  }
  if (library.headless) {
    mode->width = library.headless->width;
    mode->height = library.headless->height;
    library.device = device::MakeHeadlessDevice(library.headless->onWait);
    [[maybe_unused]] const platform::Result<> opened = library.device->Open();  // always opens
  } else {
    platform::Result<std::unique_ptr<device::Device>> opened = device::OpenFirstDevice();
    if (!opened) {
      // The library's own interface knows only the error code: the reason goes to standard error.
      std::fprintf(stderr, "%s: no display: %s\n", program_invocation_short_name,
                   os::Printable(opened.error()).c_str());
      graphDriver = bgi::ErrorNotDetected;
      return;
    }
    library.device = std::move(*opened);
  }
  vga::SetGraphicsMode(vga::TheAdapter, mode->width, mode->height);
  library.currentColour = static_cast<std::uint8_t>(mode->colours - 1);
}

void SetColor(std::int16_t colour) {
  RequireGraphicsMode();
  Library().currentColour = static_cast<std::uint8_t>(colour & 0xFF);
}

namespace {

// Any line that is not horizontal: Bresenham's, one pixel per step of the major axis. Kept out of
// Line so that the horizontal runs text is made of stay a short call.
[[gnu::noinline]] void SlopedLine(int x1, int y1, int x2, int y2) {
  vga::Framebuffer& framebuffer = vga::TheAdapter.framebuffer;
  int x = x1;
  int y = y1;
  const int dx = std::abs(x2 - x1);
  const int dy = -std::abs(y2 - y1);
  const int stepX = x1 < x2 ? 1 : -1;
  const int stepY = y1 < y2 ? 1 : -1;
  int error = dx + dy;
  while (true) {
    vga::PlotPixel(framebuffer, x, y, DrawingColour());
    if (x == x2 && y == y2) break;
    const int doubled = 2 * error;
    if (doubled >= dy) {
      error += dy;
      x += stepX;
    }
    if (doubled <= dx) {
      error += dx;
      y += stepY;
    }
  }
}

}  // namespace

void Line(std::int16_t x1, std::int16_t y1, std::int16_t x2, std::int16_t y2) {
  RequireGraphicsMode();
  if (y1 != y2) {
    SlopedLine(x1, y1, x2, y2);
    return;
  }
  vga::FillSpan(vga::TheAdapter.framebuffer, std::min(x1, x2), std::max(x1, x2), y1,
                DrawingColour());
}

void bgi::Lines::Begin() {
  RequireGraphicsMode();
  vga::Framebuffer& framebuffer = vga::TheAdapter.framebuffer;
  pixels_ = framebuffer.pixels.data();
  width_ = framebuffer.width;
  height_ = framebuffer.height;
  current_ = &Library().currentColour;
  colour_ = *current_;
}

void CloseGraph() {
  LeaveGraphicsMode();
  Library().headless.reset();
}
