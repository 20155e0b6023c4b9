#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "display/display.h"
#include "platform/bgi/bgi.h"
#include "platform/vga/attribute_palette.h"
#include "platform/vga/vga.h"
#include "tests/support/screen.h"

namespace {

TEST(DisplayTest, PaletteMapIsZeroUntilInitDisplayFillsIt) {
  // A fresh process, so no earlier test has filled the map.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  // Each condition that broke is named on the child's standard error, shown when it fails.
  EXPECT_EXIT(
      {
        std::string broken;
        if (!std::all_of(PaletteMap.begin(), PaletteMap.end(), [](auto e) { return e == 0; })) {
          broken += "PaletteMap not zero before InitDisplay\n";
        }
        test::OpenHeadlessScreen();
        CloseGraph();
        InitDisplay();
        if (PaletteMap != DefaultPaletteValues) broken += "PaletteMap not the default palette\n";
        if (PaletteMap[6] != 20) broken += "PaletteMap[6] not 20\n";
        if (PaletteMap[15] != 63) broken += "PaletteMap[15] not 63\n";
        std::fputs(broken.c_str(), stderr);
        std::exit(broken.empty() ? 0 : 3);
      },
      ::testing::ExitedWithCode(0), "");
}

TEST(DisplayTest, DacRegistersChangeTheColoursOnScreen) {
  test::OpenHeadlessScreen();
  SetDacRegister(63, 63, 63, 63);
  SetDacRegister(20, 0, 0, 0);
  const vga::ScreenPalette palette = vga::CurrentScreenPalette(vga::TheAdapter);
  EXPECT_EQ(palette[15], (vga::Rgb8{255, 255, 255}));
  EXPECT_EQ(palette[6], (vga::Rgb8{0, 0, 0}));
  EXPECT_EQ(palette[1], (vga::Rgb8{0, 0, 170}));  // untouched: standard blue
  CloseGraph();
}

}  // namespace
