#include "platform/devices/terminal/sixel.h"

#include <algorithm>
#include <array>
#include <vector>

#include "platform/devices/terminal/sequences.h"

namespace terminal {
namespace {

// Appends `count` copies of the sixel `bits`, as a repeat when that is shorter.
void AppendRun(std::string& out, int count, int bits) {
  const char sixel = static_cast<char>('?' + bits);
  if (count > 3) {
    out += '!';
    out += std::to_string(count);
    out += sixel;
  } else {
    out.append(static_cast<std::size_t>(count), sixel);
  }
}

// One colour's sixels across a band; trailing empty columns are left out.
void AppendColourLine(std::string& out, const std::vector<std::uint8_t>& bits) {
  std::size_t end = bits.size();
  while (end > 0 && bits[end - 1] == 0) --end;
  for (std::size_t x = 0; x < end;) {
    std::size_t next = x + 1;
    while (next < end && bits[next] == bits[x]) ++next;
    AppendRun(out, static_cast<int>(next - x), bits[x]);
    x = next;
  }
}

}  // namespace

int SixelPercent(std::uint8_t level) {
  return (level * 100 + 127) / 255;
}

std::string SixelImage(const vga::Framebuffer& framebuffer, const vga::ScreenPalette& palette,
                       bool transparentBackground) {
  const int width = framebuffer.width;
  const int height = framebuffer.height;
  // Transparent background (P2=1): pixels never painted show the terminal's. An opaque band is
  // first filled with its commonest colour, then only the other colours' pixels are drawn over
  // it, which keeps the image small; with a transparent background nothing is filled and colour
  // index 0 never painted.
  std::string out = std::string(sequences::DeviceControlString) + "0;1;0q\"1;1;" +
                    std::to_string(width) + ";" + std::to_string(height);
  for (std::size_t c = 0; c < palette.size(); ++c) {
    out += "#" + std::to_string(c) + ";2;" + std::to_string(SixelPercent(palette[c].red)) + ";" +
           std::to_string(SixelPercent(palette[c].green)) + ";" +
           std::to_string(SixelPercent(palette[c].blue));
  }

  std::array<std::vector<std::uint8_t>, 16> bits;
  for (auto& line : bits) line.resize(static_cast<std::size_t>(width));

  for (int top = 0; top < height; top += SixelBandHeight) {
    const int rows = std::min(SixelBandHeight, height - top);
    for (auto& line : bits) std::fill(line.begin(), line.end(), 0);
    std::array<int, 16> count{};
    for (int row = 0; row < rows; ++row) {
      for (int x = 0; x < width; ++x) {
        const std::uint8_t index = vga::PixelAt(framebuffer, x, top + row);
        bits[index][static_cast<std::size_t>(x)] |= static_cast<std::uint8_t>(1 << row);
        ++count[index];
      }
    }
    // Bands are separated by graphics newlines; none after the last, which could scroll.
    if (top > 0) out += '-';
    int fill = -1;
    if (transparentBackground) {
      count[0] = 0;
    } else {
      fill = static_cast<int>(std::max_element(count.begin(), count.end()) - count.begin());
      out += "#" + std::to_string(fill);
      AppendRun(out, width, (1 << rows) - 1);
    }
    bool atStart = fill < 0;  // of the band: no carriage return needed
    for (int c = 0; c < 16; ++c) {
      if (c == fill || count[static_cast<std::size_t>(c)] == 0) continue;
      if (!atStart) out += '$';
      atStart = false;
      out += "#" + std::to_string(c);
      AppendColourLine(out, bits[static_cast<std::size_t>(c)]);
    }
  }
  out += sequences::StringTerminator;
  return out;
}

}  // namespace terminal
