#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "platform/devices/terminal/area_average.h"
#include "platform/devices/terminal/sixel.h"
#include "tests/support/terminal_decoders.h"

namespace {

using namespace test;

struct SixelCase {
  std::string name;
  int width, height;
  std::function<std::uint8_t(int x, int y)> pixel;
};

// Runs of lengths around each change in a repeat count's digits, colours taking turns, the same
// in every row or shifted by the row so that bands mix them.
std::uint8_t RunColour(int x, int shift) {
  static const std::vector<int> ends = [] {
    std::vector<int> at;
    int end = 0;
    for (const int length : {1, 2, 3, 4, 5, 9, 10, 11, 99, 100, 101, 999, 1000, 1001}) {
      at.push_back(end += length);
    }
    return at;
  }();
  const auto run = std::upper_bound(ends.begin(), ends.end(), x + shift) - ends.begin();
  return static_cast<std::uint8_t>(run % 3 == 0 ? 0 : run % 3 == 1 ? 15 : 7);
}

// The numbers written after each `lead` that `tail` follows: "#N;2;" sets register N, "!N" repeats.
std::vector<int> NumbersAfter(const std::string& body, const std::string& lead,
                              const std::string& tail) {
  std::vector<int> numbers;
  for (std::size_t at = body.find(lead); at != std::string::npos; at = body.find(lead, at + 1)) {
    const std::size_t digits = at + lead.size();
    std::size_t end = digits;
    while (end < body.size() && body[end] >= '0' && body[end] <= '9') ++end;
    if (end > digits && body.compare(end, tail.size(), tail) == 0) {
      numbers.push_back(std::stoi(body.substr(digits, end - digits)));
    }
  }
  return numbers;
}

bool IsSixel(char c) {
  return c >= '?' && c <= '~';
}

bool HasFourEqualSixels(const std::string& body) {
  for (std::size_t i = 0; i + 3 < body.size(); ++i) {
    if (IsSixel(body[i]) && body[i] == body[i + 1] && body[i] == body[i + 2] &&
        body[i] == body[i + 3]) {
      return true;
    }
  }
  return false;
}

// A blank sixel ('?') just before a carriage return, a newline or the end paints nothing.
bool HasBlankLineEnd(const std::string& body) {
  for (std::size_t i = 0; i < body.size(); ++i) {
    if (body[i] == '?' && (i + 1 == body.size() || body[i + 1] == '$' || body[i + 1] == '-')) {
      return true;
    }
  }
  return false;
}

std::vector<SixelCase> Cases() {
  const Screen& demo = DemoScreen();
  const vga::Framebuffer shrunk = terminal::Resized(demo.framebuffer, demo.palette, 608, 456);
  std::vector<SixelCase> cases = {
      {"one pixel", 1, 1, [](int, int) { return std::uint8_t{9}; }},
      {"three pixels", 3, 2, [](int, int) { return std::uint8_t{4}; }},
      {"runs", 3400, 6, [](int x, int) { return RunColour(x, 0); }},
      {"runs across rows", 3400, 13, [](int x, int y) { return RunColour(x, 7 * y); }},
      {"the demo", vga::ScreenWidth, vga::ScreenHeight,
       [&demo](int x, int y) { return vga::PixelAt(demo.framebuffer, x, y); }},
      {"the demo shrunk", 608, 456, [shrunk](int x, int y) { return vga::PixelAt(shrunk, x, y); }},
  };
  // Band ends: every height of a last band, one colour or two.
  for (int height = 1; height <= 13; ++height) {
    cases.push_back({"height " + std::to_string(height), 5, height,
                     [](int x, int y) { return static_cast<std::uint8_t>((x + y) % 3 ? 3 : 0); }});
  }
  // Every colour over every other in any order: noise, and blocks with ragged edges.
  std::mt19937 random(52);
  for (int i = 0; i < 40; ++i) {
    const int width = 1 + static_cast<int>(random() % 90);
    const int height = 1 + static_cast<int>(random() % 20);
    const int colours = 2 + static_cast<int>(random() % 15);
    const int block = 1 + static_cast<int>(random() % 12);
    std::vector<std::uint8_t> pixels(static_cast<std::size_t>(width) * height);
    for (int y = 0; y < height; ++y) {
      for (int x = 0; x < width; ++x) {
        pixels[static_cast<std::size_t>(y) * width + x] =
            random() % 4 == 0 ? static_cast<std::uint8_t>(random() % colours)
                              : static_cast<std::uint8_t>((x / block + y / 3) % colours);
      }
    }
    cases.push_back({"random " + std::to_string(i), width, height, [pixels, width](int x, int y) {
                       return pixels[static_cast<std::size_t>(y) * width + x];
                     }});
  }
  return cases;
}

// Every pixel decodes to its colour, or with a transparent background to nothing where it has
// colour 0; registers are set once each, for the colours the image paints; repeats are written
// where they are shorter and only there; bands are six rows, no sixel is beyond the image, no
// colour's line ends in blank sixels, and no graphics newline follows the last band, which
// would move the terminal's cursor a band further down.
TEST(SixelTest, PaintsEveryPixelInItsColourInTheFewestBytesItsRulesAllow) {
  const vga::ScreenPalette& palette = DemoScreen().palette;
  for (const SixelCase& c : Cases()) {
    vga::Framebuffer framebuffer;
    vga::ResetFramebuffer(framebuffer, c.width, c.height);
    std::set<int> colours;
    for (int y = 0; y < c.height; ++y) {
      for (int x = 0; x < c.width; ++x) {
        framebuffer.pixels[static_cast<std::size_t>(y) * c.width + x] = c.pixel(x, y);
        colours.insert(c.pixel(x, y));
      }
    }
    for (const bool transparent : {false, true}) {
      SCOPED_TRACE(c.name + (transparent ? ", transparent background" : ""));
      const std::string data = terminal::SixelImage(framebuffer, palette, transparent);
      const DecodedImage image = DecodeSixelImage(data);
      ASSERT_EQ(image.width, c.width);
      ASSERT_EQ(image.height, c.height);
      int wrong = 0;
      for (std::size_t i = 0; i < image.pixels.size(); ++i) {
        const std::uint8_t index = framebuffer.pixels[i];
        wrong += transparent && index == 0
                     ? image.alpha[i] != 0
                     : image.alpha[i] != 255 ||
                           MaxChannelDifference(image.pixels[i], ToRgb(palette[index])) > 1.3;
      }
      EXPECT_EQ(wrong, 0);

      const std::size_t start = data.find('q') + 1;
      const std::string body = data.substr(start, data.size() - start - 2);
      std::set<int> defined, expected = colours;
      if (transparent) expected.erase(0);
      for (const int reg : NumbersAfter(body, "#", ";2;")) {
        EXPECT_TRUE(defined.insert(reg).second) << "register set twice";
      }
      EXPECT_EQ(defined, expected);
      for (const int count : NumbersAfter(body, "!", "")) {
        EXPECT_GE(count, 4) << "a repeat longer than the sixels written out";
      }
      EXPECT_FALSE(HasFourEqualSixels(body)) << "four equal sixels not repeated";
      EXPECT_FALSE(HasBlankLineEnd(body)) << "a line ends blank";
      EXPECT_EQ(std::count(body.begin(), body.end(), '-'), (c.height + 5) / 6 - 1);
      EXPECT_EQ(data.substr(data.size() - 2), "\x1b\\");
    }
  }
}

// A band of one colour is one register selection and one repeat, whatever its height.
TEST(SixelTest, ABandOfOneColourIsOneRepeat) {
  vga::Framebuffer framebuffer;
  vga::ResetFramebuffer(framebuffer, 200, 8);
  EXPECT_EQ(terminal::SixelImage(framebuffer, DemoScreen().palette, false),
            "\x1bP0;1;0q\"1;1;200;8#0;2;0;0;0#0!200~-#0!200B\x1b\\");
}

}  // namespace
