#include "platform/devices/terminal/area_average.h"

#include <algorithm>

namespace terminal {
namespace {

// The parts of [from, to) that fall in each of the boxes [i * box, (i + 1) * box).
template <typename Each>
void Split(std::int64_t from, std::int64_t to, std::int64_t box, Each each) {
  for (std::int64_t i = from / box; i * box < to; ++i) {
    each(static_cast<int>(i), std::min(to, (i + 1) * box) - std::max(from, i * box));
  }
}

}  // namespace

AreaAverage::AreaAverage(const vga::Framebuffer& framebuffer, const vga::ScreenPalette& palette,
                         int columns, int rows)
    : framebuffer_(framebuffer),
      palette_(palette),
      columns_(columns),
      rows_(rows),
      sums_(static_cast<std::size_t>(columns) * 3),
      inkSums_(static_cast<std::size_t>(columns)) {
  // Pixel x spans [x * columns, (x + 1) * columns), box i spans [i * width, (i + 1) * width).
  firstOverlap_.reserve(static_cast<std::size_t>(framebuffer.width) + 1);
  for (int x = 0; x < framebuffer.width; ++x) {
    firstOverlap_.push_back(overlaps_.size());
    Split(std::int64_t{x} * columns, std::int64_t{x + 1} * columns, framebuffer.width,
          [&](int box, std::int64_t length) {
            overlaps_.push_back({box, length});
          });
  }
  firstOverlap_.push_back(overlaps_.size());
}

void AreaAverage::Row(int row, std::span<Colour> out, std::span<double> inked) {
  const bool zeroIsClear = !inked.empty();
  std::fill(out.begin(), out.end(), Colour{});
  std::fill(inked.begin(), inked.end(), 0.0);
  const std::int64_t height = framebuffer_.height;
  // Box row `row` spans [row * height, (row + 1) * height) in units where a pixel row is `rows`.
  const std::int64_t top = std::int64_t{row} * height;
  const std::int64_t bottom = top + height;
  for (std::int64_t y = top / rows_; y * rows_ < bottom && y < height; ++y) {
    const std::int64_t weight = std::min(bottom, (y + 1) * rows_) - std::max(top, y * rows_);
    std::fill(sums_.begin(), sums_.end(), 0);
    std::fill(inkSums_.begin(), inkSums_.end(), 0);
    for (int x = 0; x < framebuffer_.width; ++x) {
      const std::uint8_t index = vga::PixelAt(framebuffer_, x, static_cast<int>(y));
      if (zeroIsClear && index == 0) continue;
      const vga::Rgb8& colour = palette_[index];
      // Black adds nothing to the colours (but where index 0 is clear, its other blacks are ink).
      if ((colour.red | colour.green | colour.blue) == 0 && !zeroIsClear) continue;
      for (std::size_t o = firstOverlap_[static_cast<std::size_t>(x)];
           o < firstOverlap_[static_cast<std::size_t>(x) + 1]; ++o) {
        const auto box = static_cast<std::size_t>(overlaps_[o].box);
        std::int64_t* sum = &sums_[box * 3];
        sum[0] += overlaps_[o].length * colour.red;
        sum[1] += overlaps_[o].length * colour.green;
        sum[2] += overlaps_[o].length * colour.blue;
        inkSums_[box] += overlaps_[o].length;
      }
    }
    // A box is framebuffer.width x height units in all.
    const double scale = double(weight) / (double(framebuffer_.width) * double(height));
    for (int box = 0; box < columns_; ++box) {
      const std::int64_t* sum = &sums_[static_cast<std::size_t>(box) * 3];
      Colour& average = out[static_cast<std::size_t>(box)];
      average.red += double(sum[0]) * scale;
      average.green += double(sum[1]) * scale;
      average.blue += double(sum[2]) * scale;
      if (zeroIsClear) {
        inked[static_cast<std::size_t>(box)] +=
            double(inkSums_[static_cast<std::size_t>(box)]) * scale;
      }
    }
  }
  if (!zeroIsClear) return;
  for (std::size_t box = 0; box < out.size(); ++box) {
    if (inked[box] <= 0) continue;
    out[box] = {out[box].red / inked[box], out[box].green / inked[box], out[box].blue / inked[box]};
  }
}

}  // namespace terminal

namespace terminal {

vga::Framebuffer Resized(const vga::Framebuffer& framebuffer, const vga::ScreenPalette& palette,
                         int width, int height) {
  vga::Framebuffer resized;
  vga::ResetFramebuffer(resized, width, height);
  std::uint8_t* out = resized.pixels.data();
  if (width % framebuffer.width == 0 && height % framebuffer.height == 0) {
    const int across = width / framebuffer.width;
    const int down = height / framebuffer.height;
    // Each row widened once, then copied for the rows below it.
    for (int y = 0; y < framebuffer.height; ++y) {
      const std::uint8_t* const row = out;
      for (int x = 0; x < framebuffer.width; ++x) {
        out = std::fill_n(out, across, vga::PixelAt(framebuffer, x, y));
      }
      for (int copy = 1; copy < down; ++copy) out = std::copy(row, row + width, out);
    }
    return resized;
  }
  AreaAverage average(framebuffer, palette, width, height);
  std::vector<Colour> row(static_cast<std::size_t>(width));
  // Runs of one colour (the wide black areas) are looked up once.
  Colour last{-1, -1, -1};
  std::uint8_t lastIndex = 0;
  for (int y = 0; y < height; ++y) {
    average.Row(y, row);
    for (const Colour& colour : row) {
      if (colour.red != last.red || colour.green != last.green || colour.blue != last.blue) {
        last = colour;
        lastIndex = NearestIndex(palette, colour);
      }
      *out++ = lastIndex;
    }
  }
  return resized;
}

}  // namespace terminal
