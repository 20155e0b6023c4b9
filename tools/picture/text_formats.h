// A text picture as text art and as SVG, the forms besides the PNG that `render` writes.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/devices/terminal/capabilities.h"
#include "tools/picture/text_picture.h"

namespace picture {

// Each format is written piece by piece (a line or a row of the picture at a time), so that the
// whole output is never held.
using TextSink = std::function<void(std::string_view)>;

// Text art made from a canvas's rows, handed over one at a time, top first: one character per
// pixel column and pair of pixel rows of the picture at `scale`. Rows may differ in width; a pixel
// past a row's end is no part of the picture.
//  - txt: "▀" where only the upper pixel is ink (a colour index other than 0), "▄" only the lower,
//    "█" both, a space neither (terminal::HalfBlock). Lines end in '\n', without trailing spaces.
//  - ansi (`colour`, its depth): the same cells in colour codes, the ink's colour in front, and
//    behind it the other pixel's colour, or none where that is the transparent background or no
//    part of the picture. Two inks of different colours share a "▀". Each line ends with a reset.
class ArtWriter {
 public:
  ArtWriter(std::optional<terminal::ColourDepth> colour, const vga::ScreenPalette& palette,
            bool transparentBackground, int scale, TextSink write);

  void Row(std::span<const std::uint8_t> pixels);
  // Hands on the lines made so far (they go in large pieces otherwise).
  void Hand();
  // After the last row.
  void End();

 private:
  void Line(std::span<const std::uint8_t> upper,
            std::optional<std::span<const std::uint8_t>> lower);
  void Flush();

  std::optional<terminal::ColourDepth> colour_;
  // The colour each index shows, or none where the terminal's own background is to show.
  std::array<std::optional<int>, 16> shown_{};
  bool transparentBackground_;
  int scale_;
  TextSink write_;
  std::vector<std::uint8_t> scaled_;
  std::vector<std::uint8_t> upper_;  // a scaled row waiting for the one below it
  bool hasUpper_ = false;
  std::string out_;  // lines made and not yet handed on
};

// A whole picture as text art or as coloured text art of `depth` (ArtWriter).
void WriteTextArt(const TextPicture& picture, const TextSink& write);
void WriteAnsiArt(const TextPicture& picture, terminal::ColourDepth depth, const TextSink& write);

// SVG of the picture's size times its scale: one rectangle per horizontal run of one colour,
// crisp edges, the palette's sRGB colours; the transparent background has none.
void WriteSvg(const TextPicture& picture, const TextSink& write);

// The text art and the SVG whole, in one string.
std::string TextArt(const TextPicture& picture);
std::string Svg(const TextPicture& picture);

}  // namespace picture
