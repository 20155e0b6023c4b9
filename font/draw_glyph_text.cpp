#include "font/glyph_font.h"

#include <algorithm>
#include <limits>

#include "font/glyph_shape.h"
#include "platform/bgi.h"

namespace {

// 16-bit wrap-around addition, as the original's integer arithmetic behaves.
std::int16_t Add16(int a, int b) {
  return static_cast<std::int16_t>(a + b);
}

// Draws the run whose first and last offset letters stand at glyph[k] and glyph[k + 1]. A run
// that reaches past the 16-bit range lies off every screen and draws nothing: wrapped, its ends
// would cross and Line would fill the row between them.
void DrawRun(std::string_view glyph, std::size_t k, std::int16_t pen, std::int16_t row) {
  const int first = pen + (glyph[k] - 'a');
  const int last = pen + (glyph[k + 1] - 'a');
  using Limits = std::numeric_limits<std::int16_t>;
  if (std::min(first, last) < Limits::min() || std::max(first, last) > Limits::max()) return;
  Line(static_cast<std::int16_t>(first), row, static_cast<std::int16_t>(last), row);
}

}  // namespace

void DrawGlyphText(std::string_view text, std::int16_t x, std::int16_t y, ColourCode colourCode,
                   std::int16_t spacing) {
  std::int16_t pen = x;
  for (const char character : text) {
    const auto byte = static_cast<unsigned char>(character);
    // Spaces and characters without a glyph draw nothing; only the pen's step tells them apart.
    if (const auto glyphIndex = GlyphIndex(byte)) {
      const std::string_view glyph = GlyphTable[*glyphIndex];
      std::size_t k = 0;
      for (int r = 0; r < GlyphRows; ++r) {
        const std::int16_t row = Add16(y, r);
        if (const auto colour = RowColour(colourCode, r)) SetColor(*colour);
        DrawRun(glyph, k, pen, row);
        k += 2;
        // Only the character after the first pair tells whether a second run follows.
        if (glyph[k] != ',') {
          DrawRun(glyph, k, pen, row);
          k += 2;
        }
        k += 1;
      }
    }
    pen = Add16(pen, CharacterAdvance(byte, spacing));
  }
}
