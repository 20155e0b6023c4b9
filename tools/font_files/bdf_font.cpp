#include "tools/font_files/bdf_font.h"

#include <algorithm>
#include <cstdio>
#include <vector>

#include "font/glyph_font.h"
#include "tools/font_files/font_identity.h"
#include "tools/font_files/glyph_pixels.h"

namespace font_files {
namespace {

// Pixel size and resolution of the one strike: 15 pixels at 72 dpi is 15 points.
constexpr int PixelSize = GlyphRows;
constexpr int PointsPerInch = 72;
constexpr int Resolution = PointsPerInch;

struct BdfGlyph {
  int codePoint = 0;
  std::string name;
  int advance = 0;
  GlyphPixels pixels;
};

std::string GlyphName(int codePoint) {
  static constexpr const char* DigitNames[] = {"zero", "one", "two",   "three", "four",
                                               "five", "six", "seven", "eight", "nine"};
  if (codePoint == ' ') return "space";
  if (codePoint >= '0' && codePoint <= '9') return DigitNames[codePoint - '0'];
  return std::string(1, static_cast<char>(codePoint));
}

// The glyph of `character` with its advance at the renderer's default spacing, so that text set
// with the font looks like `varnok52 render`'s.
BdfGlyph FontGlyph(char character) {
  const auto byte = static_cast<unsigned char>(character);
  return {.codePoint = byte,
          .name = GlyphName(byte),
          .advance = CharacterAdvance(byte, DefaultSpacing),
          .pixels = DrawnGlyphPixels(character)};
}

std::vector<BdfGlyph> FontGlyphs() {
  std::vector<BdfGlyph> glyphs;
  for (const unsigned char c : FontCharacters) glyphs.push_back(FontGlyph(static_cast<char>(c)));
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
    boxLeft = std::min(boxLeft, glyph.pixels.left);
    boxRight = std::max(boxRight, glyph.pixels.left + glyph.pixels.width);
  }
  const int count = static_cast<int>(glyphs.size());
  // XLFD's AVERAGE_WIDTH: the mean advance in tenths of a pixel, rounded.
  const int averageWidth = (advances * 10 + count / 2) / count;
  const std::string size = std::to_string(PixelSize);
  const std::string points = std::to_string(PixelSize * 10 * PointsPerInch / Resolution);
  const std::string dpi = std::to_string(Resolution);

  std::string bdf = "STARTFONT 2.1\n";
  const std::string foundry(FontFoundry);
  const std::string family(FontFamily);
  const std::string style(FontStyle);
  bdf += "FONT -" + foundry + "-" + family + "-" + style + "-R-Normal--" + size + "-" + points +
         "-" + dpi + "-" + dpi + "-P-" + std::to_string(averageWidth) + "-ISO10646-1\n";
  bdf += "SIZE " + size + " " + dpi + " " + dpi + "\n";
  bdf += "FONTBOUNDINGBOX " + std::to_string(boxRight - boxLeft) + " " + size + " " +
         std::to_string(boxLeft) + " 0\n";
  const std::vector<std::string> properties = {
      "FOUNDRY \"" + foundry + "\"",
      "FAMILY_NAME \"" + family + "\"",
      "WEIGHT_NAME \"" + style + "\"",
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
      // The line gap as descent, so that X clients set lines as far apart as the renderer.
      "FONT_DESCENT " + std::to_string(DefaultLineGap),
      "CAP_HEIGHT " + size,
      "X_HEIGHT " + size,
      "DEFAULT_CHAR 32",
      "FONT_VERSION \"" + std::string(version) + "\"",
      "COPYRIGHT \"" + std::string(FontCopyright) + "\"",
      "NOTICE \"" + std::string(FontLicence) + "\"",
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
    const GlyphPixels& pixels = glyph.pixels;
    bdf += "BBX " + std::to_string(pixels.width) + " " + std::to_string(pixels.rows.size()) + " " +
           std::to_string(pixels.left) + " 0\n";
    bdf += "BITMAP\n";
    for (const std::vector<bool>& row : pixels.rows) bdf += HexRow(row) + "\n";
    bdf += "ENDCHAR\n";
  }
  bdf += "ENDFONT\n";
  return bdf;
}

}  // namespace font_files
