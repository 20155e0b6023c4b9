#include "fuzz/reference_fill.h"

#include <algorithm>
#include <climits>
#include <string>

#include "font/glyph_font.h"

namespace reference {
namespace {

std::int16_t Wrap16(int value) {
  return static_cast<std::int16_t>(value);
}

bool Outside16(int value) {
  return value < INT16_MIN || value > INT16_MAX;
}

// A glyph string cut at its commas: 15 fields of letter pairs, then the advance letter.
std::vector<std::string_view> Fields(std::string_view glyph) {
  std::vector<std::string_view> fields;
  std::size_t start = 0;
  for (std::size_t comma; (comma = glyph.find(',', start)) != std::string_view::npos;) {
    fields.push_back(glyph.substr(start, comma - start));
    start = comma + 1;
  }
  fields.push_back(glyph.substr(start));
  return fields;
}

// Letters and digits by their code, the letters' two cases alike; nothing else has a glyph.
std::string_view GlyphOf(unsigned char c) {
  if (c >= 'A' && c <= 'Z') return GlyphTable[c - 'A'];
  if (c >= 'a' && c <= 'z') return GlyphTable[c - 'a'];
  if (c >= '0' && c <= '9') return GlyphTable[26 + c - '0'];
  return {};
}

// Calls row(r) at the start of every glyph row and run(first, last, y) for each run that stays in
// the 16-bit range; returns the pen after the text.
template <typename Row, typename Run>
std::int16_t ForEachRun(std::string_view text, std::int16_t x, std::int16_t y, std::int16_t spacing,
                        Row row, Run run) {
  std::int16_t pen = x;
  for (const char character : text) {
    const auto c = static_cast<unsigned char>(character);
    if (c == ' ') {
      pen = Wrap16(pen + 10);
      continue;
    }
    const std::string_view glyph = GlyphOf(c);
    if (glyph.empty()) continue;
    const std::vector<std::string_view> fields = Fields(glyph);
    for (int r = 0; r < 15; ++r) {
      row(r);
      const std::string_view runs = fields[static_cast<std::size_t>(r)];
      for (std::size_t i = 0; i + 1 < runs.size(); i += 2) {
        const int first = pen + runs[i] - 'a';
        const int last = pen + runs[i + 1] - 'a';
        if (!Outside16(first) && !Outside16(last)) run(first, last, y + r);
      }
    }
    pen = Wrap16(pen + fields[15][0] - 'a' + spacing);
  }
  return pen;
}

}  // namespace

std::int16_t DrawText(Screen& screen, std::string_view text, std::int16_t x, std::int16_t y,
                      std::int16_t code, std::int16_t spacing) {
  const auto row = [&](int r) {
    if (code >= 0 && code <= 255) screen.colour = static_cast<std::uint8_t>(code);
    if (code >= 1000 && code <= 1255) screen.colour = static_cast<std::uint8_t>(code - 1000 + r);
    if (code >= 2000 && code <= 2255) {
      screen.colour = static_cast<std::uint8_t>(code - 2000 + 14 - r);
    }
  };
  const auto run = [&](int first, int last, int rowY) {
    // Rows count in 16 bits like everything else; a row past the range is off the screen.
    const int wrappedY = Wrap16(rowY);
    if (wrappedY < 0 || wrappedY >= screen.height) return;
    for (int px = std::max(first, 0); px <= std::min(last, screen.width - 1); ++px) {
      screen.pixels[static_cast<std::size_t>(wrappedY * screen.width + px)] = screen.colour & 0x0F;
    }
  };
  return ForEachRun(text, x, y, spacing, row, run);
}

int RightEdge(std::string_view text, std::int16_t x, std::int16_t spacing) {
  int edge = 0;
  ForEachRun(
      text, x, 0, spacing, [](int) {},
      [&](int, int last, int) {
        if (last >= 0) edge = std::max(edge, last + 1);
      });
  return edge;
}

}  // namespace reference
