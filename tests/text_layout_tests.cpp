#include "tools/picture/text_layout.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <string_view>

namespace {

// `text` wrapped a line at a time, the lines made joined by '\n', each handed over in pieces of
// `piece` bytes.
std::string Wrapped(std::string_view text, int width, std::int16_t x, std::size_t piece) {
  std::string wrapped;
  std::size_t made = 0;
  picture::LineWrapper wrapper(width, x, 1, [&](std::string_view line, long long /*extent*/) {
    if (made++ > 0) wrapped += '\n';
    wrapped += line;
  });
  for (std::size_t start = 0;;) {
    const std::size_t end = std::min(text.find('\n', start), text.size());
    for (std::size_t at = start; at < end; at += piece) {
      EXPECT_TRUE(wrapper.Add(text.substr(at, std::min(piece, end - at))));
    }
    wrapper.End();
    if (end == text.size()) return wrapped;
    start = end + 1;
  }
}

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
    EXPECT_EQ(picture::LineExtent(c.line, c.x, c.spacing), c.extent)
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
    for (const std::size_t piece : {std::size_t{1}, std::size_t{3}, std::size_t{1000}}) {
      EXPECT_EQ(Wrapped(c.text, c.width, c.x, piece), c.wrapped)
          << '"' << c.text << "\" in " << c.width << " from " << c.x << " in pieces of " << piece;
    }
  }
}

}  // namespace
