#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "font/glyph_font.h"
#include "platform/bgi/bgi.h"
#include "tests/support/process.h"
#include "tests/support/screen.h"

namespace {

struct BdfGlyph {
  int encoding = -1;
  int advance = -1;
  int width = 0;
  int height = 0;
  int left = 0;
  int bottom = 0;
  std::vector<std::string> bitmap;  // hex rows
};

struct BdfFont {
  std::vector<std::string> header;  // every line before the first STARTCHAR
  int chars = -1;
  std::vector<BdfGlyph> glyphs;
};

BdfFont ParseBdf(const std::string& text) {
  BdfFont font;
  std::istringstream lines(text);
  std::string line;
  BdfGlyph* glyph = nullptr;
  bool inBitmap = false;
  while (std::getline(lines, line)) {
    std::istringstream fields(line);
    std::string keyword;
    fields >> keyword;
    if (keyword == "STARTCHAR") {
      glyph = &font.glyphs.emplace_back();
    } else if (!glyph) {
      font.header.push_back(line);
      if (keyword == "CHARS") fields >> font.chars;
    } else if (keyword == "ENCODING") {
      fields >> glyph->encoding;
    } else if (keyword == "DWIDTH") {
      fields >> glyph->advance;
    } else if (keyword == "BBX") {
      fields >> glyph->width >> glyph->height >> glyph->left >> glyph->bottom;
    } else if (keyword == "BITMAP") {
      inBitmap = true;
    } else if (keyword == "ENDCHAR") {
      inBitmap = false;
    } else if (inBitmap) {
      glyph->bitmap.push_back(keyword);
    }
  }
  return font;
}

std::string ExportedFont() {
  const test::ProcessResult result = test::RunTool({"export"});
  EXPECT_EQ(result.exitStatus, 0) << result.err;
  EXPECT_EQ(result.err, "");
  return result.out;
}

// The glyph's pixels placed in a 32x15 cell, rows as '.' and 'f' like test::ScreenRows.
std::vector<std::string> CellRows(const BdfGlyph& glyph) {
  std::vector<std::string> rows(GlyphRows, std::string(32, '.'));
  for (int r = 0; r < glyph.height; ++r) {
    const unsigned long bits = std::stoul(glyph.bitmap[static_cast<std::size_t>(r)], nullptr, 16);
    const int bitCount = static_cast<int>(glyph.bitmap[static_cast<std::size_t>(r)].size()) * 4;
    for (int x = 0; x < glyph.width; ++x) {
      if ((bits >> (bitCount - 1 - x)) & 1) {
        const int row = GlyphRows - glyph.bottom - glyph.height + r;
        rows[static_cast<std::size_t>(row)][static_cast<std::size_t>(glyph.left + x)] = 'f';
      }
    }
  }
  return rows;
}

TEST(ExportTest, HoldsSixtyThreeGlyphsInAscendingCodePoints) {
  const BdfFont font = ParseBdf(ExportedFont());
  ASSERT_FALSE(font.header.empty());
  EXPECT_EQ(font.header[0], "STARTFONT 2.1");
  const auto hasLine = [&](const std::string& wanted) {
    return std::find(font.header.begin(), font.header.end(), wanted) != font.header.end();
  };
  EXPECT_TRUE(hasLine("FONT_ASCENT 15"));
  // The renderer's 5-row line gap below the baseline: X clients set lines 20 rows apart.
  EXPECT_TRUE(hasLine("FONT_DESCENT 5"));
  EXPECT_TRUE(hasLine("SPACING \"P\""));
  EXPECT_EQ(font.chars, 63);

  std::vector<int> expected = {' '};
  for (int c = '0'; c <= '9'; ++c) expected.push_back(c);
  for (int c = 'A'; c <= 'Z'; ++c) expected.push_back(c);
  for (int c = 'a'; c <= 'z'; ++c) expected.push_back(c);
  std::vector<int> encodings;
  for (const BdfGlyph& glyph : font.glyphs) encodings.push_back(glyph.encoding);
  EXPECT_EQ(encodings, expected);
}

// Each glyph's pixels, and its advance as `varnok52 render` moves the pen by default (spacing
// 1: the glyph's own advance plus 1, the space 10), so text set with the font looks the same.
TEST(ExportTest, EachGlyphIsWhatDrawGlyphTextDrawsWithTheRenderersAdvance) {
  constexpr std::int16_t RenderSpacing = 1;
  const BdfFont font = ParseBdf(ExportedFont());
  for (const BdfGlyph& glyph : font.glyphs) {
    const std::string character(1, static_cast<char>(glyph.encoding));
    test::OpenHeadlessScreen(32, GlyphRows);
    DrawGlyphText(character, 0, 0, 15, 0);
    EXPECT_EQ(CellRows(glyph), test::ScreenRows()) << character;

    // The pen after the glyph, read off an 'I' (one column at offset 2) drawn after it.
    test::OpenHeadlessScreen(64, GlyphRows);
    DrawGlyphText(character + "I", 0, 0, 15, RenderSpacing);
    EXPECT_EQ(glyph.advance, test::RightmostLitColumn() - 2) << character;
    CloseGraph();
  }
}

TEST(ExportTest, FileStandardOutputAndTheInstalledFontAreTheSame) {
  test::TemporaryDirectory directory;
  const std::string path = directory.path() + "/varnok52.bdf";
  const test::ProcessResult toFile = test::RunTool({"export", "--format", "bdf", "-o", path});
  ASSERT_EQ(toFile.exitStatus, 0) << toFile.err;
  const auto read = [](const std::string& file) {
    std::ifstream in(file, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  };
  const std::string font = ExportedFont();
  EXPECT_EQ(read(path), font);
  EXPECT_EQ(test::RunTool({"export", "-o", "-"}).out, font);
  EXPECT_EQ(read(VARNOK52_BDF_FONT), font);
  // Without --format, the file name's extension says the format; a variant ("ramp-ttf") is
  // only ever asked for by name.
  for (const std::string format : {"bdf", "pcf", "otb", "ttf", "woff2", "flf", "tlf"}) {
    const std::string named = directory.path() + "/named." + format;
    ASSERT_EQ(test::RunTool({"export", "-o", named}).exitStatus, 0) << format;
    EXPECT_EQ(read(named), test::RunTool({"export", "--format", format}).out) << format;
  }
  const std::string upper = directory.path() + "/UPPER.TTF";
  ASSERT_EQ(test::RunTool({"export", "-o", upper}).exitStatus, 0);
  EXPECT_EQ(read(upper), test::RunTool({"export", "--format", "ttf"}).out);
}

}  // namespace
