// The screen drawn with Unicode block and sextant characters in colour, for terminals without
// pixel graphics.
#pragma once

#include <string>

#include "platform/devices/terminal/capabilities.h"
#include "platform/vga/vga.h"

namespace terminal {

// The framebuffer stretched over `columns` x `rows` cells. Every row ends with the attributes
// reset and "\r\n", so the cursor ends at the start of the line below the picture.
std::string SymbolPicture(const vga::Framebuffer& framebuffer, const vga::ScreenPalette& palette,
                          int columns, int rows, ColourDepth depth);

}  // namespace terminal
