/*
 * Holds the one adapter and joins its parts: a mode set loads all three, and the screen's colours
 * are looked up through the attributes in the DAC.
 */
#include "platform/vga/vga.h"

namespace vga {

Adapter TheAdapter;

void SetGraphicsMode(Adapter& adapter, int width, int height) {
  ResetFramebuffer(adapter.framebuffer, width, height);
  adapter.attributes = StandardAttributePalette;
  // Registers 64 to 255 keep their colours.
  for (int index = 0; index < 64; ++index) {
    adapter.dac.registers[static_cast<std::size_t>(index)] = StandardEgaColour(index);
  }
}

ScreenPalette CurrentScreenPalette(const Adapter& adapter) {
  ScreenPalette palette;
  for (std::size_t c = 0; c < palette.size(); ++c) {
    palette[c] = ShownColour(adapter.dac.registers[adapter.attributes[c]]);
  }
  return palette;
}

}  // namespace vga
