#include "font/glyph_font.h"

#include "font/glyph_shape.h"
#include "platform/bgi/bgi.h"

namespace {

// The graphics library as the span walk's sink: the demo's screen, through SetColor and Line,
// the guard met once and the runs of a glyph inside the screen drawn unclipped.
struct GraphicsLibrary {
  bgi::Lines lines;
  void SetColour(std::int16_t value) { lines.SetColor(value); }
  void Run(std::int16_t x1, std::int16_t x2, std::int16_t y) { lines.Line(x1, x2, y); }
  void RunInside(int x1, int x2, int y) { lines.LineInside(x1, x2, y); }
  int Width() { return lines.Width(); }
  int Height() { return lines.Height(); }
};

}  // namespace

// Flattened so that the two operations, a few instructions each, cost no call per run.
[[gnu::flatten]] void DrawGlyphText(std::string_view text, std::int16_t x, std::int16_t y,
                                    ColourCode colourCode, std::int16_t spacing) {
  GraphicsLibrary library;
  WalkGlyphText(text, x, y, colourCode, spacing, library);
}
