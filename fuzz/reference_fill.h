// What DrawGlyphText must draw, written from the glyph string format alone and shared by the fuzz
// targets: no code of the renderer or the graphics library is used here.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

namespace reference {

// A screen of colour indices and the current colour's low byte, as a fresh screen has it.
struct Screen {
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> pixels;
  std::uint8_t colour = 15;
};

// Draws `text` with its pen at x and its top row at y, clipped to the screen; returns the pen's
// final position. Every row sets the colour its code gives; a run is the pixels pen + first to
// pen + last, computed without wrapping, and one that leaves the 16-bit range draws nothing.
std::int16_t DrawText(Screen& screen, std::string_view text, std::int16_t x, std::int16_t y,
                      std::int16_t code, std::int16_t spacing);

// One past the rightmost pixel at x >= 0 that `text` draws from pen x, unclipped; 0 for none.
int RightEdge(std::string_view text, std::int16_t x, std::int16_t spacing);

}  // namespace reference
