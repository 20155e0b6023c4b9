#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "demo/demo.h"
#include "display/display.h"
#include "platform/png/png_file.h"
#include "platform/vga/dac.h"
#include "tests/support/process.h"
#include "tools/picture/text_picture.h"

namespace {

// A picture of `varnok52 render` as rows of text: '.' for colour index 0, else its hex digit.
struct Picture {
  int width = 0;
  int height = 0;
  std::vector<std::string> rows;
  std::vector<vga::Rgb8> palette;

  char At(int x, int y) const {
    return rows[static_cast<std::size_t>(y)][static_cast<std::size_t>(x)];
  }
};

// The colours `render` shows colour indices in: the demo's greys (black, then the grey ramp), or
// the mode's own (vga): the standard colours through the default palette.
vga::ScreenPalette ShownPalette(bool vga) {
  vga::ScreenPalette shown{};
  for (std::size_t c = 0; c < shown.size(); ++c) {
    const vga::DacRegister standard = vga::StandardEgaColour(DefaultPaletteValues[c]);
    const std::uint8_t level = c == 0 ? 0 : vga::DacLevelTo8Bit(GreyRamp(15 - static_cast<int>(c)));
    shown[c] =
        vga ? vga::Rgb8{vga::DacLevelTo8Bit(standard.red), vga::DacLevelTo8Bit(standard.green),
                        vga::DacLevelTo8Bit(standard.blue)}
            : vga::Rgb8{level, level, level};
  }
  return shown;
}

// The PNG holds only the colours it uses: each pixel's colour index is the one `shown` shows in
// its entry's colour. (A greyscale file's entries are all its depth's greys, used or not.)
Picture ReadPicture(const std::string& path, bool vga = false) {
  const auto image = png::ReadPng(path);
  EXPECT_TRUE(image) << image.error();
  Picture picture;
  if (!image) return picture;
  picture.width = image->width;
  picture.height = image->height;
  picture.palette = image->palette;
  const vga::ScreenPalette shown = ShownPalette(vga);
  const auto digitOf = [&](std::uint8_t entry) {
    const auto index = std::find(shown.begin(), shown.end(), image->palette[entry]) - shown.begin();
    EXPECT_LT(index, 16) << "a colour render does not show";
    return index == 0 ? '.' : "0123456789abcdef"[index % 16];
  };
  for (int y = 0; y < image->height; ++y) {
    std::string row;
    for (int x = 0; x < image->width; ++x) {
      row += digitOf(image->indices[static_cast<std::size_t>(y * image->width + x)]);
    }
    picture.rows.push_back(row);
  }
  return picture;
}

// Runs `varnok52 render --quiet ARGS -o FILE -- TEXT` and reads the picture back.
Picture Render(const std::string& text, std::vector<std::string> args = {}) {
  test::TemporaryDirectory directory;
  const std::string path = directory.path() + "/render.png";
  args.insert(args.begin(), {"render", "--quiet"});
  args.insert(args.end(), {"-o", path, "--", text});
  const test::ProcessResult result = test::RunTool(args);
  EXPECT_EQ(result.exitStatus, 0) << result.err;
  EXPECT_EQ(result.err, "");
  return ReadPicture(path, std::find(args.begin(), args.end(), "vga") != args.end());
}

// `top` laid over `bottom`: its pixels of colour index 0 leave `bottom` showing.
Picture Overlay(Picture bottom, const Picture& top) {
  for (int y = 0; y < bottom.height; ++y) {
    for (int x = 0; x < bottom.width; ++x) {
      if (top.At(x, y) != '.')
        bottom.rows[static_cast<std::size_t>(y)][static_cast<std::size_t>(x)] = top.At(x, y);
    }
  }
  return bottom;
}

TEST(RenderTest, TheDemosSevenCallsOverlaidGiveTheDemoScreen) {
  struct Call {
    const char* text;
    const char* at;
    const char* colour;
  };
  // The demo's lines in its order. None of their colour codes draws colour index 0, so laying
  // each picture's other pixels over the ones before is what drawing them on one screen does.
  const Call calls[] = {
      {"VARNOK52", "0,0", "1001"},
      {"by Talvenor - Quibbet", "0,40", "15"},
      {"updated oct. 1996", "0,60", "15"},
      {"abcdefghijklmnopqrstuvwxyz", "0,100", "2001"},
      {"0123456789!?.,:;+-=*()$&%", "0,120", "2001"},
      {"Press a key...", "1,161", "1001"},
      {"Press a key...", "0,160", "2001"},
  };
  Picture overlaid;
  for (const Call& call : calls) {
    const Picture line = Render(call.text, {"--size", "640x480", "--at", call.at, "--colour",
                                            call.colour, "--spacing", "1"});
    overlaid = overlaid.rows.empty() ? line : Overlay(overlaid, line);
  }

  test::TemporaryDirectory directory;
  const std::string path = directory.path() + "/demo.png";
  const test::ProcessResult screenshot = test::RunTool({"screenshot", path});
  ASSERT_EQ(screenshot.exitStatus, 0) << screenshot.err;
  const Picture demo = ReadPicture(path);
  ASSERT_EQ(overlaid.width, 640);
  ASSERT_EQ(overlaid.height, 480);
  EXPECT_EQ(overlaid.rows, demo.rows);
}

TEST(RenderTest, FittedCanvasHoldsThePixelsAndReachesTheFinalPen) {
  struct Case {
    const char* text;
    std::vector<std::string> args;
    int width;
    int height;
  };
  const Case cases[] = {
      {"I", {"--spacing", "1"}, 5, 15},
      {"W", {"--spacing", "0"}, 18, 15},
      {"a b", {}, 16 + 1 + 10 + 13 + 1, 15},
      {"HI", {"--at", "5,20"}, 5 + 12 + 5, 35},
      {"", {}, 1, 15},
      {"   ", {}, 30, 15},
      {"!?", {"--at", "0,-100"}, 1, 15},
      {"HI", {"--at", "9000,-100"}, 1, 15},  // above the rows: dropped, however far to the right
      {"HHH", {"--spacing", "-30"}, 9, 15},  // the pen goes back: the first H is the widest
  };
  for (const Case& c : cases) {
    const Picture picture = Render(c.text, c.args);
    EXPECT_EQ(picture.width, c.width) << c.text;
    EXPECT_EQ(picture.height, c.height) << c.text;
  }
}

// The need the web page reports when a text is too large: the fitted canvas where there is one,
// and beyond the 16-bit pen the size the text would take.
TEST(RenderTest, TextExtentIsTheFittedCanvasAndTheRealNeedBeyondIt) {
  struct Case {
    std::string text;
    std::int16_t spacing;
    std::int16_t lineGap;
    picture::Point16 at;
    int width;
    int height;
  };
  const Case cases[] = {
      {"W", 0, 5, {}, 18, 15},
      {"a b", 1, 5, {}, 16 + 1 + 10 + 13 + 1, 15},
      {"HI\nH", 1, 5, {5, 20}, 5 + 12 + 5, 20 + 15 + 5 + 15},
      {"", 1, 5, {}, 1, 15},
      {"!?", 1, 5, {0, -100}, 1, 15},
      {"HHH", -30, 5, {}, 9, 15},
      {"I\nI\nI", 1, -20, {}, 5, 15},
      {std::string(2000, 'W'), 1, 5, {}, 2000 * 19, 15},
      {std::string(600, '\n'), 1, 5, {}, 1, 600 * 20 + 15},
  };
  for (const Case& c : cases) {
    picture::TextOptions options;
    options.spacing = c.spacing;
    options.lineGap = c.lineGap;
    options.at = c.at;
    const picture::CanvasSize extent = picture::TextExtent(c.text, options);
    EXPECT_EQ(std::pair(extent.width, extent.height), std::pair(c.width, c.height))
        << c.text.substr(0, 10);
    const auto picture = picture::DrawTextPicture(c.text, options);
    const bool fits = c.width <= picture::MaxCanvasSide && c.height <= picture::MaxCanvasSide;
    ASSERT_EQ(static_cast<bool>(picture), fits) << (picture ? "" : picture.error());
    if (fits) {
      EXPECT_EQ(std::pair(picture->canvas.width, picture->canvas.height),
                std::pair(c.width, c.height))
          << c.text;
    }
  }
}

TEST(RenderTest, RampCodesThatReachSixteenLeaveARowBlank) {
  struct Case {
    const char* code;
    int blankRow;
    int firstColour;  // of row 0, or of row 1 when row 0 is the blank one
  };
  for (const Case& c : {Case{"1002", 14, 2}, Case{"2002", 0, 15}}) {
    const Picture picture = Render("H", {"--colour", c.code});
    EXPECT_EQ(picture.rows[static_cast<std::size_t>(c.blankRow)], std::string(12, '.')) << c.code;
    const std::size_t checked = c.blankRow == 0 ? 1 : 0;
    EXPECT_EQ(picture.rows[checked][0], "0123456789abcdef"[c.firstColour]) << c.code;
  }
}

TEST(RenderTest, PalettesAreTheDemosGreysOrTheModesColours) {
  // A ramp uses every colour: the file's palette is then all sixteen, in colour order.
  const Picture grey = Render("A", {"--colour", "1001"});
  const Picture vga = Render("A", {"--colour", "1001", "--palette", "vga"});
  const vga::ScreenPalette greys = ShownPalette(false);
  const vga::ScreenPalette standard = ShownPalette(true);
  EXPECT_EQ(grey.palette, std::vector<vga::Rgb8>(greys.begin(), greys.end()));
  EXPECT_EQ(vga.palette, std::vector<vga::Rgb8>(standard.begin(), standard.end()));
  EXPECT_EQ(vga.rows, grey.rows);
}

TEST(RenderTest, TextAfterDoubleDashMayStartWithAHyphen) {
  EXPECT_EQ(Render("-abc").rows, Render("abc").rows);
}

TEST(RenderTest, DashWritesTheSamePngToStandardOutput) {
  test::TemporaryDirectory directory;
  const std::string path = directory.path() + "/hi.png";
  const test::ProcessResult toFile = test::RunTool({"render", "-o", path, "HI"});
  const test::ProcessResult toOut = test::RunTool({"render", "-o", "-", "HI"});
  ASSERT_EQ(toFile.exitStatus, 0) << toFile.err;
  ASSERT_EQ(toOut.exitStatus, 0) << toOut.err;
  std::ifstream file(path, std::ios::binary);
  const std::string written((std::istreambuf_iterator<char>(file)),
                            std::istreambuf_iterator<char>());
  EXPECT_EQ(toOut.out, written);
  EXPECT_EQ(toOut.out.substr(1, 3), "PNG");
}

}  // namespace
