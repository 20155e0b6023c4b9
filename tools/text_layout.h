// Text laid out in lines no wider than a width, measured as the font draws it: what `render`
// wraps before drawing. Nothing native, so the web page can wrap too.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace tools {

// The columns `line` covers on a canvas from 0 when its pen starts at `x`: up to its final pen
// position (each glyph's advance and `spacing`, 10 for a space) or its rightmost ink, whichever
// lies further right (at most the largest int).
int LineExtent(std::string_view line, std::int16_t x, std::int16_t spacing);

// `text` with a '\n' wherever a line would reach past `width` columns (LineExtent): at the last
// space that keeps it within, the spaces there dropped. A word that alone is wider than `width`
// breaks between its characters, at least one to a line. The text's own line ends stay.
std::string WrapText(std::string_view text, int width, std::int16_t x, std::int16_t spacing);

}  // namespace tools
