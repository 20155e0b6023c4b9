#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>

#include "display/display.h"
#include "platform/bgi.h"
#include "platform/vga/attribute_palette.h"
#include "platform/vga/vga.h"
#include "tests/support/screen.h"

namespace {

TEST(DisplayTest, PaletteMapIsZeroUntilInitDisplayFillsIt) {
  // A fresh process, so no earlier test has filled the map.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        const bool zeroBefore =
            std::all_of(PaletteMap.begin(), PaletteMap.end(), [](auto e) { return e == 0; });
        test::OpenHeadlessScreen();
        CloseGraph();
        InitDisplay();
        const bool filled =
            PaletteMap == DefaultPaletteValues && PaletteMap[6] == 20 && PaletteMap[15] == 63;
        std::exit(zeroBefore && filled ? 0 : 3);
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
