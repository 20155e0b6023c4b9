#include "platform/vga/vga.h"

namespace vga {

Adapter TheAdapter;

void SetGraphicsMode(Adapter& adapter, int width, int height) {
  ResetFramebuffer(adapter.framebuffer, width, height);
  adapter.attributes = StandardAttributePalette;
  for (int index = 0; index < 64; ++index) {
    adapter.dac.registers[static_cast<std::size_t>(index)] = StandardEgaColour(index);
  }
}

ScreenPalette CurrentScreenPalette(const Adapter& adapter) {
  ScreenPalette palette;
  for (std::size_t c = 0; c < palette.size(); ++c) {
    const DacRegister& shown = adapter.dac.registers[adapter.attributes[c]];
    palette[c] =
        Rgb8{DacLevelTo8Bit(shown.red), DacLevelTo8Bit(shown.green), DacLevelTo8Bit(shown.blue)};
  }
  return palette;
}

}  // namespace vga
