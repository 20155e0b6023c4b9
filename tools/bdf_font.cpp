#include "tools/bdf_font.h"

#include <algorithm>
#include <cstdio>
#include <vector>

#include "font/glyph_font.h"
#include "platform/vga/vga.h"
#include "tools/canvas.h"

namespace tools {
namespace {

// Pixel size and resolution of the one strike: 15 pixels at 72 dpi is 15 points.
constexpr int PixelSize = GlyphRows;
constexpr int Resolution = 72;

struct BdfGlyph {
  int codePoint = 0;
  std::string name;
  int advance = 0;
  // The box around its pixels: first column, width, and each row's pixels left to right.
  int left = 0;
  int width = 0;
  std::vector<std::vector<bool>> rows;
};

std::string GlyphName(int codePoint) {
  static constexpr const char* DigitNames[] = {"zero", "one", "two",   "three", "four",
                                               "five", "six", "seven", "eight", "nine"};
  if (codePoint == ' ') return "space";
  if (codePoint >= '0' && codePoint <= '9') return DigitNames[codePoint - '0'];
  return std::string(1, static_cast<char>(codePoint));
}

// The glyph of `character` as DrawGlyphText draws it alone at pen 0, spacing 0.
BdfGlyph DrawnGlyph(char character) {
  const auto byte = static_cast<unsigned char>(character);
  BdfGlyph glyph;
  glyph.codePoint = byte;
  glyph.name = GlyphName(byte);
  glyph.advance = CharacterAdvance(byte, 0);

  // Wide enough for any glyph: its pixels never reach past its advance.
  constexpr int CellWidth = 32;
  Canvas canvas(CellWidth, GlyphRows);
  WalkGlyphText(std::string_view(&character, 1), 0, 0, 15, 0, canvas);
  const vga::Framebuffer& cell = canvas.Pixels();
  int first = CellWidth;
  int last = -1;
  for (int y = 0; y < GlyphRows; ++y) {
    for (int x = 0; x < CellWidth; ++x) {
      if (vga::PixelAt(cell, x, y) == 0) continue;
      first = std::min(first, x);
      last = std::max(last, x);
    }
  }
  if (last >= 0) {
    glyph.left = first;
    glyph.width = last - first + 1;
    for (int y = 0; y < GlyphRows; ++y) {
      std::vector<bool> row;
      for (int x = first; x <= last; ++x) row.push_back(vga::PixelAt(cell, x, y) != 0);
      glyph.rows.push_back(std::move(row));
    }
  }
  return glyph;
}

// Every character with a glyph, and the space, in ascending code-point order.
std::vector<BdfGlyph> FontGlyphs() {
  std::vector<BdfGlyph> glyphs;
  for (int c = 0; c < 128; ++c) {
    if (c == ' ' || GlyphIndex(static_cast<unsigned char>(c))) {
      glyphs.push_back(DrawnGlyph(static_cast<char>(c)));
    }
  }
  return glyphs;
}

// One bitmap row in hex, padded with zero bits to whole bytes, leftmost pixel in the high bit.
std::string HexRow(const std::vector<bool>& pixels) {
  std::string hex;
  for (std::size_t start = 0; start < pixels.size(); start += 8) {
    unsigned byte = 0;
    for (std::size_t bit = 0; bit < 8; ++bit) {
      const std::size_t x = start + bit;
      if (x < pixels.size() && pixels[x]) byte |= 0x80u >> bit;
    }
    char digits[3];
    std::snprintf(digits, sizeof digits, "%02X", byte);
    hex += digits;
  }
  return hex;
}

}  // namespace

std::string BdfFont(std::string_view version) {
  const std::vector<BdfGlyph> glyphs = FontGlyphs();
  int advances = 0;
  int boxLeft = 0;
  int boxRight = 0;
  for (const BdfGlyph& glyph : glyphs) {
    advances += glyph.advance;
    boxLeft = std::min(boxLeft, glyph.left);
    boxRight = std::max(boxRight, glyph.left + glyph.width);
  }
  const int count = static_cast<int>(glyphs.size());
  // XLFD's AVERAGE_WIDTH: the mean advance in tenths of a pixel, rounded.
  const int averageWidth = (advances * 10 + count / 2) / count;
  const std::string size = std::to_string(PixelSize);
  const std::string points = std::to_string(PixelSize * 10 * 72 / Resolution);
  const std::string dpi = std::to_string(Resolution);

  std::string bdf = "STARTFONT 2.1\n";
  bdf += "FONT -Varnok52-VARNOK52-Medium-R-Normal--" + size + "-" + points + "-" + dpi + "-" + dpi +
         "-P-" + std::to_string(averageWidth) + "-ISO10646-1\n";
  bdf += "SIZE " + size + " " + dpi + " " + dpi + "\n";
  bdf += "FONTBOUNDINGBOX " + std::to_string(boxRight - boxLeft) + " " + size + " " +
         std::to_string(boxLeft) + " 0\n";
  const std::vector<std::string> properties = {
      "FOUNDRY \"Varnok52\"",
      "FAMILY_NAME \"VARNOK52\"",
      "WEIGHT_NAME \"Medium\"",
      "SLANT \"R\"",
      "SETWIDTH_NAME \"Normal\"",
      "ADD_STYLE_NAME \"\"",
      "PIXEL_SIZE " + size,
      "POINT_SIZE " + points,
      "RESOLUTION_X " + dpi,
      "RESOLUTION_Y " + dpi,
      "SPACING \"P\"",
      "AVERAGE_WIDTH " + std::to_string(averageWidth),
      "CHARSET_REGISTRY \"ISO10646\"",
      "CHARSET_ENCODING \"1\"",
      "FONT_ASCENT " + size,
      "FONT_DESCENT 0",
      "CAP_HEIGHT " + size,
      "X_HEIGHT " + size,
      "DEFAULT_CHAR 32",
      "FONT_VERSION \"" + std::string(version) + "\"",
  };
  bdf += "STARTPROPERTIES " + std::to_string(properties.size()) + "\n";
  for (const std::string& property : properties) bdf += property + "\n";
  bdf += "ENDPROPERTIES\n";

  bdf += "CHARS " + std::to_string(count) + "\n";
  for (const BdfGlyph& glyph : glyphs) {
    // SWIDTH: the advance in thousandths of the point size, rounded.
    const int scalable = (glyph.advance * 1000 + PixelSize / 2) / PixelSize;
    bdf += "STARTCHAR " + glyph.name + "\n";
    bdf += "ENCODING " + std::to_string(glyph.codePoint) + "\n";
    bdf += "SWIDTH " + std::to_string(scalable) + " 0\n";
    bdf += "DWIDTH " + std::to_string(glyph.advance) + " 0\n";
    bdf += "BBX " + std::to_string(glyph.width) + " " + std::to_string(glyph.rows.size()) + " " +
           std::to_string(glyph.left) + " 0\n";
    bdf += "BITMAP\n";
    for (const std::vector<bool>& row : glyph.rows) bdf += HexRow(row) + "\n";
    bdf += "ENDCHAR\n";
  }
  bdf += "ENDFONT\n";
  return bdf;
}

}  // namespace tools
