// The picture's colours averaged over a grid of equal boxes that covers it exactly: every pixel
// counts by the part of it that lies in the box, so no row or column is ever dropped.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "platform/devices/terminal/cell_writer.h"
#include "platform/vga/vga.h"

namespace terminal {

class AreaAverage {
 public:
  // `columns` x `rows` boxes over the whole framebuffer; both at least 1.
  AreaAverage(const vga::Framebuffer& framebuffer, const vga::ScreenPalette& palette, int columns,
              int rows);

  // The average colour of each box of box row `row`, left to right, into `out` (`columns` long).
  // Given `inked` (as long), pixels of colour index 0 count as no colour at all: `inked` gets the
  // share of each box the other pixels cover (0 to 1; above 0 wherever one of them touches it)
  // and `out` their average colour alone (black where there is none).
  void Row(int row, std::span<Colour> out, std::span<double> inked = {});

 private:
  struct Overlap {
    int box;
    std::int64_t length;  // in units where a pixel is `columns` long and a box `width` long
  };

  const vga::Framebuffer& framebuffer_;
  const vga::ScreenPalette& palette_;
  int columns_;
  int rows_;
  std::vector<std::size_t> firstOverlap_;  // per pixel column: its first entry in overlaps_
  std::vector<Overlap> overlaps_;
  std::vector<std::int64_t> sums_;     // red, green, blue per box of one pixel row
  std::vector<std::int64_t> inkSums_;  // the inked length per box of one pixel row
};

}  // namespace terminal

namespace terminal {

// The framebuffer at `width` x `height`: each pixel repeated where that is a whole factor up,
// else each new pixel the palette colour nearest to the area it covers.
vga::Framebuffer Resized(const vga::Framebuffer& framebuffer, const vga::ScreenPalette& palette,
                         int width, int height);

}  // namespace terminal
