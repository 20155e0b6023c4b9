#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

#include "platform/os/output_file.h"
#include "platform/png/palette_png.h"
#include "tests/support/process.h"

namespace {

vga::Framebuffer SmallPicture() {
  vga::Framebuffer picture;
  vga::ResetFramebuffer(picture, 7, 3);
  for (std::size_t i = 0; i < picture.pixels.size(); ++i) {
    picture.pixels[i] = static_cast<std::uint8_t>(i % 16);
  }
  return picture;
}

vga::ScreenPalette SomePalette() {
  vga::ScreenPalette palette;
  for (std::size_t c = 0; c < palette.size(); ++c) {
    palette[c] = {static_cast<std::uint8_t>(c * 16), static_cast<std::uint8_t>(255 - c),
                  static_cast<std::uint8_t>(c * 3)};
  }
  return palette;
}

std::string ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream content;
  content << in.rdbuf();
  return content.str();
}

platform::Result<> WriteText(const std::string& path, const std::string& text) {
  return os::WriteFileWhole(path,
                            {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()});
}

TEST(PalettePngTest, ReadsBackTheIndicesAndPaletteWritten) {
  test::TemporaryDirectory directory;
  const std::string path = directory.path() + "/small.png";
  const auto bytes = png::EncodePalettePng(SmallPicture(), SomePalette());
  ASSERT_TRUE(bytes) << bytes.error();
  const auto written = os::WriteFileWhole(path, *bytes);
  ASSERT_TRUE(written) << written.error();

  const auto image = png::ReadPalettePng(path);
  ASSERT_TRUE(image) << image.error();
  EXPECT_EQ(image->width, 7);
  EXPECT_EQ(image->height, 3);
  EXPECT_EQ(image->indices, SmallPicture().pixels);
  const vga::ScreenPalette palette = SomePalette();
  EXPECT_EQ(image->palette, std::vector<vga::Rgb8>(palette.begin(), palette.end()));
  // IHDR: colour type 3 (palette) at a bit depth of 4 or 8.
  const std::string file = ReadAll(path);
  EXPECT_EQ(file[25], 3);
  EXPECT_TRUE(file[24] == 4 || file[24] == 8);
}

TEST(OutputFileTest, ReplacesAnExistingFileAndLeavesNoTemporaryFile) {
  test::TemporaryDirectory directory;
  const std::string path = directory.path() + "/out.txt";
  ASSERT_TRUE(WriteText(path, "first"));
  ASSERT_TRUE(WriteText(path, "second"));
  EXPECT_EQ(ReadAll(path), "second");
  EXPECT_EQ(directory.Entries(), std::vector<std::string>{"out.txt"});
}

TEST(OutputFileTest, ReplacesTheFileBehindASymbolicLink) {
  test::TemporaryDirectory directory;
  const std::string target = directory.path() + "/target.txt";
  const std::string link = directory.path() + "/link.txt";
  ASSERT_TRUE(WriteText(target, "old"));
  std::filesystem::create_symlink(target, link);
  ASSERT_TRUE(WriteText(link, "new"));
  EXPECT_TRUE(std::filesystem::is_symlink(link));
  EXPECT_EQ(ReadAll(target), "new");
}

TEST(OutputFileTest, FailuresSayWhyAndLeaveNothingBehind) {
  test::TemporaryDirectory directory;
  const std::string missing = directory.path() + "/no/such/folder/x.png";
  const auto intoMissing = WriteText(missing, "data");
  ASSERT_FALSE(intoMissing);
  EXPECT_EQ(intoMissing.error(), "cannot write " + missing + ": No such file or directory");
  EXPECT_TRUE(directory.Entries().empty());

  const auto full = WriteText("/dev/full", "data");
  ASSERT_FALSE(full);
  EXPECT_EQ(full.error(), "cannot write /dev/full: No space left on device");
  struct stat status {};
  ASSERT_EQ(stat("/dev/full", &status), 0);
  EXPECT_TRUE(S_ISCHR(status.st_mode));  // written to, never replaced
}

TEST(OutputFileTest, WritesIntoAPipeDirectly) {
  test::TemporaryDirectory directory;
  const std::string fifo = directory.path() + "/fifo";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  std::string received;
  std::thread reader([&] { received = ReadAll(fifo); });
  EXPECT_TRUE(WriteText(fifo, "through the pipe"));
  reader.join();
  EXPECT_EQ(received, "through the pipe");
}

TEST(ScreenshotProcessTest, UnwritableTargetsFailWithOneLineAndNoFile) {
  test::TemporaryDirectory directory;
  const std::string missing = directory.path() + "/missing/demo.png";
  struct Case {
    std::string path;
    std::string err;
  };
  const Case cases[] = {
      {"/dev/full", "varnok52: cannot write /dev/full: No space left on device\n"},
      {missing, "varnok52: cannot write " + missing + ": No such file or directory\n"},
      {directory.path(), "varnok52: cannot write " + directory.path() + ": Is a directory\n"},
  };
  for (const Case& c : cases) {
    const test::ProcessResult result = test::RunTool({"screenshot", c.path});
    EXPECT_EQ(result.exitStatus, 1) << c.path;
    EXPECT_EQ(result.err, c.err);
  }
  EXPECT_TRUE(directory.Entries().empty());
}

}  // namespace
