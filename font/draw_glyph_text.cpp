#include "font/glyph_font.h"

#include "font/glyph_shape.h"
#include "platform/bgi.h"

namespace {

// The graphics library as the span walk's sink: the demo's screen, through its two operations.
struct GraphicsLibrary {
  static void SetColour(std::int16_t value) { SetColor(value); }
  static void Run(std::int16_t x1, std::int16_t x2, std::int16_t y) { Line(x1, y, x2, y); }
};

}  // namespace

// Flattened so that the two operations, a few instructions each, cost no call per run.
[[gnu::flatten]] void DrawGlyphText(std::string_view text, std::int16_t x, std::int16_t y,
                                    ColourCode colourCode, std::int16_t spacing) {
  GraphicsLibrary library;
  WalkGlyphText(text, x, y, colourCode, spacing, library);
}
