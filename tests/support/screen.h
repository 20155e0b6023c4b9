// Test helpers: a headless screen of any size, and its pixels as text.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/vga/vga.h"

namespace test {

// For tests that enter graphics mode: afterwards the library and the adapter are as a program
// finds them, out of graphics mode with no canvas set, no device candidates, no port trace, and
// the framebuffer, palette and DAC as at power-on.
class GraphicsTest : public ::testing::Test {
 protected:
  void TearDown() override;
};

// Enters graphics mode on a headless device with a canvas of this size.
void OpenHeadlessScreen(int width = vga::ScreenWidth, int height = vga::ScreenHeight);

// Rows of the screen, one character per pixel: '.' for colour index 0, else its hex digit.
std::vector<std::string> ScreenRows();

// The rightmost column holding a non-zero pixel, or -1.
int RightmostLitColumn();

}  // namespace test
