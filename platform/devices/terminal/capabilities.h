// What a terminal can show, as the probe and the environment tell it; the encoders never ask.
#pragma once

namespace terminal {

enum class Graphics { Kitty, Sixel, Symbols };

enum class ColourDepth {
  Direct,      // 24-bit colour
  Indexed256,  // the xterm 256-colour palette
};

struct Capabilities {
  Graphics graphics = Graphics::Symbols;
  ColourDepth depth = ColourDepth::Indexed256;
  // One character cell in pixels, 0 where the terminal does not tell.
  int cellWidth = 0;
  int cellHeight = 0;
};

}  // namespace terminal
