// A picture of the caller's own that text is drawn on, away from the demo's screen.
#pragma once

#include <cstdint>
#include <utility>

#include "platform/vga/framebuffer.h"

namespace picture {

// The span walk's sink for every picture outside the demo, with the graphics library's drawing
// rules: a current colour (its low byte; 15 on a fresh canvas), pixels that keep its low four
// bits, and runs and rectangles clipped at the canvas edges.
class Canvas {
 public:
  // Every pixel colour index 0.
  Canvas(int width, int height) { vga::ResetFramebuffer(pixels_, width, height); }

  void SetColour(std::int16_t value) { colour_ = static_cast<std::uint8_t>(value & 0xFF); }
  void Run(std::int16_t x1, std::int16_t x2, std::int16_t y) {
    vga::FillSpan(pixels_, x1, x2, y, colour_);
  }
  // Columns x1..x2 of rows y1..y2 (inclusive) in the current colour.
  void FillRectangle(int x1, int y1, int x2, int y2) {
    for (int y = y1; y <= y2; ++y) vga::FillSpan(pixels_, x1, x2, y, colour_);
  }

  const vga::Framebuffer& Pixels() const { return pixels_; }
  vga::Framebuffer TakePixels() && { return std::move(pixels_); }

 private:
  vga::Framebuffer pixels_;
  std::uint8_t colour_ = 15;
};

}  // namespace picture
