/*
 * Sizes the pixel memory and writes clipped, masked colours into it; ResetFramebuffer comes first,
 * since a framebuffer of size 0 by 0 drops what is drawn.
 */
#include "platform/vga/framebuffer.h"

#include <algorithm>

namespace vga {

void ResetFramebuffer(Framebuffer& framebuffer, int width, int height) {
  framebuffer.width = width;
  framebuffer.height = height;
  framebuffer.pixels.assign(static_cast<std::size_t>(width) * height, 0);
}

namespace {
constexpr std::uint8_t PlaneBits = 0x0F;
}  // namespace

void FillSpan(Framebuffer& framebuffer, int x1, int x2, int y, std::uint8_t colour) {
  if (y < 0 || y >= framebuffer.height) return;
  const int first = std::max(x1, 0);
  const int last = std::min(x2, framebuffer.width - 1);
  // A span wholly outside ends up reversed: 700..710 at width 640 gives first 700 and last 639.
  if (first > last) return;
  const auto rowStart =
      framebuffer.pixels.begin() + static_cast<std::ptrdiff_t>(y) * framebuffer.width;
  std::fill(rowStart + first, rowStart + last + 1, colour & PlaneBits);
}

void PlotPixel(Framebuffer& framebuffer, int x, int y, std::uint8_t colour) {
  if (x < 0 || y < 0 || x >= framebuffer.width || y >= framebuffer.height) return;
  framebuffer.pixels[static_cast<std::size_t>(y) * framebuffer.width + x] = colour & PlaneBits;
}

}  // namespace vga
