/*
 * Checks the graphics library below the text drawing: entering a mode, the current colour, lines,
 * and the errors for a missing display, mode or driver. Drawing tests open a small headless
 * screen, call SetColor or Line and compare the rows read back. Failures show in two ways:
 * InitGraph and RegisterBGIdriver report a code, while drawing without a mode ends the process,
 * which is why those calls run as death tests.
 */
#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "platform/bgi/bgi.h"
#include "platform/bgi/driver_image.h"
#include "platform/bgi/library.h"
#include "platform/devices/chooser.h"
#include "platform/vga/vga.h"
#include "tests/support/screen.h"

namespace {

constexpr const char* GuardMessage = "^BGI Error: Graphics not initialized \\(use InitGraph\\)\n$";

using GraphTest = test::GraphicsTest;

TEST_F(GraphTest, EnteringTheModeGivesTheLibraryDefaults) {
  // Two registers are given other values first, so the test fails if entering the mode leaves the
  // old ones in place.
  vga::TheAdapter.dac.registers[0] = {5, 5, 5};
  vga::TheAdapter.dac.registers[63] = {1, 2, 3};
  test::OpenHeadlessScreen();
  const vga::Adapter& adapter = vga::TheAdapter;
  EXPECT_EQ(adapter.framebuffer.width, 640);
  EXPECT_EQ(adapter.framebuffer.height, 480);
  EXPECT_EQ(test::RightmostLitColumn(), -1);
  EXPECT_EQ(bgi::CurrentColour(), 15);
  for (int index = 0; index < 64; ++index) {
    EXPECT_EQ(adapter.dac.registers[static_cast<std::size_t>(index)],
              vga::StandardEgaColour(index));
  }
  EXPECT_EQ(adapter.attributes, vga::StandardAttributePalette);
}

TEST_F(GraphTest, SetColorKeepsTheLowByteAndPixelsItsLowFourBits) {
  struct Case {
    std::int16_t colour;
    int current;
    char pixel;
  };
  // 269 is 0x10D, so its low byte is 13; -1 becomes 255 and shows as 15. 16 stays the current
  // colour, but its low four bits are 0, so the line comes out dark.
  const Case cases[] = {
      {5, 5, '5'}, {16, 16, '.'}, {269, 13, 'd'}, {-1, 255, 'f'}, {0x1234, 0x34, '4'}};
  for (const Case& c : cases) {
    test::OpenHeadlessScreen(4, 1);
    SetColor(c.colour);
    Line(1, 0, 2, 0);
    EXPECT_EQ(bgi::CurrentColour(), c.current) << c.colour;
    EXPECT_EQ(test::ScreenRows()[0], std::string(".") + c.pixel + c.pixel + ".") << c.colour;
  }
}

TEST_F(GraphTest, LinesAreInclusiveAndClipped) {
  test::OpenHeadlessScreen(6, 3);
  // The first two lines are cut to columns 0 to 2 and 4 to 5. The other four lie wholly below,
  // above, right and left of the 6 x 3 screen and must light nothing.
  Line(-10, 0, 2, 0);
  Line(4, 1, 40, 1);
  Line(-5, 3, 5, 3);
  Line(-5, -1, 5, -1);
  Line(6, 2, 9, 2);
  Line(-3, 2, -1, 2);
  const std::vector<std::string> expected = {"fff...", "....ff", "......"};
  EXPECT_EQ(test::ScreenRows(), expected);
}

TEST_F(GraphTest, SlantedLinesStepAlongTheMajorAxis) {
  test::OpenHeadlessScreen(8, 3);
  // Six columns across and two rows down: x advances by one per pixel, and y steps after columns 1
  // and 4. The second line runs upwards, so the order of its ends must not matter.
  Line(0, 0, 6, 2);
  Line(7, 2, 7, 0);
  const std::vector<std::string> expected = {"ff.....f", "..fff..f", ".....fff"};
  EXPECT_EQ(test::ScreenRows(), expected);
}

TEST_F(GraphTest, DrawingOutsideGraphicsModeHitsTheGuard) {
  CloseGraph();
  EXPECT_EXIT(SetColor(1), ::testing::ExitedWithCode(1), GuardMessage);
  EXPECT_EXIT(Line(0, 0, 1, 0), ::testing::ExitedWithCode(1), GuardMessage);
}

TEST_F(GraphTest, InitGraphFailsWhenNoDisplayOpens) {
  // With no candidates there is no display for InitGraph to open, although the driver itself is
  // registered.
  device::SetDeviceCandidates({});
  RegisterBGIdriver(EgaVgaDriver);
  std::int16_t driver = VGA;
  std::int16_t mode = VGAHi;
  testing::internal::CaptureStderr();
  InitGraph(driver, mode, "");
  const std::string err = testing::internal::GetCapturedStderr();
  // InitGraph takes both variables by reference and reports failure by overwriting `driver` with a
  // negative code.
  EXPECT_LT(driver, 0);
  EXPECT_EQ(bgi::ActiveDevice(), nullptr);
  EXPECT_NE(err.find("no display"), std::string::npos);
  EXPECT_EXIT(SetColor(1), ::testing::ExitedWithCode(1), GuardMessage);
}

TEST_F(GraphTest, InitGraphRefusesModesTheDriverLacks) {
  test::OpenHeadlessScreen();
  CloseGraph();
  std::int16_t driver = VGA;
  std::int16_t mode = 1;
  InitGraph(driver, mode, "");
  EXPECT_EQ(driver, bgi::ErrorInvalidMode);
  EXPECT_EQ(bgi::ActiveDevice(), nullptr);
}

TEST(DriverTest, RegistrationChecksTheImageHeader) {
  EXPECT_EQ(RegisterBGIdriver(EgaVgaDriver), VGA);

  // Seventeen bytes are enough to reach offset 16, the last one changed below.
  std::array<std::uint8_t, 17> image{};
  std::copy(EgaVgaDriver, EgaVgaDriver + image.size(), image.begin());
  // Works on a fresh copy, so each refusal is due to a single changed byte.
  auto damaged = [&](std::size_t at, std::uint8_t value) {
    auto copy = image;
    copy[at] = value;
    return RegisterBGIdriver(copy.data());
  };
  EXPECT_EQ(damaged(0, 'X'), bgi::ErrorInvalidDriver);
  EXPECT_EQ(damaged(7, 2), bgi::ErrorInvalidVersion);
  EXPECT_EQ(damaged(12, 0x03), bgi::ErrorInvalidDriver);  // checksum no longer adds up
  EXPECT_EQ(damaged(16, 0), bgi::ErrorInvalidDriver);
}

}  // namespace
