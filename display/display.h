// Display setup: graphics mode through the built-in driver, and the VGA colour registers.
#pragma once

#include <array>
#include <cstdint>

#include "platform/vga/attribute_palette.h"

// DAC register the VGA shows for each colour index once the 16-colour mode is set up: the
// attribute palette the mode set loads.
inline constexpr std::array<std::uint8_t, 16> DefaultPaletteValues = vga::StandardAttributePalette;

// Working copy of DefaultPaletteValues: all zeros until InitDisplay has run.
extern std::array<std::uint8_t, 16> PaletteMap;

// Grey level of ramp step i (0..14), loaded into the register behind GreyRampColour(i): the
// demo's grey ramp, which the tools show too.
constexpr std::uint8_t GreyRamp(int step) {
  return static_cast<std::uint8_t>(63 - (7 * step) / 2);
}

// The colour index whose register ramp step i (0..14) is loaded into: 15 down to 1.
constexpr int GreyRampColour(int step) {
  return 15 - step;
}

// Registers the built-in driver and enters VGA 640x480x16. A damaged driver ends the program
// at once with status 0 and the screen untouched; a failed InitGraph goes unnoticed.
void InitDisplay();

// Writes DAC register `index` through the VGA ports; red, green and blue are 6-bit levels.
// Works whether or not graphics mode is active.
void SetDacRegister(std::uint8_t index, std::uint8_t red, std::uint8_t green, std::uint8_t blue);
