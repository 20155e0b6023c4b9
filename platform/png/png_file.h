// The screen as a PNG, each pixel drawn `scale` by `scale`, holding only the colours the picture
// uses, at the fewest bits per pixel (1, 2 or 4) that hold them: a palette of those colours in
// the order of their colour indices, or, when every one of them is a grey that d-bit greyscale
// holds exactly (a multiple of 255 / (2^d - 1)) for a d no deeper than that palette, greyscale
// at that depth with no palette at all (a white-on-black banner: 1-bit greyscale, as small as
// netpbm's). With `transparentBackground`, a tRNS chunk makes colour 0 alone fully transparent:
// in greyscale it names colour 0's grey, so when another colour in use shares that grey the
// picture stays a palette one. Without, the file has no transparency at all.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/result.h"
#include "platform/vga/vga.h"

namespace png {

platform::Result<std::vector<std::uint8_t>> EncodePng(const vga::Framebuffer& framebuffer,
                                                      const vga::ScreenPalette& palette,
                                                      bool transparentBackground = false,
                                                      int scale = 1);

// A palette or greyscale PNG as stored: for greyscale, each pixel's grey sample is its index and
// the palette the 2^depth grey levels, in order.
struct IndexedImage {
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> indices;  // one palette index per pixel, top row first
  std::vector<vga::Rgb8> palette;
  std::vector<std::uint8_t> alpha;  // of each palette entry; 255 all through without tRNS
};

// Reads a palette or greyscale PNG of at most 8 bits per pixel back as indices, palette and
// transparency, as stored in the file.
platform::Result<IndexedImage> ReadPng(const std::string& path);

}  // namespace png
