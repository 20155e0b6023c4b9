#include "tools/commands/sheet.h"

#include <algorithm>
#include <cstdio>
#include <memory>
#include <string_view>
#include <utility>
#include <vector>

#include "font/glyph_font.h"
#include "tools/cli/command_line.h"
#include "tools/commands/picture_output.h"
#include "tools/commands/plain_face.h"
#include "tools/picture/canvas.h"

namespace commands {
namespace {

// Sixteen cells a row, as xfd lays out a font; the font's characters follow one another in code
// order, so where the font skips codes a row is not one high hex digit.
constexpr int Columns = 16;
// Free pixels between a cell's border and what it holds, and between a glyph and its code.
constexpr int Padding = 3;
constexpr int CodeGap = 4;
// The mode's standard colours: white glyphs, light grey codes, dark grey grid.
constexpr std::uint8_t GlyphColour = 15;
constexpr std::uint8_t CodeColour = 7;
constexpr std::int16_t GridColour = 8;

std::string HexCode(unsigned char character) {
  char digits[3];
  std::snprintf(digits, sizeof digits, "%02X", character);
  return digits;
}

std::string Header(std::size_t glyphs) {
  return "VARNOK52  " + std::to_string(GlyphRows) + " PX  ASCENT " + std::to_string(GlyphRows) +
         "  DESCENT 0  " + std::to_string(glyphs) + " GLYPHS";
}

std::int16_t Coordinate(int value) {
  return static_cast<std::int16_t>(value);
}

}  // namespace

cli::Command SheetCommand() {
  const auto arguments = std::make_shared<SheetArguments>();
  return {
      .name = "sheet",
      .summary = "Draw every glyph of the font in a grid with its code point.",
      .description =
          "Draws every glyph of the font in a grid, each over its code point in hex, "
          "as xfd shows a font: shown on a terminal, as text art into a pipe or file, as a "
          "PNG with -o.",
      .operand = "",
      .operandHelp = "",
      .minOperands = 0,
      .maxOperands = 0,
      .operandCompletion = {},
      .options =
          {
              FormatOption("sheet", [arguments](Format format) { arguments->format = format; }),
              cli::OutputOption(
                  [arguments](std::string output) { arguments->output = std::move(output); }),
              ColoursOption(
                  [arguments](terminal::ColourDepth colours) { arguments->colours = colours; }),
          },
      .footer = "",
      .run = [arguments](const std::vector<std::string>&) { Sheet(*arguments); },
  };
}

void Sheet(const SheetArguments& arguments) {
  const PictureOutput output(arguments.output, arguments.format, arguments.colours);
  const auto& characters = FontCharacters;
  const std::string header = Header(characters.size());

  // Every cell as wide as the widest glyph or code, and as high as a glyph over its code; the
  // labels in the plain face, which reads right where the display font's E looks like a K.
  int inner = 0;
  for (const unsigned char c : characters) {
    inner = std::max({inner, CharacterAdvance(c, 0), PlainTextWidth(HexCode(c))});
  }
  const int cellWidth = inner + 2 * Padding;
  const int cellHeight = Padding + GlyphRows + CodeGap + PlainRows + Padding;
  const int rows = (static_cast<int>(characters.size()) + Columns - 1) / Columns;
  const int gridTop = Padding + PlainRows + Padding;
  const int gridWidth = Columns * (cellWidth + 1) + 1;
  const int width = std::max(gridWidth, PlainTextWidth(header) + 2 * Padding);
  const int height = gridTop + rows * (cellHeight + 1) + 1;

  picture::Canvas canvas(width, height);
  DrawPlainText(canvas, header, Padding, Padding, GlyphColour);
  canvas.SetColour(GridColour);
  for (int row = 0; row <= rows; ++row) {
    const int y = gridTop + row * (cellHeight + 1);
    canvas.FillRectangle(0, y, gridWidth - 1, y);
  }
  for (int column = 0; column <= Columns; ++column) {
    const int x = column * (cellWidth + 1);
    canvas.FillRectangle(x, gridTop, x, height - 1);
  }
  for (std::size_t i = 0; i < characters.size(); ++i) {
    const int left = static_cast<int>(i % Columns) * (cellWidth + 1) + 1;
    const int top = gridTop + static_cast<int>(i / Columns) * (cellHeight + 1) + 1;
    const std::string glyph(1, static_cast<char>(characters[i]));
    const std::string code = HexCode(characters[i]);
    const int glyphWidth = CharacterAdvance(characters[i], 0);
    WalkGlyphText(glyph, Coordinate(left + (cellWidth - glyphWidth) / 2), Coordinate(top + Padding),
                  GlyphColour, 0, canvas);
    DrawPlainText(canvas, code, left + (cellWidth - PlainTextWidth(code)) / 2,
                  top + Padding + GlyphRows + CodeGap, CodeColour);
  }
  picture::TextPicture picture;
  picture.canvas = std::move(canvas).TakePixels();
  picture.palette = vga::StandardScreenPalette();
  picture.terminalColours = true;
  output.Write(picture, std::nullopt);
}

}  // namespace commands
