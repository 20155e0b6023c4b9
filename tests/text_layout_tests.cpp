#include "tools/text_layout.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// A line covers its pens' advances (glyph advance + spacing, 10 for a space) or its ink, from
// the pen's start; H inks 9 columns and advances 11, I inks 3 and advances 4.
TEST(TextLayoutTest, MeasuresAsTheFontDraws) {
  const struct {
    const char* line;
    std::int16_t x, spacing;
    int extent;
  } cases[] = {
      {"", 0, 1, 0},     {"HI", 0, 1, 17},  {"HI", 5, 1, 22},  {"H I", 0, 1, 27},
      {"HI ", 0, 1, 27}, {"HI", 0, -3, 11}, {"HH", 0, -11, 9}, {"?", 0, 1, 0},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(tools::LineExtent(c.line, c.x, c.spacing), c.extent)
        << '"' << c.line << "\" at " << c.x << " spacing " << c.spacing;
  }
}

// Breaks at the last space that keeps a line within the width, the spaces there dropped; a
// word alone too wide breaks between characters; newlines stay line ends.
TEST(TextLayoutTest, WrapsAtSpacesThenBetweenCharacters) {
  const struct {
    const char* text;
    int width;
    std::int16_t x;
    std::string wrapped;
  } cases[] = {
      {"HI HI", 100, 0, "HI HI"},
      {"HI HI", 27, 0, "HI\nHI"},
      {"HI  HI HI", 44, 0, "HI\nHI HI"},
      {"HI HI", 17, 0, "HI\nHI"},
      {"HIH", 17, 0, "HI\nH"},
      {"HI", 1, 0, "H\nI"},
      {"HI HI", 30, 20, "H\nI\nH\nI"},
      {"  HI HI", 37, 0, "  HI\nHI"},
      {"HI\nHI HI", 27, 0, "HI\nHI\nHI"},
      {"HI   ", 17, 0, "HI"},
      {"", 5, 0, ""},
      {"HI\n\nHI", 27, 0, "HI\n\nHI"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(tools::WrapText(c.text, c.width, c.x, 1), c.wrapped)
        << '"' << c.text << "\" in " << c.width << " from " << c.x;
  }
}

}  // namespace
