// One glyph's pixels as the renderer draws it: what every font file made straight from the glyphs
// (BDF, FIGlet, toilet) is written from.
#pragma once

#include <vector>

namespace font_files {

struct GlyphPixels {
  // The box around its pixels: first column from the pen, width, and each of the 15 rows' pixels
  // left to right. No rows at all for a character that draws nothing.
  int left = 0;
  int width = 0;
  std::vector<std::vector<bool>> rows;

  // Whether the pixel at column x from the pen, row y from the top, is lit.
  bool Lit(int x, int y) const;
};

// The pixels DrawGlyphText sets for `character` drawn alone at pen 0, row 0.
GlyphPixels DrawnGlyphPixels(char character);

}  // namespace font_files
