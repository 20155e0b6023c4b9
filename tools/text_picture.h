// Text drawn with the font on a canvas of its own: what `varnok52 render` writes and shows, and
// what the web page's font playground draws. Nothing here needs a terminal, a file or libpng.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "font/glyph_font.h"
#include "platform/result.h"
#include "platform/vga/vga.h"

namespace tools {

// The largest canvas text is drawn on, in either direction, and the most pixels a scaled picture
// may hold (as many as the largest canvas).
inline constexpr int MaxCanvasSide = 8192;
inline constexpr long long MaxPicturePixels = static_cast<long long>(MaxCanvasSide) * MaxCanvasSide;
inline constexpr int MaxScale = 16;

struct Point16 {
  std::int16_t x = 0;
  std::int16_t y = 0;
};

struct CanvasSize {
  int width = 0;
  int height = 0;
};

enum class Palette {
  Grey,  // the demo's grey ramp
  Vga,   // the mode's standard colours
};

struct TextOptions {
  ColourCode colour = 15;
  std::int16_t spacing = DefaultSpacing;
  // Rows between one line's last glyph row and the next's first.
  std::int16_t lineGap = DefaultLineGap;
  Point16 at;                      // pen of the first line's first glyph
  std::optional<CanvasSize> size;  // none: just holding the text
  Palette palette = Palette::Grey;
  // Replace colour 15 and colour 0; in the grey ramp each grey lies as far from the background
  // towards the ink as it lies from black towards white.
  std::optional<vga::Rgb8> ink;
  std::optional<vga::Rgb8> background;
  bool transparentBackground = false;  // colour index 0 lets what lies behind show
  int scale = 1;                       // 1..MaxScale: each pixel becomes scale x scale
};

struct TextPicture {
  vga::Framebuffer canvas;  // colour indices as drawn, one per canvas pixel (not scaled)
  int scale = 1;
  vga::ScreenPalette palette;  // the colours shown for indices 0..15, ink applied
  bool transparentBackground = false;
};

// Draws `text` on a canvas of its own (tools::Canvas), never the demo's screen: each '\n' starts a
// new line at the first line's pen x, 15 + lineGap rows lower (16-bit, as the pen moves), and each
// line is the span walk DrawGlyphText takes.
// An error of one line when the fitted canvas or the scaled picture would be too large or the
// scale is out of range.
platform::Result<TextPicture> DrawTextPicture(std::string_view text, const TextOptions& options);

// The canvas from 0,0 that DrawTextPicture fits to the text, worked out in plain int arithmetic
// rather than the pen's 16 bits, so that it is the real need also where that is too large to draw:
// every line's ink and box (15 rows from its top, to its final pen), at least 1x15.
CanvasSize TextExtent(std::string_view text, const TextOptions& options);

// The picture with every canvas pixel repeated scale x scale times.
vga::Framebuffer ScaledPixels(const TextPicture& picture);

// The colours shown once the demo's grey ramp is loaded over the standard ones (Palette::Grey).
vga::ScreenPalette GreyScreenPalette();

// The top row of the line after one whose top is `top`: 15 + lineGap rows lower, 16-bit.
std::int16_t NextLineTop(std::int16_t top, std::int16_t lineGap);

// The characters of `text` the font draws nothing for (spaces and line breaks move the pen and
// are not among them), each once in order of first appearance: a UTF-8 sequence as one
// character, any other byte on its own.
std::vector<std::string> CharactersWithoutGlyph(std::string_view text);

}  // namespace tools
