/*
 * Turns each ramp into a line of text by looking up the colour index of every glyph row in the
 * grey screen palette.
 */
#include "tools/font_files/ramp_palettes.h"

#include <cstdio>

#include "font/glyph_font.h"
#include "tools/picture/text_picture.h"

namespace font_files {

std::string RampPalettes() {
  const vga::ScreenPalette shown = picture::GreyScreenPalette();
  std::string text =
      "# Colour code, then each glyph row's colour over the grey ramp, top row first.\n";
  for (const ColourCode code : {ColourCode{1001}, ColourCode{2001}}) {
    text += std::to_string(code);
    for (int row = 0; row < GlyphRows; ++row) {
      const vga::Rgb8 colour = shown[static_cast<std::size_t>(RowColour(*RowColoursOf(code), row))];
      // Exactly a space, six hex digits and the terminating zero, so one colour fits without being
      // cut.
      char hex[8];
      std::snprintf(hex, sizeof hex, " %02x%02x%02x", colour.red, colour.green, colour.blue);
      text += hex;
    }
    text += "\n";
  }
  return text;
}

}  // namespace font_files
