// The symbol sets a cell can be drawn with. A coloured set splits the cell into columns x rows
// equal sub-cells and has one symbol for every choice of inked sub-cells (bit row * columns +
// column of the mask), the inked part in the foreground colour and the rest in the background.
#pragma once

#include <string_view>

#include "platform/devices/terminal/area_average.h"

namespace terminal {

struct SymbolShapes {
  int columns = 1;
  int rows = 1;
  std::string_view (*symbol)(unsigned mask);  // UTF-8
};

// The upper and lower half blocks and the full block: all the Linux console's font has.
const SymbolShapes& HalfShapes();
// Half and quadrant blocks, U+2580-U+259F: in every common terminal font.
const SymbolShapes& BlockShapes();
// Sextants, U+1FB00-U+1FB3B (Unicode 13), and the halves and blocks they leave out.
const SymbolShapes& SextantShapes();

// Plain ASCII without colour: one character per cell, as dense as the cell is bright.
char AsciiShade(const Colour& colour);

}  // namespace terminal
