/*
 * Checks the demo in three ways: the grey ramp's port writes inside this process, the demo
 * program's status and messages as a child process, and the finished screen read back from a PNG
 * file. The screen tests share one picture, made once by the tool before the first of them, and
 * only read it. Some check single properties such as lit rows, colours and line ends; the last
 * compares the whole picture with a stored golden one.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "demo/demo.h"
#include "display/display.h"
#include "platform/bgi/bgi.h"
#include "platform/bgi/library.h"
#include "platform/devices/chooser.h"
#include "platform/png/png_file.h"
#include "platform/vga/dac.h"
#include "tests/support/process.h"
#include "tests/support/screen.h"

namespace {

constexpr const char* GuardLine = "BGI Error: Graphics not initialized (use InitGraph)\n";

using GreyRampTest = test::GraphicsTest;

TEST_F(GreyRampTest, MatchesTheRampTable) {
  // Each level is 63 less 3.5 a step, with halves rounded up: step 3 is 52.5, so 53, and step 14
  // is 14.
  const int levels[15] = {63, 60, 56, 53, 49, 46, 42, 39, 35, 32, 28, 25, 21, 18, 14};
  for (int step = 0; step < 15; ++step) EXPECT_EQ(GreyRamp(step), levels[step]) << step;
}

TEST_F(GreyRampTest, GoesToTheDacRegistersBehindColours15DownTo1InOrder) {
  test::OpenHeadlessScreen();
  InitDisplay();
  std::vector<std::pair<std::uint16_t, std::uint8_t>> writes;
  // Tracing starts after the screen is set up, so the list holds the writes of LoadGreyRamp alone.
  bgi::SetPortTrace(
      [&](std::uint16_t port, std::uint8_t value) { writes.emplace_back(port, value); });
  LoadGreyRamp();
  bgi::SetPortTrace({});

  // Colours 15 to 8 sit behind registers 63 to 56 and the rest behind their own numbers, except
  // colour 6, which is register 20.
  const std::pair<int, int> registerAndLevel[15] = {
      {63, 63}, {62, 60}, {61, 56}, {60, 53}, {59, 49}, {58, 46}, {57, 42}, {56, 39},
      {7, 35},  {20, 32}, {5, 28},  {4, 25},  {3, 21},  {2, 18},  {1, 14}};
  std::vector<std::pair<std::uint16_t, std::uint8_t>> expected;
  for (const auto& [reg, level] : registerAndLevel) {
    expected.emplace_back(0x3C8, reg);
    // The same level goes to red, green and blue, so each colour takes four writes, 60 in all.
    for (int channel = 0; channel < 3; ++channel) expected.emplace_back(0x3C9, level);
  }
  EXPECT_EQ(writes, expected);
  // Colour 0 has no step in the ramp, so the background stays black.
  EXPECT_EQ(vga::TheAdapter.dac.registers[0], (vga::DacRegister{0, 0, 0}));
  CloseGraph();
}

TEST_F(GreyRampTest, ReachesTheDacEvenWhenInitGraphFailed) {
  device::SetDeviceCandidates({});
  // Captured and dropped, to keep the expected complaint out of the test's own output.
  testing::internal::CaptureStderr();
  InitDisplay();
  testing::internal::GetCapturedStderr();
  // Register 63 is already full white in the standard set, so without clearing it the check below
  // could pass with nothing written.
  vga::TheAdapter.dac.registers[63] = {};
  LoadGreyRamp();
  EXPECT_EQ(vga::TheAdapter.dac.registers[63], (vga::DacRegister{63, 63, 63}));
  EXPECT_EQ(vga::TheAdapter.dac.registers[1], (vga::DacRegister{14, 14, 14}));
  // The call ends the process, so it runs in a child and the tests here go on.
  EXPECT_EXIT(DrawSampleLines(), ::testing::ExitedWithCode(1), std::string("^") + "BGI Error");
}

// Whatever desktop the environment names and cannot be reached, standard error holds the
// program's own two lines only: why no display opened, then the guard.
TEST(DemoProcessTest, WithoutAnyDisplayEndsOnTheGuardInItsOwnWords) {
  const std::vector<std::vector<std::string>> environments = {
      {},
      {"DISPLAY=:77"},
      {"WAYLAND_DISPLAY=nowhere"},
      {"DISPLAY=:77", "WAYLAND_DISPLAY=nowhere"},
      {"DISPLAY=:77", "WAYLAND_DISPLAY=nowhere", "XDG_RUNTIME_DIR=/nonexistent"},
  };
  for (const std::vector<std::string>& set : environments) {
    // The three variables are removed first, so the desktop the tests themselves run under cannot
    // leak into a case.
    std::vector<std::string> argv = {"/usr/bin/env",    "-u", "DISPLAY",        "-u",
                                     "WAYLAND_DISPLAY", "-u", "XDG_RUNTIME_DIR"};
    argv.insert(argv.end(), set.begin(), set.end());
    // The extra arguments have to change nothing: status and messages are expected as without
    // them.
    argv.insert(argv.end(), {test::DemoPath(), "ignored", "--arguments"});
    const test::ProcessResult result = test::RunProcess(argv);
    const std::string shown = set.empty() ? "no desktop" : set.back();
    EXPECT_EQ(result.exitStatus, 1) << shown;
    EXPECT_EQ(result.out, "") << shown;
    const std::size_t firstEnd = result.err.find('\n');
    // Has to stop here on failure: npos + 1 is 0, and the guard check below would then look at the
    // whole output.
    ASSERT_NE(firstEnd, std::string::npos) << shown;
    EXPECT_EQ(result.err.rfind("varnok52-demo: no display: ", 0), 0u)
        << shown << ": " << result.err;
    // Compares all that follows the first newline, so a third line from some library fails too.
    EXPECT_EQ(result.err.substr(firstEnd + 1), GuardLine) << shown << ": " << result.err;
  }
}

// A reason that shows what the environment gave shows it escaped: one line, nothing a terminal
// would act on.
TEST(DemoProcessTest, ReasonsShowControlBytesEscaped) {
  const test::ProcessResult result =
      test::RunProcess({"/usr/bin/env", "-u", "DISPLAY", "-u", "WAYLAND_DISPLAY",
                        "VARNOK52_TERMINAL=x\x1b]0;TITLE\a\nmore", test::DemoPath()});
  EXPECT_EQ(result.exitStatus, 1);
  EXPECT_EQ(result.err.find('\x1b'), std::string::npos) << result.err;
  // The escape byte shows as \x1b, the bell as \x07 and the newline as \n, so the value stays
  // within its quotes.
  EXPECT_NE(result.err.find("got \"x\\x1b]0;TITLE\\x07\\nmore\"\n"), std::string::npos)
      << result.err;
  EXPECT_EQ(result.err.substr(result.err.find('\n') + 1), GuardLine) << result.err;
}

// In contrast to a missing display, neither a reason nor the guard line is written, and the status
// is 0 instead of 1.
TEST(DemoProcessTest, DamagedDriverEndsSilentlyWithStatusZero) {
  const test::ProcessResult result = test::RunProcess({test::DamagedDriverDemoPath()});
  EXPECT_EQ(result.exitStatus, 0);
  EXPECT_EQ(result.out, "");
  EXPECT_EQ(result.err, "");
}

// The demo screen as `varnok52 screenshot` writes it, read back from the PNG file.
class DemoScreenTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    directory_ = std::make_unique<test::TemporaryDirectory>();
    const std::string path = directory_->path() + "/demo.png";
    const test::ProcessResult result = test::RunTool({"screenshot", path});
    ASSERT_EQ(result.exitStatus, 0) << result.err;
    auto image = png::ReadPng(path);
    // The image may be taken out of the result only after this check.
    ASSERT_TRUE(image) << image.error();
    screen_ = std::make_unique<png::IndexedImage>(std::move(*image));
  }
  // The directory lives until here because the golden test still copies demo.png out of it.
  static void TearDownTestSuite() {
    screen_.reset();
    directory_.reset();
  }

  // No bounds check: x has to be 0..639 and y 0..479, with the width taken as 640.
  static int Pixel(int x, int y) { return screen_->indices[static_cast<std::size_t>(y) * 640 + x]; }

  static std::set<int> LitRows() {
    std::set<int> rows;
    for (int y = 0; y < 480; ++y) {
      for (int x = 0; x < 640; ++x) {
        if (Pixel(x, y) != 0) rows.insert(y);
      }
    }
    return rows;
  }

  // Colours found in row y between x1 and x2.
  static std::set<int> ColoursIn(int y, int x1 = 0, int x2 = 639) {
    // Background is left out, so a row drawn in one colour gives a set of one, and a blank row an
    // empty set.
    std::set<int> colours;
    for (int x = x1; x <= x2; ++x) {
      if (Pixel(x, y) != 0) colours.insert(Pixel(x, y));
    }
    return colours;
  }

  // Static, because each test gets a fixture object of its own while the picture is shared.
  static inline std::unique_ptr<test::TemporaryDirectory> directory_;
  static inline std::unique_ptr<png::IndexedImage> screen_;
};

TEST_F(DemoScreenTest, IsA640By480PaletteImageOfTheGreyRamp) {
  ASSERT_EQ(screen_->width, 640);
  ASSERT_EQ(screen_->height, 480);
  ASSERT_EQ(screen_->palette.size(), 16u);
  EXPECT_EQ(screen_->palette[0], (vga::Rgb8{0, 0, 0}));
  for (int c = 1; c < 16; ++c) {
    // Colour c takes ramp step 15 - c: colour 15 is step 0, level 63, grey 255; colour 1 is step
    // 14, level 14, grey 57.
    const std::uint8_t grey = vga::DacLevelTo8Bit(GreyRamp(15 - c));
    EXPECT_EQ(screen_->palette[static_cast<std::size_t>(c)], (vga::Rgb8{grey, grey, grey})) << c;
  }
}

TEST_F(DemoScreenTest, LinesOccupyTheirRowsAndNothingIsBelowThePrompt) {
  // Five lines are 15 rows high. The prompt takes 16, its shadow reaching one row further down, to
  // 175.
  std::set<int> expected;
  for (const auto& [first, last] :
       {std::pair{0, 14}, {40, 54}, {60, 74}, {100, 114}, {120, 134}, {160, 175}}) {
    for (int y = first; y <= last; ++y) expected.insert(y);
  }
  EXPECT_EQ(LitRows(), expected);
}

TEST_F(DemoScreenTest, RowsCarryTheirRampColours) {
  for (int r = 0; r < 15; ++r) {
    // The title brightens downwards, from colour 1 to 15, while the alphabet and the digits run
    // the other way.
    EXPECT_EQ(ColoursIn(r), std::set<int>{r + 1}) << "title row " << r;
    EXPECT_EQ(ColoursIn(40 + r), std::set<int>{15}) << "credit row " << r;
    EXPECT_EQ(ColoursIn(60 + r), std::set<int>{15}) << "date row " << r;
    EXPECT_EQ(ColoursIn(100 + r), std::set<int>{15 - r}) << "alphabet row " << r;
    EXPECT_EQ(ColoursIn(120 + r), std::set<int>{15 - r}) << "digit row " << r;
  }
}

TEST_F(DemoScreenTest, LinesEndWhereTheirLastGlyphsDo) {
  int rightmostDigit = -1;
  int rightmostLetter = -1;
  for (int r = 0; r < 15; ++r) {
    for (int x = 0; x < 640; ++x) {
      if (Pixel(x, 120 + r) != 0) rightmostDigit = std::max(rightmostDigit, x);
      if (Pixel(x, 100 + r) != 0) rightmostLetter = std::max(rightmostLetter, x);
    }
  }
  EXPECT_EQ(rightmostLetter, 342);
  EXPECT_LT(rightmostDigit, 119);  // the punctuation after the 9 draws nothing
}

TEST_F(DemoScreenTest, PromptShowsTheShadowsOppositeRamp) {
  bool shadowSeen = false;
  for (int y = 160; y <= 175; ++y) {
    for (int x = 0; x < 640; ++x) {
      const int colour = Pixel(x, y);
      if (colour == 0) continue;
      // The text falls from 15 and the shadow rises from 0: row 165 may hold only 10 and 5. The
      // two add up to 15, an odd number, so they differ in every row.
      EXPECT_TRUE(colour == y - 160 || colour == 175 - y) << x << "," << y;
      if (colour == y - 160 && colour != 175 - y) shadowSeen = true;
    }
  }
  // The loop alone would also accept a prompt drawn without its shadow.
  EXPECT_TRUE(shadowSeen);
}

TEST_F(DemoScreenTest, EqualsTheGoldenPicture) {
  const std::string golden = VARNOK52_GOLDEN_DIR "/demo.png";
  const std::string actual = directory_->path() + "/demo.png";
  // With this variable set, the stored picture is replaced by the current one and nothing is
  // compared.
  if (std::getenv("VARNOK52_UPDATE_GOLDEN") != nullptr) {
    std::filesystem::copy_file(actual, golden, std::filesystem::copy_options::overwrite_existing);
    GTEST_SKIP() << "golden picture rewritten: look at it before committing";
  }
  const auto expected = png::ReadPng(golden);
  ASSERT_TRUE(expected) << expected.error();
  // Compares pixels and palette instead of file bytes, so the same picture packed differently
  // still passes.
  if (expected->indices == screen_->indices && expected->palette == screen_->palette) return;

  // Keep the actual picture and a diff (changed pixels white) beside the build for a look.
  const std::string keep = std::string(VARNOK52_TEST_OUTPUT_DIR) + "/demo-actual.png";
  // Copied out because the temporary directory goes away with the suite.
  std::filesystem::copy_file(actual, keep, std::filesystem::copy_options::overwrite_existing);
  vga::Framebuffer diff;
  vga::ResetFramebuffer(diff, 640, 480);
  for (std::size_t i = 0; i < diff.pixels.size(); ++i) {
    diff.pixels[i] = expected->indices[i] == screen_->indices[i] ? 0 : 15;
  }
  // The diff uses only indices 0 and 15, so the black entries between them do not matter.
  vga::ScreenPalette blackWhite{};
  blackWhite[15] = {255, 255, 255};
  const auto diffPng = png::EncodePng(diff, blackWhite);
  // A diff that cannot be encoded is left out; the failure below is reported either way.
  if (diffPng) {
    std::ofstream(std::string(VARNOK52_TEST_OUTPUT_DIR) + "/demo-diff.png", std::ios::binary)
        .write(reinterpret_cast<const char*>(diffPng->data()),
               static_cast<std::streamsize>(diffPng->size()));
  }
  ADD_FAILURE() << "screen differs from " << golden << ": see " << keep << " and demo-diff.png";
}

}  // namespace
