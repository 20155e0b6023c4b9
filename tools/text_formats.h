// A text picture as text art and as SVG, the forms besides the PNG that `render` writes.
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "tools/text_picture.h"

namespace tools {

// Each format is written piece by piece (a line or a row of the picture at a time), so that the
// whole output is never held.
using TextSink = std::function<void(std::string_view)>;

// Text art: one character per pixel column and pair of pixel rows of the scaled picture: "▀"
// where only the upper pixel is ink (a colour index other than 0), "▄" only the lower, "█" both, a
// space neither (terminal::HalfBlock). Lines end in '\n', without trailing spaces.
void WriteTextArt(const TextPicture& picture, const TextSink& write);

// The same cells in 24-bit colour codes: the ink's colour in front, and behind it the other
// pixel's colour, or none where that is the transparent background (or below the picture). Two
// inks of different colours share a "▀". Each line ends with a reset.
void WriteAnsiArt(const TextPicture& picture, const TextSink& write);

// SVG of the picture's size times its scale: one rectangle per horizontal run of one colour,
// crisp edges, the palette's sRGB colours; the transparent background has none.
void WriteSvg(const TextPicture& picture, const TextSink& write);

// The text art and the SVG whole, in one string.
std::string TextArt(const TextPicture& picture);
std::string Svg(const TextPicture& picture);

}  // namespace tools
