#include "tools/font_files/figlet_font.h"

#include <algorithm>
#include <functional>
#include <vector>

#include "font/glyph_font.h"
#include "platform/devices/terminal/cell_writer.h"
#include "tools/font_files/font_identity.h"
#include "tools/font_files/glyph_pixels.h"
#include "tools/picture/text_formats.h"

namespace font_files {
namespace {

// Every character a FIGfont must hold, in the order it holds them: printable ASCII, then the
// seven German letters Ä Ö Ü ä ö ü ß.
std::vector<int> RequiredCodePoints() {
  std::vector<int> codePoints;
  for (int c = ' '; c <= '~'; ++c) codePoints.push_back(c);
  for (const int c : {196, 214, 220, 228, 246, 252, 223}) codePoints.push_back(c);
  return codePoints;
}

// One character's row `row` of the font: `cell(glyph, x, row)` for each column of its advance.
using CellText = std::function<std::string(const GlyphPixels&, int x, int row)>;

// `pixelRows` is how many pixel rows one line of the font holds: with the glyph's 15 rows over
// the renderer's line gap, consecutive lines of figlet and toilet stand as far apart as its.
std::string FontText(std::string_view signature, int pixelRows, std::string_view version,
                     const CellText& cell) {
  const int height = (GlyphRows + DefaultLineGap + pixelRows - 1) / pixelRows;
  const int baseline = (GlyphRows + pixelRows - 1) / pixelRows;
  const std::vector<std::string> comments = {
      std::string(FontFamily) + " " + std::string(FontStyle) + " " + std::string(version) +
          ", drawn as varnok52 render draws it; set it at full width.",
      std::string(FontCopyright),
      std::string(FontLicence),
  };
  std::string body;
  int widest = 0;
  for (const int codePoint : RequiredCodePoints()) {
    const auto byte = static_cast<unsigned char>(codePoint);
    const int advance = codePoint < 128 ? CharacterAdvance(byte, DefaultSpacing) : 0;
    widest = std::max(widest, advance);
    const GlyphPixels glyph =
        codePoint < 128 ? DrawnGlyphPixels(static_cast<char>(byte)) : GlyphPixels{};
    for (int row = 0; row < height; ++row) {
      for (int x = 0; x < advance; ++x) body += cell(glyph, x, row);
      body += row + 1 == height ? "@@\n" : "@\n";
    }
  }
  // Hardblank '$', height, baseline, longest line with its end marks, old layout -1 (full width),
  // comment lines, left to right, full layout 0 (full width both ways), no code-tagged
  // characters.
  std::string font = std::string(signature) + "$ " + std::to_string(height) + " " +
                     std::to_string(baseline) + " " + std::to_string(widest + 2) + " -1 " +
                     std::to_string(comments.size()) + " 0 0 0\n";
  for (const std::string& comment : comments) font += comment + "\n";
  return font + body;
}

}  // namespace

std::string FigletFont(std::string_view version) {
  // figlet counts bytes: the font stays ASCII.
  return FontText("flf2a", 1, version, [](const GlyphPixels& glyph, int x, int row) {
    return std::string(glyph.Lit(x, row) ? "#" : " ");
  });
}

std::string ToiletFont(std::string_view version) {
  // Two pixel rows per line, as `render --format txt` shows them.
  return FontText("tlf2a", 2, version, [](const GlyphPixels& glyph, int x, int row) {
    return std::string(terminal::HalfBlock(glyph.Lit(x, 2 * row), glyph.Lit(x, 2 * row + 1)));
  });
}

}  // namespace font_files
