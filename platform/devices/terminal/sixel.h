// Sixel images of the 16-colour screen.
#pragma once

#include <string>

#include "platform/vga/vga.h"

namespace terminal {

// Sixel colour registers hold percentages: 0..255 rounded to 0..100.
int SixelPercent(std::uint8_t level);

// The framebuffer as a sixel image of `width` x `height` pixels (nearest source pixel, so 1:1
// when the sizes match), its 16 colours in registers 0..15. Every pixel is painted, whatever the
// terminal's background.
std::string SixelImage(const vga::Framebuffer& framebuffer, const vga::ScreenPalette& palette,
                       int width, int height);

}  // namespace terminal
