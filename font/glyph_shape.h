// Compile-time check of the glyph string grammar the renderer depends on: it decides a second
// run from a single character, so a malformed string would draw garbage rather than fail.
#pragma once

#include <string_view>

#include "font/glyph_font.h"

namespace glyph_shape {

constexpr bool IsOffsetLetter(char c) {
  return c >= 'a' && c <= 'z';
}

// 15 row fields of one or two ordered, left-to-right letter pairs, each followed by a comma,
// then exactly one advance letter.
constexpr bool WellFormed(std::string_view glyph) {
  std::size_t k = 0;
  for (int row = 0; row < GlyphRows; ++row) {
    int runs = 0;
    int previousLast = -1;
    while (k + 1 < glyph.size() && IsOffsetLetter(glyph[k]) && IsOffsetLetter(glyph[k + 1])) {
      const int first = glyph[k] - 'a';
      const int last = glyph[k + 1] - 'a';
      if (first > last || first <= previousLast) return false;
      previousLast = last;
      ++runs;
      k += 2;
    }
    if (runs < 1 || runs > 2 || k >= glyph.size() || glyph[k] != ',') return false;
    ++k;
  }
  return k + 1 == glyph.size() && IsOffsetLetter(glyph[k]);
}

constexpr bool AllWellFormed() {
  for (std::string_view glyph : GlyphTable) {
    if (!WellFormed(glyph)) return false;
  }
  return true;
}

}  // namespace glyph_shape

static_assert(glyph_shape::AllWellFormed(), "a GlyphTable entry breaks the glyph string grammar");
