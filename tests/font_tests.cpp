/*
 * Checks glyph text pixel by pixel: shapes, row colours, pen movement, clipping and 16-bit
 * overflow. GlyphTextTest draws through DrawGlyphText on a headless screen and reads the rows back
 * as text. WalkTest turns a list of Call values into rows through either sink, so that one table
 * of cases runs on the graphics screen and on picture::Canvas. GlyphTableTest reads the glyph
 * table directly and ties the advances to the columns the glyphs light. Pictures are opened afresh
 * for each drawing, because the current colour and the lit pixels would otherwise carry over.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <initializer_list>
#include <string>
#include <vector>

#include "font/glyph_font.h"
#include "platform/bgi/bgi.h"
#include "platform/bgi/library.h"
#include "tests/support/screen.h"
#include "tools/picture/canvas.h"

namespace {

class GlyphTextTest : public test::GraphicsTest {
 protected:
  // Opens its own screen, so two calls can be compared within one expression without the first
  // drawing showing in the second.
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
    // 7 differs from the 15 that a newly opened screen starts with, so a row drawn in the current
    // colour can be told from one drawn with code 15.
    SetColor(7);
    DrawGlyphText("I", 0, 0, code, 1);
    std::vector<int> colours;
    for (const std::string& row : test::ScreenRows()) {
      // Rows hold '.' for colour 0, which std::stoi would throw on; the other colours are one hex
      // digit, so 'd' gives 13.
      colours.push_back(row[2] == '.' ? 0 : std::stoi(std::string(1, row[2]), nullptr, 16));
    }
    return colours;
  }
};

TEST_F(GlyphTextTest, GlyphOfHIsDrawnPixelForPixel) {
  // H lights nine columns, 0 to 8; the three columns to their right must stay dark.
  const std::vector<std::string> expected = {
      "f.......f...", "f.......f...", "ff.....ff...", "ff.....ff...", "fff...fff...",
      "fff...fff...", "ffff.ffff...", "fffffffff...", "ffff.ffff...", "fff...fff...",
      "fff...fff...", "ff.....ff...", "ff.....ff...", "f.......f...", "f.......f...",
  };
  EXPECT_EQ(Draw("H", 0, 0, 15, 1, 12, 15), expected);
}

TEST_F(GlyphTextTest, AlphabetEndsWithZAtColumn342) {
  Draw("abcdefghijklmnopqrstuvwxyz", 0, 0, 15, 1, 400, 15);
  // The pen ends at 345 after the alphabet. Take off the spacing of 1 and Z's one blank column,
  // and the last lit column is 345 - 1 - 1 - 1 = 342.
  EXPECT_EQ(test::RightmostLitColumn(), 342);
}

TEST_F(GlyphTextTest, UpperAndLowerCaseShareGlyphs) {
  for (char letter = 'a'; letter <= 'z'; ++letter) {
    const std::string lower(1, letter);
    const std::string upper(1, static_cast<char>(letter - 'a' + 'A'));
    // Code 1001 gives the 15 rows 15 different colours, so glyphs that differ by a shifted row
    // would not compare equal. A width of 20 holds the widest advance checked here, W's 18.
    EXPECT_EQ(Draw(lower, 0, 0, 1001, 1, 20, 15), Draw(upper, 0, 0, 1001, 1, 20, 15)) << lower;
  }
}

TEST_F(GlyphTextTest, ColourCodesPickRowColours) {
  const std::vector<int> flat15(15, 15);
  const std::vector<int> current(15, 7);
  struct Case {
    ColourCode code;
    std::vector<int> rows;
  };
  // Rows run from top to bottom. Codes 0 to 255 are flat. From 1000 to 1255, row r takes code -
  // 1000 + r, and from 2000 to 2255 it takes code - 2000 + 14 - r, both shown by their low four
  // bits. So 1255 starts at 255, seen as 15, and goes on with 256, seen as 0; 2002 starts at 16,
  // seen as 0, then 15. Codes outside these ranges, negative ones included, keep the 7 set
  // beforehand.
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

// Outside graphics mode the first SetColor or Line meets the library's guard (SetColor first for
// a colour code in range, Line first for one out of it); text that draws nothing calls neither.
TEST_F(GlyphTextTest, OutsideGraphicsModeTheFirstCallMeetsTheGuard) {
  CloseGraph();
  // A regular expression, hence the escaped brackets; the anchors demand that the guard's line is
  // the whole of stderr.
  const char* guard = "^BGI Error: Graphics not initialized \\(use InitGraph\\)\n$";
  for (const ColourCode code : std::initializer_list<ColourCode>{15, 1001, 2001, 300}) {
    EXPECT_EXIT(DrawGlyphText("A", 0, 0, code, 1), ::testing::ExitedWithCode(1), guard) << code;
    // The space moves the pen to -890, so the A lies far left of a screen, yet the guard is still
    // met: being out of sight does not spare the library call.
    EXPECT_EXIT(DrawGlyphText(" A", -900, 0, code, 1), ::testing::ExitedWithCode(1), guard) << code;
  }
  // EXPECT_EXIT needs the statement to end the process, so it exits with 0 itself once both calls
  // have returned; the empty stderr shows that the guard stayed silent.
  EXPECT_EXIT(
      {
        DrawGlyphText("", 0, 0, 15, 1);
        DrawGlyphText(" !?.", 0, 0, 1001, 1);
        std::exit(0);
      },
      ::testing::ExitedWithCode(0), "^$");
}

TEST_F(GlyphTextTest, LeavesTheBottomRowsColourCurrent) {
  struct Case {
    const char* text;
    ColourCode code;
    int current;
  };
  // The last row drawn decides. 1001 ends at 1 + 14 = 15 and 2001 at 1. The full byte is kept, not
  // the four bits a pixel shows: 1255 ends at 255 + 14 = 269, which is 13 as a byte, and 2255 ends
  // at 255. Code 300 sets no colour, and "!!" and "" draw nothing, so the 7 remains.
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

// The two sinks of the span walk, given the same calls: the graphics library's screen
// (DrawGlyphText) and the tools' canvas (picture::Canvas), which `render` draws on.
enum class Sink { Screen, Canvas };

// One text drawing. The defaults put it at the origin in colour 15 with spacing 1, so a case names
// just the fields it varies.
struct Call {
  std::string text{};
  std::int16_t x = 0;
  std::int16_t y = 0;
  ColourCode code = 15;
  std::int16_t spacing = 1;
};

// Runs the same calls through both sinks and gives their pictures in one form, so that
// expectations need not know which sink drew them.
class WalkTest : public test::GraphicsTest {
 protected:
  static constexpr Sink Sinks[] = {Sink::Screen, Sink::Canvas};

  static const char* Name(Sink sink) { return sink == Sink::Screen ? "screen" : "canvas"; }

  // `calls` drawn in order on a fresh width x height picture, as rows: '.' for colour index 0,
  // else its hex digit.
  static std::vector<std::string> Drawn(Sink sink, const std::vector<Call>& calls, int width,
                                        int height) {
    if (sink == Sink::Screen) {
      // A new screen starts with current colour 15. Codes out of range rely on that here, since
      // they draw in the current colour.
      test::OpenHeadlessScreen(width, height);
      for (const Call& c : calls) DrawGlyphText(c.text, c.x, c.y, c.code, c.spacing);
      std::vector<std::string> rows = test::ScreenRows();
      CloseGraph();
      return rows;
    }
    picture::Canvas canvas(width, height);
    // The canvas is handed to the walk as its sink; the calls share it, so later ones draw over
    // earlier ones as on the screen.
    for (const Call& c : calls) WalkGlyphText(c.text, c.x, c.y, c.code, c.spacing, canvas);
    std::vector<std::string> rows;
    for (int y = 0; y < height; ++y) {
      std::string& row = rows.emplace_back();
      for (int x = 0; x < width; ++x) {
        const std::uint8_t index = vga::PixelAt(canvas.Pixels(), x, y);
        row += index == 0 ? '.' : "0123456789abcdef"[index];
      }
    }
    return rows;
  }

  // The column one past the pen after `text`, read off a probe 'I' (a single column at offset 2)
  // drawn straight after it.
  static int PenAfter(Sink sink, const std::string& text, std::int16_t spacing) {
    // The probe's column is the rightmost lit one as long as the pen has not moved back over
    // earlier glyphs, so this suits spacings of 0 or more. For "W" with spacing 0 the probe lights
    // column 20, and 20 - 2 = 18.
    int rightmost = -1;
    for (const std::string& row :
         Drawn(sink, {{.text = text + "I", .spacing = spacing}}, 1024, 15)) {
      const std::size_t lit = row.find_last_not_of('.');
      if (lit != std::string::npos) rightmost = std::max(rightmost, static_cast<int>(lit));
    }
    return rightmost - 2;
  }
};

TEST_F(WalkTest, PenAdvancesAsTheFiguresSay) {
  // A glyph moves the pen by its advance plus the spacing, a space by 10 alone, and a character
  // without a glyph by nothing. "Aa" is 2 * (16 + 1) = 34 and "a " is 17 + 10 = 27. In the row of
  // digits and signs, the digits make up the whole 119.
  const struct {
    const char* text;
    std::int16_t spacing;
    int pen;
  } cases[] = {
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
  for (const Sink sink : Sinks) {
    for (const auto& c : cases)
      EXPECT_EQ(PenAfter(sink, c.text, c.spacing), c.pen) << Name(sink) << " " << c.text;
  }
}

// Each drawing is the same picture as another one made of simpler calls, on both sinks.
TEST_F(WalkTest, DrawsAsTheSimplerCallsDo) {
  const struct {
    const char* what;
    std::vector<Call> calls;
    std::vector<Call> as;
    int width;
    int height;
  } cases[] = {
      {"a space moves the pen 10",
       {{.text = "a b"}},
       {{.text = "a"}, {.text = "b", .x = 27}},
       64,
       15},
      {"I advances 4 and the spacing",
       {{.text = "II"}},
       {{.text = "I"}, {.text = "I", .x = 5}},
       64,
       15},
      {"W advances 18",
       {{.text = "WW", .spacing = 0}},
       {{.text = "W", .spacing = 0}, {.text = "W", .x = 18, .spacing = 0}},
       64,
       15},
      {"either case, one glyph", {{.text = "Aa"}}, {{.text = "A"}, {.text = "A", .x = 17}}, 40, 15},
      {"characters without a glyph leave no gap", {{.text = "12.5"}}, {{.text = "125"}}, 60, 15},
      {"negative spacing merges neighbours",
       {{.text = "AA", .code = 1001, .spacing = -8}},
       {{.text = "A", .code = 1001}, {.text = "A", .x = 8, .code = 1001}},
       40,
       15},
      {"H on H at -3",
       {{.text = "HH", .spacing = -3}},
       {{.text = "H"}, {.text = "H", .x = 8}},
       17,
       15},
      {"codes out of range draw in colour 15",
       {{.text = "Wk7", .code = 300}},
       {{.text = "Wk7"}},
       60,
       15},
      // The pen goes on past the edges: A lies wholly left of the picture, the I after it shows.
      {"past the left edge", {{.text = "AI", .x = -17}}, {{.text = "I"}}, 4, 15},
      {"off every edge",
       {{.text = "ABCDEFGH", .x = 18, .y = -20},
        {.text = "VARNOK52", .x = -32768, .y = 32767, .code = 1001}},
       {},
       20,
       15},
      // A glyph some run of which would reach past x = 32767 draws nothing anywhere; the pen
      // keeps its 16-bit arithmetic.
      {"A past the 16-bit range", {{.text = "A", .x = 32760}}, {}, 640, 20},
      {"W8 past the 16-bit range", {{.text = "W8", .x = 32755, .y = 3}}, {}, 640, 20},
      {"the pen wraps to 0",
       {{.text = "AI", .x = 32760, .spacing = 32760}},
       {{.text = "I"}},
       640,
       20},
      {"the pen wraps to 3",
       {{.text = "WI", .x = 32767, .spacing = 32754}},
       {{.text = "I", .x = 3}},
       8,
       15},
  };
  for (const Sink sink : Sinks) {
    for (const auto& c : cases) {
      // Both pictures come from the same sink, so this compares two ways of calling, not one sink
      // with the other.
      EXPECT_EQ(Drawn(sink, c.calls, c.width, c.height), Drawn(sink, c.as, c.width, c.height))
          << Name(sink) << ": " << c.what;
    }
  }
}

TEST_F(WalkTest, ClipsAtEveryEdge) {
  const int width = 12;
  const int height = 9;
  // The lit part of W is 17 columns by 15 rows, larger than the 12 x 9 picture. From -5,-3 it runs
  // past all four edges at once; from -16,-14 just its bottom right pixel falls inside, at 0,0,
  // and from 11,8 just its top left one, at 11,8.
  const std::pair<int, int> origins[] = {{-5, -3},   {4, -6}, {-9, 2}, {3, 1},
                                         {-16, -14}, {11, 8}, {6, 4}};
  for (const Sink sink : Sinks) {
    // The whole glyph drawn well inside a large picture is the reference.
    const auto reference = Drawn(sink, {{.text = "W", .code = 1001}}, 20, 15);
    for (const auto& [x0, y0] : origins) {
      const auto clipped = Drawn(sink,
                                 {{.text = "W",
                                   .x = static_cast<std::int16_t>(x0),
                                   .y = static_cast<std::int16_t>(y0),
                                   .code = 1001}},
                                 width, height);
      for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
          // Takes the picture's pixel back to the glyph's own column and row: with the origin at
          // -5,-3, pixel 0,0 must equal reference pixel 5,3.
          const int gx = x - x0;
          const int gy = y - y0;
          // Pixels outside the 20 x 15 reference have nothing to be compared with and must be
          // dark; the test also keeps the lookup below within bounds.
          const bool inside = gx >= 0 && gx < 20 && gy >= 0 && gy < 15;
          const char expected = inside ? reference[static_cast<std::size_t>(gy)][gx] : '.';
          ASSERT_EQ(clipped[static_cast<std::size_t>(y)][x], expected)
              << Name(sink) << ": origin " << x0 << "," << y0 << " pixel " << x << "," << y;
        }
      }
    }
  }
}

TEST_F(WalkTest, GlyphsReachingPastTheSixteenBitRangeDrawNothing) {
  // From these pens some run of every glyph ends past 32767; wrapped, its ends would cross.
  for (const Sink sink : Sinks) {
    // A run from 32760 to 32769 would have its end wrapped to -32767, and a line between those two
    // ends would light a whole row of the picture. Hence the check that 640 columns stay dark.
    for (int pen = 32751; pen <= 32767; ++pen) {
      // The string_view leaves out the literal's closing zero, which a loop over the bare array
      // would visit as well.
      for (const char c : std::string_view("ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789")) {
        const auto rows = Drawn(
            sink, {{.text = std::string(1, c), .x = static_cast<std::int16_t>(pen), .spacing = 0}},
            640, 15);
        ASSERT_EQ(rows, std::vector<std::string>(15, std::string(640, '.')))
            << Name(sink) << ": " << c << " at " << pen;
      }
    }
  }
}

TEST(GlyphTableTest, AdvancesLeaveTheBlankColumnsOfTheFont) {
  for (std::size_t i = 0; i < GlyphTable.size(); ++i) {
    const std::string_view glyph = GlyphTable[i];
    int rightmost = 0;
    // Letters in a glyph's text are columns counted from 'a' = 0 and commas are passed over. The
    // last character is kept out of the search for the rightmost column.
    for (std::size_t k = 0; k + 1 < glyph.size(); ++k) {
      if (glyph[k] != ',') rightmost = std::max(rightmost, glyph[k] - 'a');
    }
    // The table holds A to Z at 0 to 25, then the digits, so index 26 is '0' and 35 is '9'.
    const char name = i < 26 ? static_cast<char>('A' + i) : static_cast<char>('0' + i - 26);
    // The blank columns are part of the advance and come before any spacing. For H the rightmost
    // column is 8 and the advance 11, which leaves 11 - 8 - 1 = 2.
    const int blank = std::string_view("EFHKMN").find(name) != std::string_view::npos ? 2 : 1;
    EXPECT_EQ(GlyphAdvance(glyph) - rightmost - 1, blank) << name;
  }
  EXPECT_EQ(GlyphAdvance(GlyphTable[*GlyphIndex('W')]), 18);
  EXPECT_EQ(GlyphAdvance(GlyphTable[*GlyphIndex('I')]), 4);
  EXPECT_EQ(GlyphAdvance(GlyphTable[*GlyphIndex('1')]), 4);
}

TEST(GlyphTableTest, OnlyAsciiLettersAndDigitsHaveGlyphs) {
  int withGlyph = 0;
  // The counter is an int because an unsigned char could never reach 256. What counts is whether
  // there is an index, not its value, so A with index 0 is included.
  for (int c = 0; c < 256; ++c) withGlyph += GlyphIndex(static_cast<unsigned char>(c)) ? 1 : 0;
  EXPECT_EQ(withGlyph, 26 * 2 + 10);
  EXPECT_FALSE(GlyphIndex(0xC4));
  EXPECT_EQ(GlyphIndex('q'), GlyphIndex('Q'));
}

}  // namespace
