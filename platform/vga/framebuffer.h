// Pixel memory of the 16-colour screen: one byte a pixel, its colour index (0..15), row by row.
// Drawing keeps the low four bits of whatever colour it is given, so no pixel is ever above 15.
#pragma once

#include <cstdint>
#include <vector>

namespace vga {

inline constexpr int ScreenWidth = 640;
inline constexpr int ScreenHeight = 480;

struct Framebuffer {
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> pixels;  // width * height colour indices, top row first
};

// Sizes the framebuffer and sets every pixel to colour index 0.
void ResetFramebuffer(Framebuffer& framebuffer, int width, int height);

// Sets pixels x1..x2 (inclusive, x1 <= x2) of row y to the low four bits of `colour`, dropping
// what lies outside.
void FillSpan(Framebuffer& framebuffer, int x1, int x2, int y, std::uint8_t colour);

// Sets one pixel to the low four bits of `colour`, dropped when outside.
void PlotPixel(Framebuffer& framebuffer, int x, int y, std::uint8_t colour);

inline std::uint8_t PixelAt(const Framebuffer& framebuffer, int x, int y) {
  return framebuffer.pixels[static_cast<std::size_t>(y) * framebuffer.width + x];
}

}  // namespace vga
