// The demo screen: the font's name, credits, alphabet and digits on a grey ramp.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

#include "display/display.h"
#include "font/glyph_font.h"

struct SampleLine {
  std::string_view text;
  std::int16_t x;
  std::int16_t y;
  ColourCode colour;
};

// Drawn in this order, all at spacing 1: the second prompt paints over the first, which shows as
// its shadow.
inline constexpr std::array<SampleLine, 7> SampleLines = {{
    {"VARNOK52", 0, 0, 1001},
    {"by Talvenor - Quibbet", 0, 40, 15},
    {"updated oct. 1996", 0, 60, 15},
    {"abcdefghijklmnopqrstuvwxyz", 0, 100, 2001},
    {"0123456789!?.,:;+-=*()$&%", 0, 120, 2001},
    {"Press a key...", 1, 161, 1001},
    {"Press a key...", 0, 160, 2001},
}};
inline constexpr std::int16_t SampleSpacing = 1;

// Loads the grey ramp: the DAC registers behind colour indices 15 down to 1.
void LoadGreyRamp();

// Draws the seven sample lines.
void DrawSampleLines();

// The whole run: display, ramp, lines, one key, text mode, exit status 0.
[[noreturn]] void RunDemo();
