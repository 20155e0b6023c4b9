/*
 * Puts the graphics library on a headless canvas for tests, reads the global adapter's framebuffer
 * back as text or as a column number, and puts the shared state back after each test. The readers
 * need no open screen object, since both look at the one adapter.
 */
#include "tests/support/screen.h"

#include "platform/bgi/bgi.h"
#include "platform/bgi/library.h"
#include "platform/devices/chooser.h"

namespace test {

void GraphicsTest::TearDown() {
  CloseGraph();
  device::SetDeviceCandidates({});
  bgi::SetPortTrace({});
  vga::TheAdapter = vga::Adapter{};
}

void OpenHeadlessScreen(int width, int height) {
  bgi::UseHeadlessCanvas(width, height);
  RegisterBGIdriver(EgaVgaDriver);
  std::int16_t driver = VGA;
  std::int16_t mode = VGAHi;
  InitGraph(driver, mode, "");
}

std::vector<std::string> ScreenRows() {
  const vga::Framebuffer& screen = vga::TheAdapter.framebuffer;
  std::vector<std::string> rows;
  for (int y = 0; y < screen.height; ++y) {
    std::string row;
    for (int x = 0; x < screen.width; ++x) {
      const int index = vga::PixelAt(screen, x, y);
      row += index == 0 ? '.' : "0123456789abcdef"[index];
    }
    rows.push_back(row);
  }
  return rows;
}

int RightmostLitColumn() {
  const vga::Framebuffer& screen = vga::TheAdapter.framebuffer;
  int rightmost = -1;
  for (int y = 0; y < screen.height; ++y) {
    // Starting right of the best column so far means a hit can only raise it, so no maximum is
    // needed.
    for (int x = rightmost + 1; x < screen.width; ++x) {
      if (vga::PixelAt(screen, x, y) != 0) rightmost = x;
    }
  }
  return rightmost;
}

}  // namespace test
