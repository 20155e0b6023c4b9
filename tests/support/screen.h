// Test helpers: a headless screen of any size, and its pixels as text.
#pragma once

#include <string>
#include <vector>

#include "platform/vga/vga.h"

namespace test {

// Enters graphics mode on a headless display with a canvas of this size.
void OpenHeadlessScreen(int width = vga::ScreenWidth, int height = vga::ScreenHeight);

// Rows of the screen, one character per pixel: '.' for colour index 0, else its hex digit.
std::vector<std::string> ScreenRows();

// The rightmost column holding a non-zero pixel, or -1.
int RightmostLitColumn();

}  // namespace test
