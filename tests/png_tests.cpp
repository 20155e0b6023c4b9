/*
 * Checks the PNG encoder and reader, the writing of whole files, and the screenshot tool's error
 * lines. Pictures are encoded, written with os::WriteFileWhole and read back, and a few header
 * bytes are looked at directly to see which colour type and depth were chosen. The file tests
 * cover replacing, symbolic links, devices, pipes and failures, with an eye to what is left in the
 * folder afterwards. Each test that writes files works in its own temporary directory.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

#include "platform/os/output_file.h"
#include "platform/png/png_file.h"
#include "tests/support/process.h"

namespace {

// Its 21 pixels use the indices 0 to 15 and then 0 to 4 again. The odd width of 7 means that, at 4
// bits a pixel, a row ends in the middle of a byte.
vga::Framebuffer SmallPicture() {
  vga::Framebuffer picture;
  vga::ResetFramebuffer(picture, 7, 3);
  for (std::size_t i = 0; i < picture.pixels.size(); ++i) {
    picture.pixels[i] = static_cast<std::uint8_t>(i % 16);
  }
  return picture;
}

// The green value differs from entry to entry, so swapped entries would show. No entry is a grey,
// which rules out a greyscale file.
vga::ScreenPalette SomePalette() {
  vga::ScreenPalette palette;
  for (std::size_t c = 0; c < palette.size(); ++c) {
    palette[c] = {static_cast<std::uint8_t>(c * 16), static_cast<std::uint8_t>(255 - c),
                  static_cast<std::uint8_t>(c * 3)};
  }
  return palette;
}

// Reads until the end of the stream, which for a pipe comes when the writer closes it. A file that
// cannot be opened gives an empty string.
std::string ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream content;
  content << in.rdbuf();
  return content.str();
}

// Passes the text's bytes without a closing zero.
platform::Result<> WriteText(const std::string& path, const std::string& text) {
  return os::WriteFileWhole(path,
                            {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()});
}

TEST(PngTest, ReadsBackTheIndicesAndPaletteWritten) {
  test::TemporaryDirectory directory;
  const std::string path = directory.path() + "/small.png";
  const auto bytes = png::EncodePng(SmallPicture(), SomePalette());
  ASSERT_TRUE(bytes) << bytes.error();
  const auto written = os::WriteFileWhole(path, *bytes);
  ASSERT_TRUE(written) << written.error();

  const auto image = png::ReadPng(path);
  ASSERT_TRUE(image) << image.error();
  EXPECT_EQ(image->width, 7);
  EXPECT_EQ(image->height, 3);
  EXPECT_EQ(image->indices, SmallPicture().pixels);
  const vga::ScreenPalette palette = SomePalette();
  EXPECT_EQ(image->palette, std::vector<vga::Rgb8>(palette.begin(), palette.end()));
  // IHDR: colour type 3 (palette) at a bit depth of 4 or 8.
  const std::string file = ReadAll(path);
  // The signature takes 8 bytes, the chunk's length and name 4 each, and width and height 4 each,
  // which puts the bit depth at byte 24 and the colour type at 25.
  EXPECT_EQ(file[25], 3);
  EXPECT_TRUE(file[24] == 4 || file[24] == 8);
}

// A picture is greyscale when every colour it uses is a grey of one depth (a multiple of 255,
// 85 or 17 at 1, 2 or 4 bits), at the shallowest such, if that is no deeper than a palette of
// its colours would be; and not when a transparent background's grey is also another colour's.
// Whichever it is, it reads back as the colours drawn.
TEST(PngTest, GreyPicturesAreGreyscaleAtTheirDepthOthersPaletteAndAllReadBackAsDrawn) {
  // One colour the picture uses, with the index it is drawn by. Index 0 is the background and
  // stands first in a case that has it.
  struct Used {
    std::uint8_t index;
    vga::Rgb8 colour;
  };
  struct Case {
    const char* name;
    std::vector<Used> used;
    bool transparent;
    int colourType;  // 0 greyscale, 3 palette
    int bitDepth;
  };
  const vga::Rgb8 black{0, 0, 0};
  const vga::Rgb8 white{255, 255, 255};
  const auto grey = [](std::uint8_t level) { return vga::Rgb8{level, level, level}; };
  std::vector<Used> sixteenGreys;  // colour c the grey of 4-bit sample c
  // 15 * 17 = 255, so the steps of 17 run exactly from black to white.
  for (std::uint8_t c = 0; c < 16; ++c) sixteenGreys.push_back({c, grey(c * 17)});
  // Black and 85 need 2 bits as greys but 1 bit as a palette of two, so the palette wins. Five
  // colours need a 4-bit palette, no shallower than the 4-bit greys, so greyscale wins. 57 is not
  // a multiple of 17 and therefore no grey of these depths.
  const Case cases[] = {
      {"white on black", {{0, black}, {15, white}}, false, 0, 1},
      {"white on black, transparent", {{0, black}, {15, white}}, true, 0, 1},
      {"black on white, transparent", {{0, white}, {15, black}}, true, 0, 1},
      {"white alone", {{15, white}}, false, 0, 1},
      {"transparent asked for, no background", {{3, grey(85)}, {9, white}}, true, 3, 1},
      {"two 2-bit greys: a 1-bit palette", {{0, black}, {3, grey(85)}}, false, 3, 1},
      {"three 2-bit greys", {{0, black}, {3, grey(85)}, {15, white}}, true, 0, 2},
      {"four 2-bit greys", {{0, black}, {1, grey(170)}, {2, grey(85)}, {3, white}}, false, 0, 2},
      {"three 4-bit greys: a 2-bit palette",
       {{0, black}, {1, grey(17)}, {2, grey(34)}},
       false,
       3,
       2},
      {"five 4-bit greys",
       {{0, grey(238)}, {4, grey(17)}, {5, grey(34)}, {6, grey(51)}, {15, white}},
       true,
       0,
       4},
      {"sixteen 4-bit greys", sixteenGreys, false, 0, 4},
      {"a grey of no depth", {{0, black}, {15, grey(57)}}, false, 3, 1},
      {"nearly grey", {{0, black}, {15, {255, 255, 254}}}, false, 3, 1},
      {"a colour", {{0, black}, {4, {170, 0, 0}}, {15, white}}, false, 3, 2},
      {"the background's grey shared, opaque", {{0, white}, {15, white}}, false, 0, 1},
      {"the background's grey shared, transparent", {{0, white}, {15, white}}, true, 3, 1},
      {"two inks share a grey, transparent", {{0, black}, {7, white}, {15, white}}, true, 0, 1},
  };
  test::TemporaryDirectory directory;
  const std::string path = directory.path() + "/picture.png";
  for (const Case& c : cases) {
    vga::ScreenPalette palette{};
    for (const Used& u : c.used) palette[u.index] = u.colour;
    vga::Framebuffer picture;
    vga::ResetFramebuffer(picture, 7, 3);
    for (int y = 0; y < 3; ++y) {
      for (int x = 0; x < 7; ++x) {
        // The colours run along diagonals, so with two or more of them, neighbours within a row
        // and between rows differ.
        picture.pixels[static_cast<std::size_t>(y * 7 + x)] =
            c.used[static_cast<std::size_t>(x + y) % c.used.size()].index;
      }
    }
    const auto bytes = png::EncodePng(picture, palette, c.transparent);
    ASSERT_TRUE(bytes) << c.name << ": " << bytes.error();
    ASSERT_TRUE(os::WriteFileWhole(path, *bytes)) << c.name;
    const std::string file = ReadAll(path);
    EXPECT_EQ(file[25], c.colourType) << c.name;
    EXPECT_EQ(file[24], c.bitDepth) << c.name;
    // Looks for the chunk names in the raw bytes: a greyscale file must carry no palette.
    EXPECT_EQ(file.find("PLTE") != std::string::npos, c.colourType == 3) << c.name;
    // Asking for transparency has an effect just when the picture has a background; without index
    // 0 no tRNS chunk may appear.
    const bool background = c.used.front().index == 0;
    EXPECT_EQ(file.find("tRNS") != std::string::npos, c.transparent && background) << c.name;

    const auto image = png::ReadPng(path);
    ASSERT_TRUE(image) << c.name << ": " << image.error();
    ASSERT_EQ(image->indices.size(), picture.pixels.size()) << c.name;
    // Compares colours, not indices, because the file may number its colours differently from the
    // screen.
    for (std::size_t i = 0; i < picture.pixels.size(); ++i) {
      const std::uint8_t drawn = picture.pixels[i];
      const std::uint8_t entry = image->indices[i];
      // Stops the test before an entry beyond the palette is used to index it.
      ASSERT_LT(entry, image->palette.size()) << c.name;
      EXPECT_EQ(image->palette[entry], palette[drawn]) << c.name << ", pixel " << i;
      EXPECT_EQ(image->alpha[entry], c.transparent && drawn == 0 ? 0 : 255)
          << c.name << ", pixel " << i;
    }
  }
}

TEST(OutputFileTest, ReplacesAnExistingFileAndLeavesNoTemporaryFile) {
  test::TemporaryDirectory directory;
  const std::string path = directory.path() + "/out.txt";
  ASSERT_TRUE(WriteText(path, "first"));
  ASSERT_TRUE(WriteText(path, "second"));
  EXPECT_EQ(ReadAll(path), "second");
  // The folder must list the one file, so a leftover temporary file would fail the comparison.
  EXPECT_EQ(directory.Entries(), std::vector<std::string>{"out.txt"});
}

TEST(OutputFileTest, ReplacesTheFileBehindASymbolicLink) {
  test::TemporaryDirectory directory;
  const std::string target = directory.path() + "/target.txt";
  const std::string link = directory.path() + "/link.txt";
  ASSERT_TRUE(WriteText(target, "old"));
  std::filesystem::create_symlink(target, link);
  // Written through the link: the link itself must survive and the file it points to must get the
  // new text.
  ASSERT_TRUE(WriteText(link, "new"));
  EXPECT_TRUE(std::filesystem::is_symlink(link));
  EXPECT_EQ(ReadAll(target), "new");
}

TEST(OutputFileTest, FailuresSayWhyAndLeaveNothingBehind) {
  test::TemporaryDirectory directory;
  const std::string missing = directory.path() + "/no/such/folder/x.png";
  const auto intoMissing = WriteText(missing, "data");
  ASSERT_FALSE(intoMissing);
  // The missing folders are not created, and the message names the path as given along with the
  // system's reason.
  EXPECT_EQ(intoMissing.error(), "cannot write " + missing + ": No such file or directory");
  EXPECT_TRUE(directory.Entries().empty());

  // This device can be opened, but writes to it fail for lack of space, so the error comes from
  // the writing and not from the opening.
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
  // Opening a pipe for writing waits for a reader, so the reading has to go on in another thread.
  std::thread reader([&] { received = ReadAll(fifo); });
  EXPECT_TRUE(WriteText(fifo, "through the pipe"));
  // `received` belongs to the reader until it has ended; joining first makes it complete and free
  // of a race.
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
  // The three targets fail in different ways: during the write, for want of a folder, and because
  // the path is itself a folder. Each must give one line on stderr and status 1.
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
  // Neither a partial picture nor the missing folder may have been created.
  EXPECT_TRUE(directory.Entries().empty());
}

}  // namespace
