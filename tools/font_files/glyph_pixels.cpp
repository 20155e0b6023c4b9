/*
 * Draws one character on a scratch canvas, finds the columns its ink covers, and copies them out
 * as a box of full glyph height that is then read in pen coordinates.
 */
#include "tools/font_files/glyph_pixels.h"

#include <algorithm>
#include <string_view>

#include "font/glyph_font.h"
#include "tools/picture/canvas.h"

namespace font_files {

bool GlyphPixels::Lit(int x, int y) const {
  // Callers may ask outside the box, as for the blank rows of a line gap.
  if (y < 0 || y >= static_cast<int>(rows.size()) || x < left || x >= left + width) return false;
  return rows[static_cast<std::size_t>(y)][static_cast<std::size_t>(x - left)];
}

GlyphPixels DrawnGlyphPixels(char character) {
  // Wide enough for any glyph: its pixels never reach past its advance.
  constexpr int CellWidth = 32;
  picture::Canvas canvas(CellWidth, GlyphRows);
  WalkGlyphText(std::string_view(&character, 1), 0, 0, 15, 0, canvas);
  const vga::Framebuffer& cell = canvas.Pixels();
  // No column has these starting values, so a blank character keeps last at -1. Ink in columns 2
  // to 9 gives left 2, width 8.
  int first = CellWidth;
  int last = -1;
  for (int y = 0; y < GlyphRows; ++y) {
    for (int x = 0; x < CellWidth; ++x) {
      if (vga::PixelAt(cell, x, y) == 0) continue;
      first = std::min(first, x);
      last = std::max(last, x);
    }
  }
  GlyphPixels glyph;
  if (last >= 0) {
    glyph.left = first;
    glyph.width = last - first + 1;
    for (int y = 0; y < GlyphRows; ++y) {
      std::vector<bool> row;
      for (int x = first; x <= last; ++x) row.push_back(vga::PixelAt(cell, x, y) != 0);
      glyph.rows.push_back(std::move(row));
    }
  }
  return glyph;
}

}  // namespace font_files
