// The emulated VGA adapter: framebuffer, attribute palette and DAC, plus the mode it is in.
#pragma once

#include <array>
#include <cstdint>

#include "platform/vga/attribute_palette.h"
#include "platform/vga/dac.h"
#include "platform/vga/framebuffer.h"

namespace vga {

struct Rgb8 {
  std::uint8_t red = 0;
  std::uint8_t green = 0;
  std::uint8_t blue = 0;
  friend bool operator==(const Rgb8&, const Rgb8&) = default;
};

// The colours the screen shows for indices 0..15, 8 bits per channel.
using ScreenPalette = std::array<Rgb8, 16>;

struct Adapter {
  Framebuffer framebuffer;
  AttributePalette attributes = StandardAttributePalette;
  Dac dac;
};

// The one adapter of this machine: a plain global, so using it needs no first-use check.
extern Adapter TheAdapter;

// What a 640x480x16 mode set does: a blank screen of the given size, the standard attribute
// palette, and the 64 standard colours in DAC registers 0..63.
void SetGraphicsMode(Adapter& adapter, int width, int height);

// A DAC register's colour as the screen shows it, 8 bits per channel.
constexpr Rgb8 ShownColour(const DacRegister& shown) {
  return {DacLevelTo8Bit(shown.red), DacLevelTo8Bit(shown.green), DacLevelTo8Bit(shown.blue)};
}

// Colour index c as shown: DAC register attributes[c], widened to 8 bits per channel.
ScreenPalette CurrentScreenPalette(const Adapter& adapter);

// What a fresh 16-colour mode shows: the standard attribute palette over the standard colours.
constexpr ScreenPalette StandardScreenPalette() {
  ScreenPalette palette;
  for (std::size_t c = 0; c < palette.size(); ++c) {
    palette[c] = ShownColour(StandardEgaColour(StandardAttributePalette[c]));
  }
  return palette;
}

}  // namespace vga
