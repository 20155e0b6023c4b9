// Sixel images of the 16-colour screen.
#pragma once

#include <string>

#include "platform/vga/vga.h"

namespace terminal {

// A sixel is a column of six pixels: an image covers whole bands of this many rows.
inline constexpr int SixelBandHeight = 6;

// Sixel colour registers hold percentages: 0..255 rounded to 0..100.
int SixelPercent(std::uint8_t level);

// The framebuffer as a sixel image, pixel for pixel, its 16 colours in registers 0..15. Every
// pixel is painted, whatever the terminal's background; with `transparentBackground`, every
// pixel but those of colour index 0, where the terminal's background shows.
std::string SixelImage(const vga::Framebuffer& framebuffer, const vga::ScreenPalette& palette,
                       bool transparentBackground);

}  // namespace terminal
