// The demo's ramps as the colour font's palettes: each glyph row's colour for the top-down ramp
// (code 1001) and the bottom-up one (2001), as `varnok52 render --colour CODE` shows them over the
// grey ramp.
#pragma once

#include <string>

namespace font_files {

// One palette a line: the colour code, then the 15 rows' colours as RRGGBB, the top row first;
// comment lines start with '#'. The font build reads it (make_font_files.py).
std::string RampPalettes();

}  // namespace font_files
