// What a terminal can show, as the probe and the environment tell it; the encoders never ask.
#pragma once

namespace terminal {

// The encoder that draws a picture.
enum class Graphics { Kitty, Sixel, Symbols };

// What draws the picture where there are no pixel graphics.
enum class SymbolSet {
  Halves,    // upper and lower half blocks only, as on the Linux console
  Blocks,    // half and quadrant blocks, which every terminal font has
  Sextants,  // sextants too, for terminals known to have them
  Ascii,     // plain characters without colour, and no escape sequence at all
};

enum class ColourDepth {
  Direct,      // 24-bit colour
  Indexed256,  // the xterm 256-colour palette
};

struct Capabilities {
  Graphics graphics = Graphics::Symbols;
  SymbolSet symbols = SymbolSet::Blocks;
  ColourDepth depth = ColourDepth::Indexed256;
  // One character cell in pixels, 0 where neither the window nor the terminal tells.
  int cellWidth = 0;
  int cellHeight = 0;
};

}  // namespace terminal
