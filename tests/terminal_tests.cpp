/*
 * Tests terminal output by playing the terminal. Pictures cut from one demo screen go through
 * terminal::PictureFor, the bytes that come back are decoded here as sixel, kitty or block
 * characters, and the result is measured against the source pixels. Key reading, probing and the
 * complete show-a-picture path run on a pseudo-terminal, where a second thread types replies and
 * keys; that thread has to be joined before what it collected is read. The decoders report
 * malformed output as test failures themselves, so the checks behind them only compare colours,
 * sizes and positions.
 */
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "demo/demo.h"
#include "display/display.h"
#include "platform/bgi.h"
#include "platform/devices/terminal/keys.h"
#include "platform/devices/terminal/kitty.h"
#include "platform/devices/terminal/picture.h"
#include "platform/devices/terminal/probe.h"
#include "platform/devices/terminal/sequences.h"
#include "platform/devices/terminal/terminal.h"
#include "platform/png/palette_png.h"
#include "tests/support/process.h"
#include "tests/support/screen.h"

namespace {

using namespace std::chrono_literals;

// The framebuffer holds palette indices, not colours, so a picture can only be compared in colour
// together with the palette that was in force when it was drawn.
struct Screen {
  vga::Framebuffer framebuffer;
  vga::ScreenPalette palette;
};

// The demo screen as it stands when the demo waits for its key.
const Screen& DemoScreen() {
  // Drawn on the first call and shared by every later one in the process. Framebuffer and palette
  // are copied out of the global adapter before CloseGraph, so the result does not depend on
  // graphics staying open.
  static const Screen screen = [] {
    test::OpenHeadlessScreen();
    InitDisplay();
    LoadGreyRamp();
    DrawSampleLines();
    Screen drawn{vga::TheAdapter.framebuffer, vga::CurrentScreenPalette(vga::TheAdapter)};
    CloseGraph();
    return drawn;
  }();
  return screen;
}

// The bytes of every sequence, as the terminals' manuals spell them.
TEST(TerminalSequencesTest, AreTheTerminalsOwnBytes) {
  namespace seq = terminal::sequences;
  // CursorTo(7) gives no column and must still send column 1. The order of parameters is row, then
  // column, so CursorTo(24, 80) addresses the bottom right cell of an 80x24 window.
  const std::pair<std::string, std::string> cases[] = {
      {std::string(seq::ClearScreen), "\x1b[H\x1b[2J"},
      {std::string(seq::ShowCursor), "\x1b[?25h"},
      {std::string(seq::HideCursor), "\x1b[?25l"},
      {std::string(seq::EnterAlternateScreen), "\x1b[?1049h"},
      {std::string(seq::LeaveAlternateScreen), "\x1b[?1049l"},
      {std::string(seq::SaveCursor), "\x1b\x37"},
      {std::string(seq::RestoreCursor), "\x1b\x38"},
      {std::string(seq::ResetAttributes), "\x1b[0m"},
      {std::string(seq::PrimaryDeviceAttributes), "\x1b[c"},
      {std::string(seq::CellSizeQuery), "\x1b[16t"},
      {std::string(seq::TextAreaQuery), "\x1b[14t"},
      {std::string(seq::KittyQuery), "\x1b_Gi=31,s=1,v=1,a=q,t=d,f=24;AAAA\x1b\\"},
      {std::string(seq::KittyQueryReply), "\x1b_Gi=31;OK"},
      {seq::CursorTo(7), "\x1b[7;1H"},
      {seq::CursorTo(24, 80), "\x1b[24;80H"},
      {seq::CursorUp(3), "\x1b[3A"},
      {seq::CursorDown(12), "\x1b[12B"},
      {seq::SelectGraphicRendition("38;2;1;2;3"), "\x1b[38;2;1;2;3m"},
  };
  for (const auto& [written, expected] : cases) EXPECT_EQ(written, expected);
}

// Collects six bits a character and hands out a byte as soon as eight are waiting. For "Zg==", Z
// is 25 and g is 32, so bits becomes 25 * 64 + 32 = 1632 with 12 bits waiting; 1632 >> 4 is 102,
// the letter f, and the four bits left over are dropped. The text must hold only characters of the
// alphabet and padding.
std::vector<std::uint8_t> DecodeBase64(const std::string& text) {
  const std::string alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::vector<std::uint8_t> bytes;
  std::uint32_t bits = 0;
  int count = 0;
  for (const char c : text) {
    // Padding ends the data, so text sent in chunks has to be joined first and may be padded only
    // at its very end.
    if (c == '=') break;
    bits = bits << 6 | static_cast<std::uint32_t>(alphabet.find(c));
    count += 6;
    if (count >= 8) {
      // After the subtraction count is the number of low bits not yet used. Bits handed out
      // earlier stay above the byte and are cut off by the cast.
      count -= 8;
      bytes.push_back(static_cast<std::uint8_t>(bits >> count));
    }
  }
  return bytes;
}

// ---- kitty -----------------------------------------------------------------------------------

struct KittyChunk {
  // Control keys and values as text, so a test can tell an absent key from one sent with its
  // default value.
  std::map<std::string, std::string> keys;
  // Still base64; only the joined payloads of all chunks form a whole text to decode.
  std::string payload;
};

// Splits output into its graphics commands, each running from ESC _ G to ESC \. The commands must
// follow one another without a gap: a byte between two of them fails the check at the start of the
// next round, with its offset in the message.
std::vector<KittyChunk> KittyChunks(const std::string& out) {
  std::vector<KittyChunk> chunks;
  std::size_t at = 0;
  while (at < out.size()) {
    EXPECT_EQ(out.compare(at, 3, "\x1b_G"), 0) << at;
    const std::size_t end = out.find("\x1b\\", at);
    const std::string body = out.substr(at + 3, end - at - 3);
    const std::size_t semicolon = body.find(';');
    KittyChunk chunk;
    chunk.payload = body.substr(semicolon + 1);
    std::string control = body.substr(0, semicolon);
    for (std::size_t start = 0; start < control.size();) {
      // The last pair has no comma after it, so the end of the text stands in. With "a=T,f=100"
      // the first pair ends at 3 and the second at 9; start then becomes 10, past the end, and the
      // loop stops.
      const std::size_t comma = std::min(control.find(',', start), control.size());
      const std::string pair = control.substr(start, comma - start);
      chunk.keys[pair.substr(0, pair.find('='))] = pair.substr(pair.find('=') + 1);
      start = comma + 1;
    }
    chunks.push_back(chunk);
    // Steps over the two bytes of the terminator to where the next command must begin.
    at = end + 2;
  }
  return chunks;
}

// Ties two routes together: the PNG file the screenshot command writes and the PNG carried in the
// terminal's chunks must be the same bytes, not merely the same picture.
TEST(KittyTest, SendsTheHeadlessPngExactlyInChunksOf4096AtMost) {
  test::TemporaryDirectory directory;
  const std::string path = directory.path() + "/demo.png";
  ASSERT_EQ(test::RunTool({"screenshot", path}).exitStatus, 0);
  std::ifstream file(path, std::ios::binary);
  // Opened as binary and read through stream buffer iterators, which skip no whitespace, so the
  // bytes are those on disk.
  const std::vector<std::uint8_t> headless((std::istreambuf_iterator<char>(file)), {});

  const auto png = png::EncodePalettePng(DemoScreen().framebuffer, DemoScreen().palette);
  ASSERT_TRUE(png) << png.error();
  // The options {7, false} must come out as i=7 and C=1, image number 7 with the cursor left where
  // it is. The next test passes {0, true} and expects neither key.
  const std::vector<KittyChunk> chunks = KittyChunks(terminal::KittyImage(*png, {7, false}));

  // With a single chunk the checks on chunks that are not the last would never run.
  ASSERT_GT(chunks.size(), 1u);
  std::string payload;
  for (std::size_t i = 0; i < chunks.size(); ++i) {
    const bool last = i + 1 == chunks.size();
    EXPECT_LE(chunks[i].payload.size(), terminal::KittyChunkSize);
    if (!last) {
      // Base64 turns three bytes into four characters, so a cut anywhere but at a multiple of four
      // would split a group between two chunks.
      EXPECT_EQ(chunks[i].payload.size() % 4, 0u);
    }
    // m=1 announces that more data follows and m=0 closes the image; a wrong value would leave the
    // terminal waiting or end the picture early.
    EXPECT_EQ(chunks[i].keys.at("m"), last ? "0" : "1");
    EXPECT_EQ(chunks[i].keys.at("q"), "2");  // no replies on the keyboard side
    payload += chunks[i].payload;
  }
  // The keys that describe the image are looked for on the first chunk, which is where the
  // protocol wants them.
  const auto& first = chunks.front().keys;
  EXPECT_EQ(first.at("a"), "T");
  EXPECT_EQ(first.at("f"), "100");
  EXPECT_EQ(first.at("i"), "7");
  EXPECT_EQ(first.at("C"), "1");
  EXPECT_FALSE(first.contains("c") || first.contains("r"));  // 1:1
  EXPECT_EQ(DecodeBase64(payload), headless);
}

TEST(KittyTest, MovesTheCursorOnlyWhenAskedAndEncodesEveryLength) {
  // Four bytes become eight characters, well inside one chunk, so the options can be checked on a
  // single command.
  const std::vector<KittyChunk> chunks =
      KittyChunks(terminal::KittyImage(std::vector<std::uint8_t>{1, 2, 3, 4}, {0, true}));
  ASSERT_EQ(chunks.size(), 1u);
  EXPECT_FALSE(chunks[0].keys.contains("i") || chunks[0].keys.contains("C"));
  EXPECT_FALSE(chunks[0].keys.contains("c") || chunks[0].keys.contains("r"));  // 1:1

  // Lengths 0 to 4 cover every remainder on division by three: one byte over takes two padding
  // signs, two bytes over take one, none takes none. "foob" shows the padding after a full group.
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"", ""}, {"f", "Zg=="}, {"fo", "Zm8="}, {"foo", "Zm9v"}, {"foob", "Zm9vYg=="}};
  for (const auto& [plain, encoded] : cases) {
    const std::vector<std::uint8_t> bytes(plain.begin(), plain.end());
    EXPECT_EQ(terminal::Base64(bytes), encoded) << plain;
  }
}

// ---- sixel -----------------------------------------------------------------------------------

// ---- every picture size in every terminal ----------------------------------------------------
//
// Each mode's output decoded by the protocols' own rules (sixel bands and registers, the kitty
// PNG, what each block and sextant character inks) and compared with the headless picture.

struct Rgb {
  // Fractions are needed: averages over partly covered pixels and sixel percentages seldom fall on
  // whole levels.
  double red = 0, green = 0, blue = 0;
};

Rgb ToRgb(const vga::Rgb8& c) {
  return {double(c.red), double(c.green), double(c.blue)};
}

// The square is left unrooted because it serves to find the nearest colour, and the order of
// squares is the order of distances. Limits compared with it have to be squared as well.
double Distance2(const Rgb& a, const Rgb& b) {
  return (a.red - b.red) * (a.red - b.red) + (a.green - b.green) * (a.green - b.green) +
         (a.blue - b.blue) * (a.blue - b.blue);
}

// Suits limits that hold for each channel by itself, such as the rounding of a sixel register.
double MaxChannelDifference(const Rgb& a, const Rgb& b) {
  return std::max(
      {std::abs(a.red - b.red), std::abs(a.green - b.green), std::abs(a.blue - b.blue)});
}

// The demo screen from the first column of its title on, repeated as far as the size needs.
Screen TestPicture(int width, int height) {
  const Screen& demo = DemoScreen();
  // The first column with a pixel other than colour 0 in the top 15 rows. Starting there gives
  // even a picture of 1x15 some ink; from column 0 a narrow picture could be plain background and
  // prove nothing. A blank screen gives 0. The search runs once, for the first picture.
  static const int left = [&] {
    for (int x = 0; x < vga::ScreenWidth; ++x) {
      for (int y = 0; y < 15; ++y) {
        if (vga::PixelAt(demo.framebuffer, x, y) != 0) return x;
      }
    }
    return 0;
  }();
  Screen picture{{}, demo.palette};
  vga::ResetFramebuffer(picture.framebuffer, width, height);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      // Both coordinates wrap round, so a picture larger than the demo screen repeats it instead
      // of reading beyond its edge.
      picture.framebuffer.pixels[static_cast<std::size_t>(y) * width + x] =
          vga::PixelAt(demo.framebuffer, (left + x) % vga::ScreenWidth, y % vga::ScreenHeight);
    }
  }
  return picture;
}

// The picture's colours over the box [x0, x1) x [y0, y1) in pixels, each pixel by the part of
// it inside; and the lowest and highest value of each channel among the pixels that touch it.
// `inkOnly` leaves out the pixels of colour index 0; `area` is what the counted pixels cover.
struct BoxColours {
  Rgb average;
  // Low starts at the top of the range and high at the bottom, so the first pixel counted sets
  // both. If no pixel is counted low stays above high, and Within then refuses every colour.
  Rgb low{255, 255, 255};
  Rgb high;
  double area = 0;
};

// Weights each pixel by the area of it that lies in the box. For x from 1.5 to 3.25, column 1
// counts half, column 2 in full and column 3 a quarter, 1.75 for each full row. The bounds are
// picture coordinates and have to lie within the picture.
BoxColours Box(const Screen& picture, double x0, double x1, double y0, double y1,
               bool inkOnly = false) {
  BoxColours box;
  double total = 0;
  for (int y = static_cast<int>(std::floor(y0)); y < y1; ++y) {
    const double wy = std::min(y + 1.0, y1) - std::max(double(y), y0);
    // Bounds come from divisions and can end a hair past a whole number. Without this,
    // 343.00000000000006 as x1 would touch column 343 of a picture 343 wide, and a pixel covering
    // nothing could still widen low and high. Rows and columns are guarded alike.
    if (wy <= 1e-12) continue;
    for (int x = static_cast<int>(std::floor(x0)); x < x1; ++x) {
      const double wx = std::min(x + 1.0, x1) - std::max(double(x), x0);
      if (wx <= 1e-12) continue;
      const std::uint8_t index = vga::PixelAt(picture.framebuffer, x, y);
      // Skipped before any sum is touched, so average, range and area all speak of the inked
      // pixels alone.
      if (inkOnly && index == 0) continue;
      const Rgb c = ToRgb(picture.palette[index]);
      box.average.red += c.red * wx * wy;
      box.average.green += c.green * wx * wy;
      box.average.blue += c.blue * wx * wy;
      total += wx * wy;
      box.low = {std::min(box.low.red, c.red), std::min(box.low.green, c.green),
                 std::min(box.low.blue, c.blue)};
      box.high = {std::max(box.high.red, c.red), std::max(box.high.green, c.green),
                  std::max(box.high.blue, c.blue)};
    }
  }
  box.area = total;
  // A box holding nothing but colour 0 has no ink to average; its average stays black and its area
  // 0.
  if (total > 0) {
    box.average = {box.average.red / total, box.average.green / total, box.average.blue / total};
  }
  return box;
}

// Tells whether a colour could be a blend of the box's pixels, channel by channel. Half a level is
// allowed on either side because colours are sent as whole numbers while an average may lie
// between two.
bool Within(const Rgb& c, const BoxColours& box) {
  constexpr double Rounding = 0.5 + 1e-6;
  return c.red >= box.low.red - Rounding && c.red <= box.high.red + Rounding &&
         c.green >= box.low.green - Rounding && c.green <= box.high.green + Rounding &&
         c.blue >= box.low.blue - Rounding && c.blue <= box.high.blue + Rounding;
}

// Decoded pixel graphics: colours, top row first, and how opaque each pixel is (0 where a sixel
// never paints it or the PNG makes it transparent).
struct DecodedImage {
  int width = 0;
  int height = 0;
  // Row by row, with alpha running parallel: entry y * width + x of both belongs to the same
  // pixel.
  std::vector<Rgb> pixels;
  std::vector<std::uint8_t> alpha;
};

// A sixel image by the VT340's rules: raster attributes, RGB registers in percent, '!'
// repeats, '$' back to the band's start and '-' to the next band of six rows.
DecodedImage DecodeSixelImage(const std::string& data) {
  // Paints register numbers into a grid first and turns them into colours at the end. A register
  // set twice would therefore recolour what was painted before, so the image has to keep one
  // colour for each register throughout.
  DecodedImage image;
  // The q closes the introducer, whose parameters in between, as in ESC P0;1;0q, are skipped here.
  std::size_t at = data.find('q');
  if (data.compare(0, 2, "\x1bP") != 0 || at == std::string::npos) {
    ADD_FAILURE() << "no sixel introducer";
    return image;
  }
  ++at;
  // Reads the digits at the current place and stops on the first other character without taking
  // it, so callers step over separators themselves. Where there is no digit it gives 0 and does
  // not move.
  const auto number = [&] {
    int value = 0;
    while (at < data.size() && std::isdigit(static_cast<unsigned char>(data[at]))) {
      value = value * 10 + (data[at++] - '0');
    }
    return value;
  };
  EXPECT_EQ(data[at++], '"');
  // The first two raster attributes give the pixel's aspect ratio and are read only to get past
  // them; width and height follow. From "1;1;500;300 the image becomes 500 by 300.
  number();
  ++at;
  number();
  ++at;
  image.width = number();
  ++at;
  image.height = number();
  // -1 marks a pixel no sixel ever paints, which has to be told apart from one painted with
  // register 0.
  std::vector<int> registerOf(static_cast<std::size_t>(image.width) * image.height, -1);
  std::map<int, Rgb> registers;
  int colour = 0;
  int x = 0;
  int band = 0;
  while (at < data.size() && data[at] != '\x1b') {
    const char c = data[at++];
    if (c == '#') {
      colour = number();
      // A number alone selects a register; one followed by a semicolon also defines it. Either way
      // it is the colour for the sixels that come next.
      if (at < data.size() && data[at] == ';') {
        ++at;
        EXPECT_EQ(number(), 2);  // RGB
        std::array<int, 3> percent{};
        for (int& channel : percent) {
          ++at;
          channel = number();
        }
        // 100 percent becomes 255 and 50 percent 127.5. A whole percent is 2.55 levels, so an
        // exact colour can come back up to 1.275 levels off.
        registers[colour] = {percent[0] * 2.55, percent[1] * 2.55, percent[2] * 2.55};
      }
    } else if (c == '$') {
      // Back to column 0 of the same band, so that another colour can be laid over the pixels the
      // earlier ones left out.
      x = 0;
    } else if (c == '-') {
      x = 0;
      ++band;
    } else {
      int repeat = 1;
      char sixel = c;
      if (c == '!') {
        // "!12~" paints the same six pixels in twelve columns: the count comes first, then the
        // character to repeat.
        repeat = number();
        sixel = data[at++];
      }
      for (int i = 0; i < repeat; ++i, ++x) {
        for (int bit = 0; bit < 6; ++bit) {
          const int y = band * 6 + bit;
          // The character's distance from '?' holds six bits, the lowest for the top row: '@' is 1
          // and paints the top pixel, '~' is 63 and paints all six. A clear bit leaves the pixel
          // as it was, which lets colours share a band.
          if (((sixel - '?') >> bit & 1) == 0) continue;
          // The last band may reach below the picture. At a height of 15 three bands cover 18
          // rows, and the bits for rows 15 to 17 have to be clear.
          if (x >= image.width || y >= image.height) {
            ADD_FAILURE() << "sixel outside the raster at " << x << "," << y;
            continue;
          }
          registerOf[static_cast<std::size_t>(y) * image.width + x] = colour;
        }
      }
    }
  }
  // The data must stop exactly at the string terminator, with nothing after it.
  EXPECT_EQ(data.substr(at), "\x1b\\");
  for (const int r : registerOf) {
    if (r >= 0 && !registers.contains(r)) ADD_FAILURE() << "register " << r << " never set";
    // An unpainted pixel gets black only as a filler; its alpha of 0 is what says that the
    // terminal's background shows.
    image.pixels.push_back(r >= 0 ? registers[r] : Rgb{});
    image.alpha.push_back(r >= 0 ? 255 : 0);
  }
  return image;
}

// Joins the payloads before decoding and goes through a temporary file, because the PNG reader
// takes a path. Keys that ask the terminal to scale are reported, since the decoded size would
// then not be the size on screen.
DecodedImage DecodeKittyImage(const std::string& data) {
  DecodedImage image;
  std::string payload;
  for (const KittyChunk& chunk : KittyChunks(data)) {
    payload += chunk.payload;
    if (chunk.keys.contains("c") || chunk.keys.contains("r")) {
      ADD_FAILURE() << "the terminal is asked to scale";
    }
  }
  const std::vector<std::uint8_t> png = DecodeBase64(payload);
  test::TemporaryDirectory directory;
  const std::string path = directory.path() + "/shown.png";
  // The stream is a temporary, destroyed at the end of this statement; that writes out and closes
  // the file before it is read back below.
  std::ofstream(path, std::ios::binary)
      .write(reinterpret_cast<const char*>(png.data()), static_cast<std::streamsize>(png.size()));
  const auto decoded = png::ReadPalettePng(path);
  if (!decoded) {
    ADD_FAILURE() << decoded.error();
    // The size is still 0 here, which the callers' checks on the image can catch.
    return image;
  }
  image.width = decoded->width;
  image.height = decoded->height;
  for (const std::uint8_t index : decoded->indices) {
    // Colour and transparency both hang on the palette index, so one index looks up both tables.
    image.pixels.push_back(ToRgb(decoded->palette[index]));
    image.alpha.push_back(decoded->alpha[index]);
  }
  return image;
}

// A symbol cell as 2 x 6 samples (so that halves, quadrants and sextants all fall on whole
// samples), each inked in the foreground or not.
constexpr int SampleColumns = 2, SampleRows = 6;
using Coverage = std::array<bool, SampleColumns * SampleRows>;

// Rectangles are left, top, right, bottom in samples, with right and bottom excluded. {0, 3, 2, 6}
// inks samples 6 to 11, the lower half; overlapping rectangles simply ink a sample twice.
Coverage Inked(std::initializer_list<std::array<int, 4>> rectangles) {
  Coverage coverage{};
  for (const auto& [left, top, right, bottom] : rectangles) {
    for (int y = top; y < bottom; ++y) {
      for (int x = left; x < right; ++x) coverage[static_cast<std::size_t>(y * 2 + x)] = true;
    }
  }
  return coverage;
}

// What each character inks, by its Unicode name.
std::optional<Coverage> CoverageOf(char32_t c) {
  constexpr std::array<int, 4> UpperLeft{0, 0, 1, 3}, UpperRight{1, 0, 2, 3}, LowerLeft{0, 3, 1, 6},
      LowerRight{1, 3, 2, 6};
  // Half blocks and quadrants have no numbering to compute from, so each is listed. Characters
  // that are neither these nor sextants give no coverage, which the decoder reports as a failure.
  switch (c) {
    case U' ':
      return Inked({});
    case U'\u2580':
      return Inked({{0, 0, 2, 3}});  // upper half block
    case U'\u2584':
      return Inked({{0, 3, 2, 6}});  // lower half block
    case U'\u2588':
      return Inked({{0, 0, 2, 6}});  // full block
    case U'\u258C':
      return Inked({{0, 0, 1, 6}});  // left half block
    case U'\u2590':
      return Inked({{1, 0, 2, 6}});  // right half block
    case U'\u2596':
      return Inked({LowerLeft});
    case U'\u2597':
      return Inked({LowerRight});
    case U'\u2598':
      return Inked({UpperLeft});
    case U'\u2599':
      return Inked({UpperLeft, LowerLeft, LowerRight});
    case U'\u259A':
      return Inked({UpperLeft, LowerRight});
    case U'\u259B':
      return Inked({UpperLeft, UpperRight, LowerLeft});
    case U'\u259C':
      return Inked({UpperLeft, UpperRight, LowerRight});
    case U'\u259D':
      return Inked({UpperRight});
    case U'\u259E':
      return Inked({UpperRight, LowerLeft});
    case U'\u259F':
      return Inked({UpperRight, LowerLeft, LowerRight});
    default:
      break;
  }
  if (c < U'\U0001FB00' || c > U'\U0001FB3B') return std::nullopt;
  // BLOCK SEXTANT-n...: the digits name the inked sixths (1 upper left, 2 upper right, ...,
  // 6 lower right); the characters run through the binary numbers 1..62 but for 21 and 42, the
  // left and right half blocks.
  int value = static_cast<int>(c - U'\U0001FB00') + 1;
  // The two steps put back the numbers missing from the run, and the second works on the result of
  // the first. Offset 20 gives 21 and becomes 22; offset 40 gives 41, then 42, then 43; the last,
  // offset 59, gives 60 and ends at 62.
  if (value >= 21) ++value;
  if (value >= 42) ++value;
  Coverage coverage{};
  for (int sixth = 0; sixth < 6; ++sixth) {
    if ((value >> sixth & 1) == 0) continue;
    // Sixths are counted two to a row, each two samples high. Sixth 3 lies in the second row on
    // the right, so it inks column 1 of sample rows 2 and 3.
    for (int y = sixth / 2 * 2; y < sixth / 2 * 2 + 2; ++y) {
      coverage[static_cast<std::size_t>(y * 2 + sixth % 2)] = true;
    }
  }
  return coverage;
}

// One decoded character position. Plain text fills only the character; the other symbol sets fill
// the inked samples and the colours in force when the character was printed.
struct SymbolCell {
  Coverage inked{};
  // No value means the terminal's own default colour, which an opaque picture must not let through
  // and a transparent one uses for its background.
  std::optional<Rgb> foreground, background;
  char ascii = 0;
};

// Rows of cells from SGR colour sequences (24-bit), characters in UTF-8 and "\r\n".
std::vector<std::vector<SymbolCell>> DecodeSymbols(const std::string& out, bool ascii) {
  // Begins with one open row, and each line feed opens another. The output ends in a line break,
  // so the last row must be empty and is taken off at the end.
  std::vector<std::vector<SymbolCell>> rows(1);
  // Colours carry over from cell to cell and from row to row until a sequence changes them, just
  // as in a terminal.
  std::optional<Rgb> foreground, background;
  for (std::size_t at = 0; at < out.size();) {
    const auto byte = static_cast<unsigned char>(out[at]);
    if (byte == 0x1b) {
      EXPECT_FALSE(ascii) << "an escape sequence in plain text";
      const std::size_t end = out.find('m', at);
      EXPECT_EQ(out.compare(at, 2, "\x1b["), 0);
      std::vector<int> p;
      std::stringstream parameters(out.substr(at + 2, end - at - 2));
      for (std::string item; std::getline(parameters, item, ';');) p.push_back(std::stoi(item));
      // One sequence may hold several settings, such as 0;38;2;1;2;3;48;2;4;5;6: a reset, then
      // foreground and background.
      for (std::size_t i = 0; i < p.size(); ++i) {
        if (p[i] == 0) {
          foreground = background = std::nullopt;
        } else if (p[i] == 49) {
          background = std::nullopt;
        } else if ((p[i] == 38 || p[i] == 48) && i + 4 < p.size() + 0 && p[i + 1] == 2) {
          const Rgb c{double(p[i + 2]), double(p[i + 3]), double(p[i + 4])};
          (p[i] == 38 ? foreground : background) = c;
          // Four here and one from the loop step over all five numbers of a colour, so its levels
          // are not read as settings of their own.
          i += 4;
        } else {
          ADD_FAILURE() << "unexpected SGR parameter " << p[i];
        }
      }
      at = end + 1;
      continue;
    }
    // A carriage return only moves the cursor to the row's start; the line feed after it is what
    // opens the next row.
    if (byte == '\r') {
      ++at;
      continue;
    }
    if (byte == '\n') {
      rows.emplace_back();
      ++at;
      continue;
    }
    // The high bits of the lead byte give the length, and each further byte adds six bits. E2 96
    // 80 starts with 2, becomes 96 hex and then 2580 hex, the upper half block. A byte below C0 is
    // taken as a character by itself.
    char32_t c = byte;
    int length = 1;
    if (byte >= 0xF0) {
      c = byte & 0x07;
      length = 4;
    } else if (byte >= 0xE0) {
      c = byte & 0x0F;
      length = 3;
    } else if (byte >= 0xC0) {
      c = byte & 0x1F;
      length = 2;
    }
    for (int i = 1; i < length; ++i) c = c << 6 | (static_cast<unsigned char>(out[at + i]) & 0x3F);
    at += static_cast<std::size_t>(length);
    SymbolCell cell;
    if (ascii) {
      cell.ascii = static_cast<char>(c);
    } else {
      const std::optional<Coverage> coverage = CoverageOf(c);
      if (!coverage) {
        ADD_FAILURE() << "not a block or sextant: U+" << std::hex << static_cast<int>(c);
        continue;
      }
      cell.inked = *coverage;
      cell.foreground = foreground;
      cell.background = background;
    }
    rows.back().push_back(cell);
  }
  // A last row without its line break would otherwise be dropped unnoticed by the line below.
  EXPECT_TRUE(rows.back().empty()) << "the last row ends with a line break";
  rows.pop_back();
  return rows;
}

// A window to try: its size in cells, and whether it also tells its size in pixels. When it does
// not, the tests pass 0 for both pixel dimensions.
struct TerminalCase {
  int columns, rows;
  bool pixelsReported;
};

// Xterm's default cell where the window tells its pixels; the stated default (10 x 20) where not.
constexpr double ReportedCellWidth = 6, ReportedCellHeight = 13;

// Expects an enlarged picture to be an exact whole multiple and a reduced one to be averaged and
// matched to the palette. Whole multiples are compared pixel by pixel, reductions by how near each
// colour comes to the area it stands for.
void CheckPixelPicture(const Screen& picture, const TerminalCase& window, bool sixel,
                       const terminal::TerminalPicture& shown) {
  const int w = picture.framebuffer.width, h = picture.framebuffer.height;
  const double cellWidth = window.pixelsReported ? ReportedCellWidth : 10;
  const double cellHeight = window.pixelsReported ? ReportedCellHeight : 20;
  const DecodedImage image = sixel ? DecodeSixelImage(shown.bytes) : DecodeKittyImage(shown.bytes);
  ASSERT_GT(image.width, 0);
  ASSERT_EQ(image.pixels.size(), static_cast<std::size_t>(image.width) * image.height);
  // An opaque picture has to paint every pixel, colour 0 included.
  EXPECT_EQ(std::count(image.alpha.begin(), image.alpha.end(), 255), std::ssize(image.alpha))
      << "pixels left to the terminal's background";
  // Nothing scrolls: the image's extent (whole sixel bands) ends above the last row.
  const int extent = sixel ? (image.height + 5) / 6 * 6 : image.height;
  // The small amount taken off keeps an exact multiple from rounding up. A sixel image 400 high
  // fills 67 bands, 402 pixels, and so takes 21 rows of 20 pixels although 400 alone would take
  // 20.
  const int rowsCovered = static_cast<int>(std::ceil(extent / cellHeight - 1e-9));
  // One row stays free for the cursor below the picture; using it as well would scroll the top row
  // away.
  EXPECT_LE(rowsCovered, window.rows - 1);
  EXPECT_EQ(shown.rows, rowsCovered);
  EXPECT_LE(image.width, window.columns * cellWidth);
  const double roomWidth = window.columns * cellWidth;
  // For sixel only whole bands of six count: 23 rows of 20 pixels give 460, of which 456 can be
  // used.
  const double roomHeight =
      sixel ? std::floor((window.rows - 1) * cellHeight / 6) * 6 : (window.rows - 1) * cellHeight;
  if (image.width >= w && image.height >= h) {
    // A whole factor, the largest that fits (or the largest within 4096 pixels a side).
    const int factor = image.width / w;
    ASSERT_EQ(image.width, factor * w);
    ASSERT_EQ(image.height, factor * h);
    // One step larger has to break a limit. A picture 320 wide in 800 pixels of room may be
    // doubled, while three times would need 960. The limit of 4096 stands for pictures so small
    // that the window alone would allow far more.
    EXPECT_TRUE((factor + 1) * w > roomWidth || (factor + 1) * h > roomHeight ||
                (factor + 1) * std::max(w, h) > 4096)
        << "factor " << factor;
    // Wrong pixels are counted and checked once, so a bad picture gives one message and not one
    // for every pixel.
    int wrong = 0;
    for (int y = 0; y < image.height; ++y) {
      for (int x = 0; x < image.width; ++x) {
        // Whole-number division leads every pixel of a factor by factor square back to the one
        // source pixel it repeats.
        const Rgb expected =
            ToRgb(picture.palette[vga::PixelAt(picture.framebuffer, x / factor, y / factor)]);
        // Kitty's PNG keeps palette colours exactly and gets no tolerance. The 1.3 for sixel lies
        // just above 1.275, half of a percent step of 2.55 levels.
        const Rgb got = image.pixels[static_cast<std::size_t>(y) * image.width + x];
        // Sixel registers hold percentages: within half a step.
        wrong += MaxChannelDifference(expected, got) > (sixel ? 1.3 : 0);
      }
    }
    EXPECT_EQ(wrong, 0);
    return;
  }
  // Scaled down: the shape kept, as large as fits, each pixel the palette colour nearest to the
  // area it covers.
  const double across = double(image.width) / w, down = double(image.height) / h;
  // Width and height are rounded to whole pixels separately. One pixel more or less changes the
  // scale across by 1/w and the scale down by 1/h, so the two scales may differ by that much and
  // no more.
  EXPECT_LE(std::abs(across - down), 1.0 / w + 1.0 / h);
  // The larger of the two scales has to reach the best fit, again within a pixel's rounding.
  EXPECT_LE(std::min(roomWidth / w, roomHeight / h) - std::max(across, down), 1.0 / w + 1.0 / h);
  int wrong = 0;
  for (int y = 0; y < image.height; ++y) {
    for (int x = 0; x < image.width; ++x) {
      // An image pixel stands for the source area it was shrunk from: at a scale of 0.5, pixel 3
      // covers source columns 6 up to 8.
      const BoxColours box = Box(picture, x / across, (x + 1) / across, y / down, (y + 1) / down);
      double nearest = 1e18;
      // Only the distance of the best palette colour is kept, not which one it was, so two equally
      // near colours are both accepted.
      for (const vga::Rgb8& c : picture.palette)
        nearest = std::min(nearest, Distance2(ToRgb(c), box.average));
      const Rgb got = image.pixels[static_cast<std::size_t>(y) * image.width + x];
      // The percent steps of sixel registers move a colour by up to 1.3 levels a channel.
      const double slack = sixel ? 2 * 1.3 * std::sqrt(3 * nearest) + 3 * 1.3 * 1.3 : 1e-6;
      // The slack is the most a squared distance can grow when each channel moves by 1.3: twice
      // 1.3 times the sum of the channel differences, itself at most sqrt(3 * nearest), plus 3 *
      // 1.3 * 1.3. At a nearest of 100 that is about 45 + 5 = 50. Kitty gets only a margin for
      // floating point.
      wrong += Distance2(got, box.average) > nearest + slack;
    }
  }
  EXPECT_EQ(wrong, 0);
}

// Checks the grid's size and shape first and then every cell. Block characters have to give the
// right average from colours found under the cell; plain text has to give the right step of
// brightness.
void CheckSymbolPicture(const Screen& picture, const TerminalCase& window, terminal::SymbolSet set,
                        const terminal::TerminalPicture& shown) {
  const int w = picture.framebuffer.width, h = picture.framebuffer.height;
  const bool ascii = set == terminal::SymbolSet::Ascii;
  const auto cells = DecodeSymbols(shown.bytes, ascii);
  ASSERT_FALSE(cells.empty());
  const int rows = static_cast<int>(cells.size());
  const int columns = static_cast<int>(cells[0].size());
  // The first row sets the width for all others, since the loops below index every row by it.
  for (const auto& row : cells) ASSERT_EQ(static_cast<int>(row.size()), columns);
  EXPECT_EQ(shown.rows, rows);
  EXPECT_EQ(shown.columns, columns);
  // Nothing scrolls, and no more cells than one pixel per sub-cell needs.
  // Half blocks split a cell in two rows, quadrants in 2 x 2, sextants in 2 x 3.
  const int subColumns = ascii || set == terminal::SymbolSet::Halves ? 1 : 2;
  const int subRows = ascii ? 1 : set == terminal::SymbolSet::Sextants ? 3 : 2;
  // A picture 111 wide in sextants fills at most 55 columns, however wide the window. A width of 1
  // divides to 0, so at least one cell is kept; rows follow the same rule, less the one left for
  // the cursor.
  const int maxColumns = std::max(1, std::min(window.columns, w / subColumns));
  const int maxRows = std::max(1, std::min(window.rows - 1, h / subRows));
  EXPECT_LE(rows, maxRows);
  EXPECT_LE(columns, maxColumns);
  // The shape as the cells show it, and as large as that allows.
  const double cellShape = window.pixelsReported ? ReportedCellHeight / ReportedCellWidth : 2.0;
  // The rows that keep the picture's shape when each cell is cellShape times as high as it is
  // wide. For 640x480 in 20 columns at shape 2 that is 20 * 480 / 1280 = 7.5, so 7 or 8 rows pass.
  const double idealRows = columns * h / (w * cellShape);
  // (A picture narrower than one cell's sub-cells takes one cell, wider than its shape.)
  if (rows < maxRows && w >= subColumns) {
    EXPECT_LE(std::abs(rows - idealRows), 1.0) << columns << "x" << rows;
  }
  // A grid small in both directions would pass the shape test, so one side has to come within a
  // cell of its limit.
  EXPECT_TRUE(columns >= maxColumns - 1 || rows >= maxRows - 1) << columns << "x" << rows;

  int wrongAverage = 0, foreign = 0;
  for (int y = 0; y < rows; ++y) {
    for (int x = 0; x < columns; ++x) {
      const SymbolCell& cell = cells[static_cast<std::size_t>(y)][static_cast<std::size_t>(x)];
      // Cells divide the picture evenly and need not fall on whole pixels. With 640 pixels in 20
      // columns, cell 3 covers columns 96 up to 128.
      const BoxColours box = Box(picture, double(x) * w / columns, double(x + 1) * w / columns,
                                 double(y) * h / rows, double(y + 1) * h / rows);
      if (ascii) {
        // Ten characters from dark to light, the step being the place in the string. A luminance
        // of 128 is 4.52 steps, so '+' at step 5, which stands for 141.7, is right, and '=' at
        // step 4 is too far off.
        const std::string ramp = " .:-=+*#%@";
        const std::size_t step = ramp.find(cell.ascii);
        ASSERT_NE(step, std::string::npos) << cell.ascii;
        const double luminance =
            0.2126 * box.average.red + 0.7152 * box.average.green + 0.0722 * box.average.blue;
        // The limit is half a step, 255 / 18 or about 14.2 levels, so only the nearest character
        // passes, or either one at a tie.
        wrongAverage += std::abs(double(step) / 9 * 255 - luminance) > 255.0 / 18 + 1e-6;
        continue;
      }
      Rgb mean;
      bool coloured = true;
      // Each of the twelve samples adds a twelfth of its colour, so the mean weighs foreground and
      // background by the area each covers, whatever the character's shape.
      for (const bool inked : cell.inked) {
        const std::optional<Rgb>& colour = inked ? cell.foreground : cell.background;
        if (!colour) {
          coloured = false;
          break;
        }
        mean = {mean.red + colour->red / 12, mean.green + colour->green / 12,
                mean.blue + colour->blue / 12};
        // The mean alone is not enough: levels of 50 and 150, half and half, average to 100 over a
        // cell that is flat 100. Each colour therefore also has to lie within the range of the
        // pixels under the cell.
        foreign += !Within(*colour, box);
      }
      ASSERT_TRUE(coloured) << "a cell in the terminal's default colour at " << x << "," << y;
      // A whole level is allowed because foreground and background are each rounded before they
      // are sent.
      wrongAverage += MaxChannelDifference(mean, box.average) > 1.0;
    }
  }
  EXPECT_EQ(wrongAverage, 0) << "cells whose colour is not the average of the pixels under them";
  EXPECT_EQ(foreign, 0) << "colours from outside the cell";
}

// Tries every combination, 9 widths by 2 heights by 10 windows by 6 modes, which makes 1080
// pictures. This is where rounding at the edges of tiny and oversized pictures meets each window's
// limits.
TEST(TerminalPictureTest, EveryPictureSizeFitsEveryTerminalAndShowsThePicture) {
  // A width of 1 is less than a cell's two sub-columns, and 640 and 641 stand on either side of an
  // even division. The height of 15 is no multiple of six, so its last sixel band is partly empty
  // when it is not enlarged.
  const int widths[] = {1, 2, 3, 5, 111, 114, 343, 640, 641};
  const int heights[] = {15, 480};
  const TerminalCase terminals[] = {
      {20, 10, false}, {80, 24, false}, {100, 40, false}, {132, 43, false}, {200, 60, false},
      {20, 10, true},  {80, 24, true},  {100, 40, true},  {132, 43, true},  {200, 60, true}};
  struct Mode {
    const char* name;
    terminal::Graphics graphics;
    terminal::SymbolSet symbols;
  };
  const Mode modes[] = {
      {"kitty", terminal::Graphics::Kitty, terminal::SymbolSet::Blocks},
      {"sixel", terminal::Graphics::Sixel, terminal::SymbolSet::Blocks},
      {"sextants", terminal::Graphics::Symbols, terminal::SymbolSet::Sextants},
      {"blocks", terminal::Graphics::Symbols, terminal::SymbolSet::Blocks},
      {"halves", terminal::Graphics::Symbols, terminal::SymbolSet::Halves},
      {"ascii", terminal::Graphics::Symbols, terminal::SymbolSet::Ascii},
  };
  for (const int width : widths) {
    for (const int height : heights) {
      const Screen picture = TestPicture(width, height);
      for (const TerminalCase& window : terminals) {
        for (const Mode& mode : modes) {
          // Adds mode, picture and window to any failure below; without it a message could not be
          // traced to its combination.
          SCOPED_TRACE(std::string(mode.name) + " " + std::to_string(width) + "x" +
                       std::to_string(height) + " in " + std::to_string(window.columns) + "x" +
                       std::to_string(window.rows) + (window.pixelsReported ? " with pixels" : ""));
          terminal::Capabilities capabilities;
          capabilities.graphics = mode.graphics;
          capabilities.symbols = mode.symbols;
          // Direct colour makes symbols carry 24-bit values, the only colour form DecodeSymbols
          // accepts, and leaves no palette reduction to upset the averages.
          capabilities.depth = terminal::ColourDepth::Direct;
          // An 80x24 window that reports pixels passes 480 by 312, from which cells of 6 by 13
          // follow. Zeros say the pixel size is not known.
          const terminal::WindowSize size{
              window.columns, window.rows,
              window.pixelsReported ? static_cast<int>(window.columns * ReportedCellWidth) : 0,
              window.pixelsReported ? static_cast<int>(window.rows * ReportedCellHeight) : 0};
          const auto shown = terminal::PictureFor(capabilities, size, picture.framebuffer,
                                                  picture.palette, 0, false);
          ASSERT_TRUE(shown) << shown.error();
          EXPECT_LE(shown->rows + 1, window.rows);
          EXPECT_LE(shown->columns, window.columns);
          if (mode.graphics == terminal::Graphics::Symbols) {
            CheckSymbolPicture(picture, window, mode.symbols, *shown);
          } else {
            CheckPixelPicture(picture, window, mode.graphics == terminal::Graphics::Sixel, *shown);
          }
        }
      }
    }
  }
}
// A transparent background: colour index 0 shows no colour of the picture's in any mode, the
// ink as it was. Symbols: a sub-cell with no ink is the terminal's background, one with ink a
// colour among its cell's inked pixels, and a cell with no colour 0 under it as without
// transparency. Pixel graphics: the pixels the opaque picture shows in colour 0 are left clear
// (sixel: never painted; kitty: alpha 0 in the PNG), every other pixel the same.
TEST(TerminalPictureTest, TransparentBackgroundLeavesColourZeroToTheTerminal) {
  // A small window, one that reports pixels and a large one; each picture is shown in all three,
  // once opaque and once transparent.
  const TerminalCase terminals[] = {{20, 10, false}, {80, 24, true}, {200, 60, false}};
  const terminal::SymbolSet sets[] = {terminal::SymbolSet::Sextants, terminal::SymbolSet::Blocks,
                                      terminal::SymbolSet::Halves, terminal::SymbolSet::Ascii};
  for (const auto& [width, height] : {std::pair{5, 15}, {111, 15}, {343, 480}}) {
    const Screen picture = TestPicture(width, height);
    const vga::Rgb8 zero = picture.palette[0];
    // Decoded pixels no longer carry an index, so colour 0 is recognised by its colour. A second
    // palette entry with that colour would be mistaken for background.
    ASSERT_EQ(std::count(picture.palette.begin(), picture.palette.end(), zero), 1)
        << "colour 0 told apart by its colour";
    for (const TerminalCase& window : terminals) {
      const terminal::WindowSize size{
          window.columns, window.rows,
          window.pixelsReported ? static_cast<int>(window.columns * ReportedCellWidth) : 0,
          window.pixelsReported ? static_cast<int>(window.rows * ReportedCellHeight) : 0};
      // Shows the same picture either way, so that the two results differ in transparency alone. A
      // failure is recorded and an empty picture returned, since a lambda with a result cannot use
      // the fatal assertions.
      const auto show = [&](terminal::Capabilities capabilities, bool transparent) {
        capabilities.depth = terminal::ColourDepth::Direct;
        auto shown = terminal::PictureFor(capabilities, size, picture.framebuffer, picture.palette,
                                          0, transparent);
        EXPECT_TRUE(shown) << shown.error();
        return shown ? *shown : terminal::TerminalPicture{};
      };
      const std::string where = std::to_string(width) + "x" + std::to_string(height) + " in " +
                                std::to_string(window.columns) + "x" + std::to_string(window.rows);
      for (const bool sixel : {false, true}) {
        SCOPED_TRACE((sixel ? "sixel " : "kitty ") + where);
        terminal::Capabilities capabilities;
        capabilities.graphics = sixel ? terminal::Graphics::Sixel : terminal::Graphics::Kitty;
        // The opaque picture is the yardstick: its colours decide which pixels of the transparent
        // one have to be clear.
        const terminal::TerminalPicture opaque = show(capabilities, false);
        const terminal::TerminalPicture clear = show(capabilities, true);
        if (sixel) {
          EXPECT_EQ(clear.bytes.compare(0, 8, "\x1bP0;1;0q"), 0) << "P2=1";
        }
        const DecodedImage before =
            sixel ? DecodeSixelImage(opaque.bytes) : DecodeKittyImage(opaque.bytes);
        const DecodedImage after =
            sixel ? DecodeSixelImage(clear.bytes) : DecodeKittyImage(clear.bytes);
        ASSERT_EQ(after.width, before.width);
        ASSERT_EQ(after.height, before.height);
        EXPECT_EQ(std::tie(clear.columns, clear.rows), std::tie(opaque.columns, opaque.rows));
        int wrong = 0, cleared = 0;
        for (std::size_t i = 0; i < before.pixels.size(); ++i) {
          // The 1.3 takes in the percent rounding of sixel registers, which may shift colour 0
          // itself.
          const bool isZero = MaxChannelDifference(before.pixels[i], ToRgb(zero)) <= 1.3;
          cleared += isZero;
          // A background pixel must be fully clear, any other fully opaque and of the same colour.
          // No tolerance is needed there, as both images went through the same rounding.
          wrong += isZero ? after.alpha[i] != 0
                          : after.alpha[i] != 255 ||
                                MaxChannelDifference(after.pixels[i], before.pixels[i]) > 0;
        }
        // Without a single background pixel the loop would pass having tested nothing.
        EXPECT_GT(cleared, 0);
        EXPECT_EQ(wrong, 0);
      }
      for (const terminal::SymbolSet set : sets) {
        SCOPED_TRACE("symbol set " + std::to_string(static_cast<int>(set)) + " " + where);
        terminal::Capabilities capabilities;
        capabilities.graphics = terminal::Graphics::Symbols;
        capabilities.symbols = set;
        const terminal::TerminalPicture opaque = show(capabilities, false);
        const terminal::TerminalPicture clear = show(capabilities, true);
        if (set == terminal::SymbolSet::Ascii) {
          EXPECT_EQ(clear.bytes, opaque.bytes) << "colour 0 is a space already";
          continue;
        }
        const auto before = DecodeSymbols(opaque.bytes, false);
        const auto after = DecodeSymbols(clear.bytes, false);
        ASSERT_EQ(after.size(), before.size());
        const int columns = clear.columns, rows = clear.rows;
        const int subColumns = set == terminal::SymbolSet::Halves ? 1 : 2;
        const int subRows = set == terminal::SymbolSet::Sextants ? 3 : 2;
        // Cell sizes in picture pixels, usually fractions: 111 pixels in 55 columns give about
        // 2.02 each.
        const double cellWidth = double(width) / columns, cellHeight = double(height) / rows;
        int empty = 0, wrong = 0, changed = 0;
        for (int y = 0; y < rows; ++y) {
          for (int x = 0; x < columns; ++x) {
            const SymbolCell& cell = after[y][x];
            const SymbolCell& was = before[y][x];
            const double left = x * cellWidth, top = y * cellHeight;
            const BoxColours ink =
                Box(picture, left, left + cellWidth, top, top + cellHeight, /*inkOnly=*/true);
            // Exact comparison works here: when nothing is skipped both calls add the same weights
            // in the same order and reach the same sum.
            const bool allInk =
                Box(picture, left, left + cellWidth, top, top + cellHeight).area == ink.area;
            for (int sample = 0; sample < SampleColumns * SampleRows; ++sample) {
              // Maps a sample to the sub-cell it belongs to. Sample 7 is column 1 of sample row 3:
              // in sextants that is sub-column 1 and sub-row 1, in half blocks sub-column 0 and
              // sub-row 1, as halves have a single column.
              const int column = sample % SampleColumns * subColumns / SampleColumns;
              const int row = sample / SampleColumns * subRows / SampleRows;
              const double subLeft = left + column * cellWidth / subColumns;
              const double subTop = top + row * cellHeight / subRows;
              const bool hasInk = Box(picture, subLeft, subLeft + cellWidth / subColumns, subTop,
                                      subTop + cellHeight / subRows, true)
                                      .area > 0;
              const bool inked = cell.inked[static_cast<std::size_t>(sample)];
              const std::optional<Rgb>& shown = inked ? cell.foreground : cell.background;
              empty += !hasInk;
              // An inked sample always has a colour of its own: the default foreground would
              // show.
              wrong += inked && !cell.foreground;
              // Ink and colour have to go together: a sub-cell with ink shows a colour, one
              // without shows none. The colour must also lie within the range of the cell's inked
              // pixels, so no background may be blended into it.
              wrong += hasInk != shown.has_value() || (shown && !Within(*shown, ink));
              const bool wasInked = was.inked[static_cast<std::size_t>(sample)];
              const std::optional<Rgb>& wasShown = wasInked ? was.foreground : was.background;
              // Looks at the colour seen at each sample, not at the character, because swapping
              // foreground and background along with the shape gives the same picture.
              changed +=
                  allInk && (!shown || !wasShown || MaxChannelDifference(*shown, *wasShown) > 0);
            }
          }
        }
        EXPECT_GT(empty, 0);
        EXPECT_EQ(wrong, 0) << "samples whose colour is not that of the ink under them";
        EXPECT_EQ(changed, 0) << "cells without colour 0 that changed";
      }
    }
  }
}

// ---- the terminal on a pseudo-terminal ------------------------------------------------------

// A pseudo-terminal: the program's side in raw mode, the other side played by the test.
class Pty {
 public:
  // Raw settings are in place from the start, so typed bytes reach the program at once, without
  // echo, line editing or signals from control characters.
  Pty() {
    termios raw{};
    cfmakeraw(&raw);
    raw.c_oflag |= OPOST;
    if (openpty(&master_, &slave_, nullptr, &raw, nullptr) != 0)
      throw std::runtime_error("openpty");
  }
  // After HangUp the test's side is closed already and marked -1; closing the old number again
  // could hit a descriptor opened since.
  ~Pty() {
    if (master_ >= 0) close(master_);
    close(slave_);
  }
  // The object owns two descriptors, and a copy would close them a second time.
  Pty(const Pty&) = delete;
  Pty& operator=(const Pty&) = delete;

  int program() const { return slave_; }
  // Bytes written to the test's side arrive as input on the program's side, as if typed.
  void Type(const std::string& bytes) const {
    ASSERT_EQ(write(master_, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
  }
  // What the program wrote, up to and including `end`.
  std::string ReadUntil(const std::string& end) const {
    // Takes one byte at a time so that nothing after `end` is swallowed and the next call carries
    // on from there. Two seconds of silence, or an error, end the wait and return what came so
    // far, so callers have to compare the text.
    std::string seen;
    while (seen.size() < end.size() || seen.compare(seen.size() - end.size(), end.size(), end)) {
      pollfd ready{master_, POLLIN, 0};
      if (poll(&ready, 1, 2000) != 1) break;
      char byte = 0;
      if (read(master_, &byte, 1) != 1) break;
      seen += byte;
    }
    return seen;
  }
  // What is still waiting on the program's side after a short while.
  std::string Unread() const {
    // Reads the program's side directly and so finds only what the key reader never took; keys it
    // took and kept are in RemainingKeys. The bytes are used up by this. Fifty milliseconds
    // without input count as empty.
    std::string left;
    pollfd ready{slave_, POLLIN, 0};
    while (poll(&ready, 1, 50) == 1) {
      char buffer[64];
      const ssize_t got = read(slave_, buffer, sizeof buffer);
      if (got <= 0) break;
      left.append(buffer, static_cast<std::size_t>(got));
    }
    return left;
  }
  // With the test's side closed, the program's side sees its terminal vanish.
  void HangUp() {
    close(master_);
    master_ = -1;
  }

 private:
  int master_ = -1;
  int slave_ = -1;
};

// Every key the reader still has or can read at once, in order.
std::vector<std::string> RemainingKeys(terminal::KeyReader& keys) {
  // A timeout of zero never waits for typing, so the keys must have arrived before the call.
  std::vector<std::string> taken;
  std::string key;
  while (keys.Next({}, key, 0ms) == terminal::KeyEvent::Keystroke) taken.push_back(key);
  return taken;
}

// Each case plays a terminal with its own replies and typing. It checks what the probe concludes
// and also that the same KeyReader still yields every key, in order, and none of the replies.
TEST(ProbeTest, PicksTheModeAndCellSizeFromTheRepliesAndKeepsEveryKeyTypedAmongThem) {
  using terminal::Graphics;
  struct Case {
    const char* name;
    // How a reply is cut into pieces is part of a case: "\x1b[?63;1;2;" followed by "4;6;9;15c"
    // has to be put together across two reads.
    std::vector<std::string> typed;  // replies and keys, in pieces a little apart
    Graphics graphics;
    int cellWidth, cellHeight;
    std::vector<std::string> keys;  // what the key wait gets after the probe
  };
  const std::string longKey = "\x1b[1;2;3;4;5;6;7;8;9;10;11;12;13;14;15;16~";
  // Attribute 4 means sixel and must match as a whole number, so 44 does not count. Size replies
  // give height before width: "\x1b[6;20;10t" is a cell 10 wide and 20 high. A text area of 312 by
  // 480 over 24 rows and 80 columns gives 13 and 6. Only an OK answers for kitty, and one that
  // comes after the attributes is too late, though it still must not turn up as a key.
  const std::vector<Case> cases = {
      {"kitty", {"\x1b_Gi=31;OK\x1b\\", "\x1b[?62;c"}, Graphics::Kitty, 0, 0, {}},
      {"sixel", {"\x1b[?63;1;2;", "4;6;9;15c"}, Graphics::Sixel, 0, 0, {}},
      {"no sixel", {"\x1b[?62;1;22;44c"}, Graphics::Symbols, 0, 0, {}},
      {"kitty refuses",
       {"\x1b_Gi=31;ENOTSUPPORTED:no\x1b\\\x1b[?62;4c"},
       Graphics::Sixel,
       0,
       0,
       {}},
      {"cell size before the text area",
       {"\x1b[6;20;10t", "\x1b[4;480;800t", "\x1b[?62c"},
       Graphics::Symbols,
       10,
       20,
       {}},
      {"text area only", {"\x1b[4;312;480t\x1b[?62c"}, Graphics::Symbols, 6, 13, {}},
      {"keys among the replies",
       {"x", "\x1b_Gi=31;OK\x1b\\", "\x1b[A", "\x1b[6;13;6t", "\xc3\xa9", "\x1b[?62;4c"},
       Graphics::Kitty,
       6,
       13,
       {"x", "\x1b[A", "\xc3\xa9"}},
      {"UTF-8 lead byte then z", {"\xc3z", "\x1b[?62c"}, Graphics::Symbols, 0, 0, {"\xc3", "z"}},
      {"sequence broken by CR",
       {"\x1b[1\r", "\x1b[?62c"},
       Graphics::Symbols,
       0,
       0,
       {"\x1b[1", "\r"}},
      {"sequence of 40 bytes", {longKey, "\x1b[?62c"}, Graphics::Symbols, 0, 0, {longKey}},
      {"graphics reply after the attributes",
       {"\x1b[?62;4c", "\x1b_Gi=31;OK\x1b\\"},
       Graphics::Sixel,
       0,
       0,
       {}},
      {"Esc just before the attributes", {"\x1b\x1b[?62;4c"}, Graphics::Sixel, 0, 0, {"\x1b"}},
      {"silence", {}, Graphics::Symbols, 0, 0, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Pty pty;
    std::string queries;
    std::thread fakeTerminal([&] {
      // Waits for the last query before answering, which also collects all the queries for the
      // comparison below.
      queries = pty.ReadUntil("\x1b[c");
      for (const std::string& piece : c.typed) {
        std::this_thread::sleep_for(10ms);
        pty.Type(piece);
      }
      // A key behind everything else: if it comes out last and whole, no reply was left half read
      // in front of it.
      pty.Type("z");  // typed after everything
    });
    // Silence waits for the timeout; any other case ends at the attributes reply.
    const auto timeout = c.typed.empty() ? 100ms : 60000ms;
    // The reader outlives the probe on purpose, as it holds the keys that came in among the
    // replies.
    terminal::KeyReader keys(pty.program());
    const terminal::ProbeResult result =
        terminal::ProbeTerminal(keys, pty.program(), 80, 24, timeout);
    // Joined before `queries` is read, since the thread writes it, and before the keys are
    // counted, since the z may not have been typed yet.
    fakeTerminal.join();
    // The attributes query goes last because its reply ends the wait; a query sent after it could
    // be answered too late to count.
    EXPECT_EQ(queries, "\x1b_Gi=31,s=1,v=1,a=q,t=d,f=24;AAAA\x1b\\\x1b[16t\x1b[14t\x1b[c");
    EXPECT_EQ(result.graphics, c.graphics);
    EXPECT_EQ(result.cellWidth, c.cellWidth);
    EXPECT_EQ(result.cellHeight, c.cellHeight);
    std::vector<std::string> expected = c.keys;
    expected.push_back("z");
    EXPECT_EQ(RemainingKeys(keys), expected);
    EXPECT_EQ(pty.Unread(), "");
  }
}

TEST(ProbeTest, SkipsDumbTerminalsAndReadsTheColourDepth) {
  // An empty name counts as a terminal that cannot be asked, just like "dumb" and "linux".
  EXPECT_FALSE(terminal::WorthProbing("dumb"));
  EXPECT_FALSE(terminal::WorthProbing("linux"));
  EXPECT_FALSE(terminal::WorthProbing(""));
  EXPECT_TRUE(terminal::WorthProbing("xterm-256color"));
  // A first argument of "truecolor" or "24bit" is enough whatever the terminal's name. When it is
  // empty the name decides: "-direct" gives 24-bit colour and "-256color" the indexed palette.
  EXPECT_EQ(terminal::ColourDepthFrom("truecolor", "screen"), terminal::ColourDepth::Direct);
  EXPECT_EQ(terminal::ColourDepthFrom("24bit", "xterm"), terminal::ColourDepth::Direct);
  EXPECT_EQ(terminal::ColourDepthFrom("", "xterm-direct"), terminal::ColourDepth::Direct);
  EXPECT_EQ(terminal::ColourDepthFrom("", "xterm-256color"), terminal::ColourDepth::Indexed256);
}

// The reader has to cut a stream of bytes into keystrokes without losing any, wait for the rest of
// a sequence that comes in pieces, and let terminal replies vanish.
TEST(KeyReaderTest, TakesWholeKeystrokesGivesBackWhereTheyBreakAndDropsReplies) {
  struct Case {
    const char* name;
    std::vector<std::string> typed;  // pieces a little apart
    std::vector<std::string> keys;
  };
  const std::string longKey = "\x1b[1;2;3;4;5;6;7;8;9;10;11;12;13;14;15;16~";
  // A byte that cannot continue what was begun ends it, and both parts are delivered. C3 needs a
  // byte from 80 to BF after it, so "\xc3z" is two keys, and a carriage return inside a sequence
  // is a key of its own. A broken reply is dropped, while the key that broke it survives. Alt-Up,
  // with its two Escs, stays a single key.
  const std::vector<Case> cases = {
      {"letter", {"a"}, {"a"}},
      {"Ctrl-C", {"\x03"}, {"\x03"}},
      {"Up", {"\x1b[A"}, {"\x1b[A"}},
      {"Up in application mode", {"\x1bOA"}, {"\x1bOA"}},
      {"F1", {"\x1bOP"}, {"\x1bOP"}},
      {"F5", {"\x1b[15~"}, {"\x1b[15~"}},
      {"Shift-F5", {"\x1b[15;2~"}, {"\x1b[15;2~"}},
      {"Ctrl-Right", {"\x1b[1;5C"}, {"\x1b[1;5C"}},
      {"console F1", {"\x1b[[A"}, {"\x1b[[A"}},
      {"Alt-x", {"\x1bx"}, {"\x1bx"}},
      {"Alt-Up", {"\x1b\x1b[A"}, {"\x1b\x1b[A"}},
      {"sequence split up", {"\x1b", "[1;", "5D"}, {"\x1b[1;5D"}},
      {"two-byte character", {"\xc3\xa9"}, {"\xc3\xa9"}},
      {"four-byte character", {"\xf0\x9f\x98", "\x80"}, {"\xf0\x9f\x98\x80"}},
      {"Esc alone", {"\x1b"}, {"\x1b"}},
      {"sequence of 40 bytes", {longKey}, {longKey}},
      {"UTF-8 lead byte then z", {"\xc3z"}, {"\xc3", "z"}},
      {"sequence broken by CR", {"\x1b[1\r"}, {"\x1b[1", "\r"}},
      {"sequence broken by Esc", {"\x1b[1\x1b[B"}, {"\x1b[1", "\x1b[B"}},
      {"Alt-_", {"\x1b_x"}, {"\x1b_", "x"}},
      {"graphics reply", {"\x1b_Gi=31;OK\x1b\\", "q"}, {"q"}},
      {"graphics reply broken by a key", {"\x1b_Gi=31;O\x1b[A"}, {"\x1b[A"}},
      {"attributes and window replies", {"\x1b[?62;4c\x1b[6;20;10t\x1b[4;480;800t", "q"}, {"q"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Pty pty;
    std::thread typist([&] {
      for (const std::string& piece : c.typed) {
        pty.Type(piece);
        // Shorter than the pause that makes a lone Esc has to be: the case sending Esc, "[1;" and
        // "5D" apart expects one keystroke.
        std::this_thread::sleep_for(20ms);
      }
      // The next key, after the pause that makes a lone Esc.
      std::this_thread::sleep_for(terminal::EscapePause + 50ms);
      // Typed late, so that Esc alone has to be delivered by the pause and not by the arrival of
      // another byte.
      pty.Type("n");
    });
    terminal::KeyReader keys(pty.program());
    std::vector<std::string> taken;
    std::string key;
    // Stops at the number of keys expected, which leaves the n to the check below. In the cases
    // with replies, these come before a key, so the reader must pass over them to reach it.
    while (taken.size() < c.keys.size() && keys.Next({}, key) == terminal::KeyEvent::Keystroke) {
      taken.push_back(key);
    }
    typist.join();
    EXPECT_EQ(taken, c.keys);
    // The reader must not take more than the keystroke needs: a byte it had read ahead would be
    // missing here.
    EXPECT_EQ(pty.Unread(), "n");
  }
}

TEST(KeyReaderTest, KeptKeysComeFirstAWakeWinsOverAnyKeyAndHangUpEndsTheWait) {
  Pty pty;
  // One key and one reply, in that order; asking for the reply has to pass over the key and keep
  // it for later.
  pty.Type("\x1b[B\x1b[?62c");
  terminal::KeyReader keys(pty.program());
  std::string reply;
  ASSERT_EQ(keys.NextReply(reply, 1000ms), terminal::KeyEvent::Reply);
  EXPECT_EQ(reply, "\x1b[?62c");

  // A pipe stands in for whatever may interrupt the wait: its reading end goes to Next, and a byte
  // in it is the wake.
  int wake[2];
  ASSERT_EQ(pipe(wake), 0);
  std::string key;
  // A wake (the console's break) that came with keys, read already or not, comes first.
  pty.Type("q");
  // At this point a kept key, an unread q and the wake are all waiting, and the wake has to win.
  ASSERT_EQ(write(wake[1], "w", 1), 1);
  EXPECT_EQ(keys.Next(std::span(wake, 1), key), terminal::KeyEvent::Woken);
  char drained = 0;
  // Next reports the wake but leaves its byte in the pipe; unless it is read here the next call
  // would report it again.
  ASSERT_EQ(read(wake[0], &drained, 1), 1);
  // The Down key kept during NextReply comes before the q, which was typed later.
  ASSERT_EQ(keys.Next(std::span(wake, 1), key), terminal::KeyEvent::Keystroke);
  EXPECT_EQ(key, "\x1b[B");
  // The same again with only the unread q waiting, so the wake also wins over a key still in the
  // terminal.
  ASSERT_EQ(write(wake[1], "w", 1), 1);
  EXPECT_EQ(keys.Next(std::span(wake, 1), key), terminal::KeyEvent::Woken);
  ASSERT_EQ(read(wake[0], &drained, 1), 1);
  ASSERT_EQ(keys.Next(std::span(wake, 1), key), terminal::KeyEvent::Keystroke);
  EXPECT_EQ(key, "q");
  close(wake[0]);
  close(wake[1]);

  // With no keys left and no timeout given, only the hang-up can end this call.
  pty.HangUp();
  EXPECT_EQ(keys.Next({}, key), terminal::KeyEvent::Gone);
}

// Runs in a child with standard input and output on a pseudo-terminal of 80x24 cells of 10x20
// pixels whose other side answers the probe with `reply`; exits 0 when the picture came out as
// `expected` says, the cursor ended below it and the settings were as before.
[[noreturn]] void ShowPictureOnPty(const std::string& reply, int width, int height,
                                   const std::string& expected) {
  // Terminals are only asked what they can show when TERM names one; CI may have none set.
  setenv("TERM", "xterm-256color", 1);
  Pty pty;
  // The fields run rows, columns, width, height in pixels: 800 over 80 columns and 480 over 24
  // rows make the cell 10 by 20.
  const winsize window{24, 80, 800, 480};
  ioctl(pty.program(), TIOCSWINSZ, &window);
  termios before{};
  // Taken before anything is shown, to be compared with the settings afterwards.
  tcgetattr(pty.program(), &before);
  std::string shown;
  std::thread fakeTerminal([&] {
    pty.ReadUntil("\x1b[c");
    pty.Type(reply);
    // Collects everything up to the marker written after the picture, so the cursor movement
    // behind the image is caught too.
    shown = pty.ReadUntil("END");
  });
  // Both standard streams lead to the pseudo-terminal, so the code under test finds a terminal on
  // each, as it would in a shell.
  dup2(pty.program(), STDIN_FILENO);
  dup2(pty.program(), STDOUT_FILENO);
  vga::Framebuffer canvas;
  vga::ResetFramebuffer(canvas, width, height);
  // A single line across the middle is enough, as the cases look at sizes and control bytes and
  // not at the pixels.
  vga::FillSpan(canvas, 0, width - 1, height / 2, 15);
  const auto shownResult =
      terminal::ShowPictureInTerminal(canvas, DemoScreen().palette, std::nullopt, false);
  const bool ok = static_cast<bool>(shownResult);
  const std::string error = ok ? "" : shownResult.error();
  termios after{};
  tcgetattr(STDIN_FILENO, &after);
  // The marker tells the other thread that the output is complete; without it that thread would
  // sit out its timeout.
  ASSERT_EQ(write(STDOUT_FILENO, "END", 3), 3);
  // The thread fills `shown`, so it has to finish before the search below.
  fakeTerminal.join();
  // Both structures start zeroed and are filled by the same call, so comparing their bytes covers
  // every setting at once.
  const bool same = std::memcmp(&before, &after, sizeof before) == 0;
  const bool found = shown.find(expected) != std::string::npos;
  // On a failure the death test prints the child's standard error, so this line tells which of the
  // three conditions did not hold.
  std::fprintf(stderr, "%s %d %d %d", error.c_str(), ok, same, found);
  std::exit(ok && same && found ? 0 : 3);
}

TEST(ShowPictureTest, PrintsOnceInTheBestModeScaledToFitAndLeavesTheTerminalAsItWas) {
  // The threadsafe style runs the test program anew for the child, which starts a thread of its
  // own and replaces its standard streams.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  struct Case {
    const char* name;
    std::string reply;
    int width, height;
    std::string expected;
  };
  // 23 free rows of 20 pixels: 460 pixels high at most, 456 in whole sixel bands, and the
  // cursor 23 rows down after.
  const std::vector<Case> cases = {
      {"sixel 1:1", "\x1b[?62;4c", 500, 300, "q\"1;1;500;300#"},
      {"sixel twice", "\x1b[?62;4c", 320, 200, "q\"1;1;640;400#"},
      {"sixel scaled", "\x1b[?62;4c", 8192, 8192, "q\"1;1;456;456#"},
      {"sixel cursor below", "\x1b[?62;4c", 8192, 8192,
       "\x1b"
       "8\x1b[23B"},
      {"kitty scaled", "\x1b_Gi=31;OK\x1b\\\x1b[?62c", 1600, 1200, "\x1b_Ga=T,f=100,C=1,m="},
      {"symbols", "\x1b[?62c", 8192, 8192, "\x1b[0m\r\nEND"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The child's exit status is the whole verdict. For the sizes, 500x300 fits once because
    // doubling needs 1000 of 800 pixels, 320x200 fits twice, and 8192x8192 shrinks to 456, the
    // height of 76 sixel bands. That takes 23 rows, hence the cursor's move down by 23.
    EXPECT_EXIT(ShowPictureOnPty(c.reply, c.width, c.height, c.expected),
                ::testing::ExitedWithCode(0), "");
  }
}

[[noreturn]] void ShowPictureOnAPipe() {
  int sink[2];
  if (pipe(sink) != 0) std::exit(4);
  // Standard output becomes a pipe, which is no terminal, while standard input stays as it was.
  dup2(sink[1], STDOUT_FILENO);
  const auto shown = terminal::ShowPictureInTerminal(DemoScreen().framebuffer, DemoScreen().palette,
                                                     std::nullopt, false);
  // Status 0 needs both a failure and exactly this message; 3 means another outcome, and 4 above
  // that the pipe could not be made.
  std::exit(!shown && shown.error() == "standard output is not a terminal" ? 0 : 3);
}

TEST(ShowPictureTest, FailsWithOneLineWhenStandardOutputIsNoTerminal) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  // Run in a child as well, since replacing standard output would otherwise swallow the test
  // program's own report.
  EXPECT_EXIT(ShowPictureOnAPipe(), ::testing::ExitedWithCode(0), "");
}

}  // namespace
