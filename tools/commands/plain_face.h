// A small plain face of the program's own for labels the display font would make hard to read
// (its E looks like a K): the hex digits and the capitals the sheet's header needs, 5 x 7 pixels.
#pragma once

#include <cstdint>
#include <string_view>

#include "tools/picture/canvas.h"

namespace commands {

inline constexpr int PlainRows = 7;

// The pixels `text` covers in the plain face: 6 columns a character (a space too), less the free
// column after the last one. Characters the face has no glyph for take a blank's room.
int PlainTextWidth(std::string_view text);

// Draws `text` in the plain face on `canvas` with its top-left pixel at x, y, in `colour`.
void DrawPlainText(picture::Canvas& canvas, std::string_view text, int x, int y,
                   std::uint8_t colour);

}  // namespace commands
