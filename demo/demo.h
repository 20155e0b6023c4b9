// The demo screen: the font's name, credits, alphabet and digits on a grey ramp.
#pragma once

#include <cstdint>

// Grey level of ramp step i (0..14), loaded into the register behind colour index 15 - i.
constexpr std::uint8_t GreyRamp(int step) {
  return static_cast<std::uint8_t>(63 - (7 * step) / 2);
}

// Loads the grey ramp: the DAC registers behind colour indices 15 down to 1.
void LoadGreyRamp();

// Draws the seven sample lines.
void DrawSampleLines();

// The whole run: display, ramp, lines, one key, text mode, exit status 0.
[[noreturn]] void RunDemo();
