// The screen as a palette PNG, each pixel drawn `scale` by `scale`: the palette holds the colours
// the screen shows for the colour indices the picture uses, in the indices' order, at the fewest
// bits per pixel that hold them (a two-colour banner 1). With `transparentBackground`, a tRNS
// chunk makes colour index 0 fully transparent; without, the file has no transparency at all.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/result.h"
#include "platform/vga/vga.h"

namespace png {

platform::Result<std::vector<std::uint8_t>> EncodePalettePng(const vga::Framebuffer& framebuffer,
                                                             const vga::ScreenPalette& palette,
                                                             bool transparentBackground = false,
                                                             int scale = 1);

struct PalettePngImage {
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> indices;  // one palette index per pixel, top row first
  std::vector<vga::Rgb8> palette;
  std::vector<std::uint8_t> alpha;  // of each palette entry; 255 all through without tRNS
};

// Reads a palette PNG back as indices, palette and transparency, as stored in the file.
platform::Result<PalettePngImage> ReadPalettePng(const std::string& path);

}  // namespace png
