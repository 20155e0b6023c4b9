#include "demo/demo.h"

#include <array>
#include <string_view>

#include "display/display.h"
#include "font/glyph_font.h"
#include "platform/bgi.h"
#include "platform/system.h"

namespace {

struct SampleLine {
  std::string_view text;
  std::int16_t x;
  std::int16_t y;
  ColourCode colour;
};

// Drawn in this order: the second prompt paints over the first, which shows as its shadow.
constexpr std::array<SampleLine, 7> SampleLines = {{
    {"VARNOK52", 0, 0, 1001},
    {"by Talvenor - Quibbet", 0, 40, 15},
    {"updated oct. 1996", 0, 60, 15},
    {"abcdefghijklmnopqrstuvwxyz", 0, 100, 2001},
    {"0123456789!?.,:;+-=*()$&%", 0, 120, 2001},
    {"Press a key...", 1, 161, 1001},
    {"Press a key...", 0, 160, 2001},
}};

constexpr std::int16_t SampleSpacing = 1;

}  // namespace

void LoadGreyRamp() {
  for (int step = 0; step <= 14; ++step) {
    const std::uint8_t level = GreyRamp(step);
    SetDacRegister(PaletteMap[static_cast<std::size_t>(15 - step)], level, level, level);
  }
}

void DrawSampleLines() {
  for (const SampleLine& line : SampleLines) {
    DrawGlyphText(line.text, line.x, line.y, line.colour, SampleSpacing);
  }
}

void RunDemo() {
  InitDisplay();
  LoadGreyRamp();
  DrawSampleLines();
  WaitForKeystroke();
  CloseGraph();
  ExitProgram(0);
}
