#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "font/glyph_font.h"
#include "platform/bgi.h"
#include "platform/library.h"
#include "tests/support/screen.h"

namespace {

class GlyphTextTest : public test::GraphicsTest {
 protected:
  // The pen position after `text`, read off a probe 'I' (a single column at offset 2) drawn
  // straight after it.
  static int PenAfter(const std::string& text, std::int16_t spacing) {
    test::OpenHeadlessScreen(1024, 15);
    DrawGlyphText(text + "I", 0, 0, 15, spacing);
    return test::RightmostLitColumn() - 2;
  }

  static std::vector<std::string> Draw(const std::string& text, std::int16_t x, std::int16_t y,
                                       ColourCode code, std::int16_t spacing, int width,
                                       int height) {
    test::OpenHeadlessScreen(width, height);
    DrawGlyphText(text, x, y, code, spacing);
    return test::ScreenRows();
  }

  // Colour index of each row of an 'I' (column 2) drawn with `code` after SetColor(7).
  static std::vector<int> RowColours(ColourCode code) {
    test::OpenHeadlessScreen(8, 15);
    SetColor(7);
    DrawGlyphText("I", 0, 0, code, 1);
    std::vector<int> colours;
    for (const std::string& row : test::ScreenRows()) {
      colours.push_back(row[2] == '.' ? 0 : std::stoi(std::string(1, row[2]), nullptr, 16));
    }
    return colours;
  }

  // Pixels of two pictures laid over each other: non-blank pixels of `top` win.
  static std::vector<std::string> Overlay(std::vector<std::string> bottom,
                                          const std::vector<std::string>& top) {
    for (std::size_t y = 0; y < bottom.size(); ++y) {
      for (std::size_t x = 0; x < bottom[y].size(); ++x) {
        if (top[y][x] != '.') bottom[y][x] = top[y][x];
      }
    }
    return bottom;
  }
};

TEST_F(GlyphTextTest, GlyphOfHIsDrawnPixelForPixel) {
  const std::vector<std::string> expected = {
      "f.......f...", "f.......f...", "ff.....ff...", "ff.....ff...", "fff...fff...",
      "fff...fff...", "ffff.ffff...", "fffffffff...", "ffff.ffff...", "fff...fff...",
      "fff...fff...", "ff.....ff...", "ff.....ff...", "f.......f...", "f.......f...",
  };
  EXPECT_EQ(Draw("H", 0, 0, 15, 1, 12, 15), expected);
}

struct PenCase {
  const char* text;
  std::int16_t spacing;
  int pen;
};

TEST_F(GlyphTextTest, PenAdvancesAsTheFiguresSay) {
  const PenCase cases[] = {
      {"VARNOK52", 1, 111},
      {"abcdefghijklmnopqrstuvwxyz", 1, 345},
      {"0123456789!?.,:;+-=*()$&%", 1, 119},
      {"Aa", 1, 34},
      {"a ", 1, 27},  // 'a b' puts b at pen + 27
      {"I", 1, 5},
      {"W", 0, 18},
      {"   ", 7, 30},  // spaces never get the spacing
      {"!?.,:;+-=*()$&%", 1, 0},
      {"\x80\xff\t\n", 1, 0},
      {"", 1, 0},
  };
  for (const PenCase& c : cases) {
    EXPECT_EQ(PenAfter(c.text, c.spacing), c.pen) << c.text;
  }
}

TEST_F(GlyphTextTest, AlphabetEndsWithZAtColumn342) {
  Draw("abcdefghijklmnopqrstuvwxyz", 0, 0, 15, 1, 400, 15);
  EXPECT_EQ(test::RightmostLitColumn(), 342);
}

TEST_F(GlyphTextTest, UpperAndLowerCaseShareGlyphs) {
  for (char letter = 'a'; letter <= 'z'; ++letter) {
    const std::string lower(1, letter);
    const std::string upper(1, static_cast<char>(letter - 'a' + 'A'));
    EXPECT_EQ(Draw(lower, 0, 0, 1001, 1, 20, 15), Draw(upper, 0, 0, 1001, 1, 20, 15)) << lower;
  }
}

TEST_F(GlyphTextTest, SecondGlyphOfAaStands17ToTheRight) {
  const auto single = Draw("A", 0, 0, 15, 1, 40, 15);
  const auto shifted = Draw("A", 17, 0, 15, 1, 40, 15);
  EXPECT_EQ(Draw("Aa", 0, 0, 15, 1, 40, 15), Overlay(single, shifted));
}

TEST_F(GlyphTextTest, CharactersWithoutGlyphsLeaveNoGap) {
  EXPECT_EQ(Draw("12.5", 0, 0, 15, 1, 60, 15), Draw("125", 0, 0, 15, 1, 60, 15));
}

TEST_F(GlyphTextTest, NegativeSpacingMergesNeighbours) {
  // 'A' leaves one blank column; -8 makes the second glyph start inside the first.
  const auto first = Draw("A", 0, 0, 1001, 1, 40, 15);
  const auto second = Draw("A", 8, 0, 1001, 1, 40, 15);
  EXPECT_EQ(Draw("AA", 0, 0, 1001, -8, 40, 15), Overlay(first, second));
}

TEST_F(GlyphTextTest, ColourCodesPickRowColours) {
  const std::vector<int> flat15(15, 15);
  const std::vector<int> current(15, 7);
  struct Case {
    ColourCode code;
    std::vector<int> rows;
  };
  const Case cases[] = {
      {0, std::vector<int>(15, 0)},
      {15, flat15},
      {16, std::vector<int>(15, 0)},  // drawn by its low four bits
      {255, flat15},
      {256, current},
      {999, current},
      {1000, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14}},
      {1001, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15}},
      {1002, {2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 0}},
      {1255, {15, 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13}},
      {1256, current},
      {1999, current},
      {2000, {14, 13, 12, 11, 10, 9, 8, 7, 6, 5, 4, 3, 2, 1, 0}},
      {2001, {15, 14, 13, 12, 11, 10, 9, 8, 7, 6, 5, 4, 3, 2, 1}},
      {2002, {0, 15, 14, 13, 12, 11, 10, 9, 8, 7, 6, 5, 4, 3, 2}},
      {2255, {13, 12, 11, 10, 9, 8, 7, 6, 5, 4, 3, 2, 1, 0, 15}},
      {2256, current},
      {-1, current},
      {-32768, current},
      {32767, current},
  };
  for (const Case& c : cases) EXPECT_EQ(RowColours(c.code), c.rows) << "code " << c.code;
}

TEST_F(GlyphTextTest, LeavesTheBottomRowsColourCurrent) {
  struct Case {
    const char* text;
    ColourCode code;
    int current;
  };
  const Case cases[] = {
      {"AB", 15, 15},    {"AB", 1001, 15}, {"AB", 2001, 1}, {"AB", 1255, 269 & 0xFF},
      {"AB", 2255, 255}, {"AB", 300, 7},   {"!!", 1001, 7}, {"", 15, 7},
  };
  for (const Case& c : cases) {
    test::OpenHeadlessScreen(40, 15);
    SetColor(7);
    DrawGlyphText(c.text, 0, 0, c.code, 1);
    EXPECT_EQ(bgi::CurrentColour(), c.current) << c.text << " " << c.code;
  }
}

TEST_F(GlyphTextTest, ClipsAtEveryEdgeOfTheScreen) {
  // The whole glyph drawn well inside a large canvas is the reference.
  const auto reference = Draw("W", 0, 0, 1001, 1, 20, 15);
  const int width = 12;
  const int height = 9;
  const std::pair<int, int> origins[] = {{-5, -3}, {4, -6}, {-9, 2}, {3, 1}, {-16, -14}, {11, 8}};
  for (const auto& [x0, y0] : origins) {
    const auto clipped = Draw("W", static_cast<std::int16_t>(x0), static_cast<std::int16_t>(y0),
                              1001, 1, width, height);
    for (int y = 0; y < height; ++y) {
      for (int x = 0; x < width; ++x) {
        const int gx = x - x0;
        const int gy = y - y0;
        const bool inside = gx >= 0 && gx < 20 && gy >= 0 && gy < 15;
        const char expected = inside ? reference[static_cast<std::size_t>(gy)][gx] : '.';
        ASSERT_EQ(clipped[static_cast<std::size_t>(y)][x], expected)
            << "origin " << x0 << "," << y0 << " pixel " << x << "," << y;
      }
    }
  }
}

TEST_F(GlyphTextTest, PenKeepsAdvancingPastTheEdges) {
  // 'A' lies wholly left of the canvas and 'B' wholly right of it; 'I' still lands at pen + 2.
  const auto rows = Draw("AI", -17, 0, 15, 1, 4, 15);
  for (const std::string& row : rows) EXPECT_EQ(row, "..f.");
  test::OpenHeadlessScreen(20, 15);
  DrawGlyphText("ABCDEFGH", 18, -20, 15, 1);
  DrawGlyphText("VARNOK52", -32768, 32767, 1001, 1);
  EXPECT_EQ(test::RightmostLitColumn(), -1);
}

TEST_F(GlyphTextTest, GlyphsReachingPastTheSixteenBitRangeDrawNothing) {
  // From these pens some run of every glyph ends past 32767; wrapped, its ends would cross.
  for (int pen = 32751; pen <= 32767; ++pen) {
    for (const char c : std::string_view("ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789")) {
      test::OpenHeadlessScreen(640, 15);
      DrawGlyphText(std::string(1, c), static_cast<std::int16_t>(pen), 0, 15, 0);
      ASSERT_EQ(test::RightmostLitColumn(), -1) << c << " at " << pen;
    }
  }
  // The pen itself keeps its 16-bit arithmetic: 32767 + 18 + 32754 wraps to 3.
  for (const std::string& row : Draw("WI", 32767, 0, 15, 32754, 8, 15)) {
    EXPECT_EQ(row, ".....f..");
  }
}

TEST(GlyphTableTest, AdvancesLeaveTheBlankColumnsOfTheFont) {
  for (std::size_t i = 0; i < GlyphTable.size(); ++i) {
    const std::string_view glyph = GlyphTable[i];
    int rightmost = 0;
    for (std::size_t k = 0; k + 1 < glyph.size(); ++k) {
      if (glyph[k] != ',') rightmost = std::max(rightmost, glyph[k] - 'a');
    }
    const char name = i < 26 ? static_cast<char>('A' + i) : static_cast<char>('0' + i - 26);
    const int blank = std::string_view("EFHKMN").find(name) != std::string_view::npos ? 2 : 1;
    EXPECT_EQ(GlyphAdvance(glyph) - rightmost - 1, blank) << name;
  }
  EXPECT_EQ(GlyphAdvance(GlyphTable[*GlyphIndex('W')]), 18);
  EXPECT_EQ(GlyphAdvance(GlyphTable[*GlyphIndex('I')]), 4);
  EXPECT_EQ(GlyphAdvance(GlyphTable[*GlyphIndex('1')]), 4);
}

TEST(GlyphTableTest, OnlyAsciiLettersAndDigitsHaveGlyphs) {
  int withGlyph = 0;
  for (int c = 0; c < 256; ++c) withGlyph += GlyphIndex(static_cast<unsigned char>(c)) ? 1 : 0;
  EXPECT_EQ(withGlyph, 26 * 2 + 10);
  EXPECT_FALSE(GlyphIndex(0xC4));
  EXPECT_EQ(GlyphIndex('q'), GlyphIndex('Q'));
}

}  // namespace
