// The font for figlet and toilet: a FIGfont drawn with '#' (15 rows, one character per pixel, and
// 5 blank ones) and a toilet font drawn with the half blocks of `render --format txt` (8 rows, and
// 2 blank ones): lines as far apart as the renderer sets them.
#pragma once

#include <string>
#include <string_view>

namespace font_files {

// Both fonts set text at full width, each character as wide as its advance at the renderer's
// default spacing, so `figlet -f varnok52 TEXT` draws what `varnok52 render TEXT` does. The
// characters the format requires that the font lacks are empty.
std::string FigletFont(std::string_view version);
std::string ToiletFont(std::string_view version);

}  // namespace font_files
