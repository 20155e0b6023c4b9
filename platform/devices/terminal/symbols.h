// The picture drawn with symbols, for terminals without pixel graphics: per cell the symbol and
// the two colours that best match the pixels under it, or plain ASCII shades.
#pragma once

#include <string>

#include "platform/devices/terminal/capabilities.h"
#include "platform/vga/vga.h"

namespace terminal {

struct SubCells {
  int columns = 1;
  int rows = 1;
};

// How finely one cell of `set` is divided: a picture needs no more cells than one pixel per
// sub-cell takes.
SubCells SubCellsOf(SymbolSet set);

// The framebuffer over `columns` x `rows` cells, each cell's colours from exactly the pixels
// under it (averaged over each sub-cell). Every row ends with "\r\n" (after the attributes are
// reset, in colour), so the cursor ends at the start of the line below the picture.
// With `transparentBackground`, colour index 0 is left to the terminal's own background: a
// sub-cell is ink when any pixel under it has another index, in those pixels' average colour. A
// cell with an empty sub-cell shows the empty ones in the default background and the others in
// one foreground, their mean; a cell with no ink is a blank in the default background. With
// `defaultInk`, ink in colour 15's colour is the terminal's own foreground (SGR 39).
std::string SymbolPicture(const vga::Framebuffer& framebuffer, const vga::ScreenPalette& palette,
                          int columns, int rows, SymbolSet set, ColourDepth depth,
                          bool transparentBackground, bool defaultInk);

}  // namespace terminal
