/*
 * Turns what was written for a terminal back into pixels or character cells, and measures source
 * pictures, so that tests can compare the two. Sixel data is painted command by command; the other
 * two image formats are unwrapped to base64, then to a PNG that is read from a temporary file.
 * Text output becomes rows of cells, each character mapped to the part of its cell that it inks.
 * Broken framing is mostly reported as a test failure on the spot. The demo picture is drawn once
 * and shared by all callers.
 */
#include "tests/support/terminal_decoders.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>

#include "demo/demo.h"
#include "display/display.h"
#include "platform/bgi/bgi.h"
#include "platform/png/png_file.h"
#include "tests/support/process.h"
#include "tests/support/screen.h"

namespace test {
namespace {

// Rectangles are left, top, right, bottom with the last two exclusive, on a cell 2 wide and 6 high
// stored row by row. {1, 3, 2, 6} sets entries 7, 9 and 11.
Coverage Inked(std::initializer_list<std::array<int, 4>> rectangles) {
  Coverage coverage{};
  for (const auto& [left, top, right, bottom] : rectangles) {
    for (int y = top; y < bottom; ++y) {
      for (int x = left; x < right; ++x) coverage[static_cast<std::size_t>(y * 2 + x)] = true;
    }
  }
  return coverage;
}

}  // namespace

const Screen& DemoScreen() {
  // The first call draws on the shared adapter and leaves graphics mode again; later calls touch
  // neither and return the same picture.
  static const Screen screen = [] {
    OpenHeadlessScreen();
    InitDisplay();
    LoadGreyRamp();
    DrawSampleLines();
    // The pixels and palette are copied while graphics mode is still on, before CloseGraph.
    Screen drawn{vga::TheAdapter.framebuffer, vga::CurrentScreenPalette(vga::TheAdapter)};
    CloseGraph();
    return drawn;
  }();
  return screen;
}

Screen TestPicture(int width, int height) {
  const Screen& demo = DemoScreen();
  // The first column with ink in the top 15 rows, found once, so that even a very small picture
  // starts at something drawn and not at empty background.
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
      // Both coordinates wrap, so a picture larger than the demo repeats it instead of reading
      // past its edge.
      picture.framebuffer.pixels[static_cast<std::size_t>(y) * width + x] =
          vga::PixelAt(demo.framebuffer, (left + x) % vga::ScreenWidth, y % vga::ScreenHeight);
    }
  }
  return picture;
}

Rgb ToRgb(const vga::Rgb8& c) {
  return {double(c.red), double(c.green), double(c.blue)};
}

// No square root is taken, so limits compared with this must be squared too: channels 3, 4 and 0
// apart give 25, not 5.
double Distance2(const Rgb& a, const Rgb& b) {
  return (a.red - b.red) * (a.red - b.red) + (a.green - b.green) * (a.green - b.green) +
         (a.blue - b.blue) * (a.blue - b.blue);
}

double MaxChannelDifference(const Rgb& a, const Rgb& b) {
  return std::max(
      {std::abs(a.red - b.red), std::abs(a.green - b.green), std::abs(a.blue - b.blue)});
}

// Each pixel weighs as much as its overlap with the box: from x0 = 0.5 to x1 = 2, pixel 0 counts
// half and pixel 1 whole. With `inkOnly`, colour 0 adds neither colour nor area, so the average is
// that of the ink alone.
BoxColours Box(const Screen& picture, double x0, double x1, double y0, double y1, bool inkOnly) {
  BoxColours box;
  double total = 0;
  for (int y = static_cast<int>(std::floor(y0)); y < y1; ++y) {
    const double wy = std::min(y + 1.0, y1) - std::max(double(y), y0);
    // Skips slivers left by floating-point error. A y1 of 3.0000000000000004 would otherwise let
    // row 3 into the low and high colours, which ignore weight.
    if (wy <= 1e-12) continue;
    for (int x = static_cast<int>(std::floor(x0)); x < x1; ++x) {
      const double wx = std::min(x + 1.0, x1) - std::max(double(x), x0);
      if (wx <= 1e-12) continue;
      const std::uint8_t index = vga::PixelAt(picture.framebuffer, x, y);
      if (inkOnly && index == 0) continue;
      const Rgb c = ToRgb(picture.palette[index]);
      box.average.red += c.red * wx * wy;
      box.average.green += c.green * wx * wy;
      box.average.blue += c.blue * wx * wy;
      total += wx * wy;
      // The extremes are per channel, so together they may form a colour that no pixel has.
      box.low = {std::min(box.low.red, c.red), std::min(box.low.green, c.green),
                 std::min(box.low.blue, c.blue)};
      box.high = {std::max(box.high.red, c.red), std::max(box.high.green, c.green),
                  std::max(box.high.blue, c.blue)};
    }
  }
  box.area = total;
  // A box in which nothing counted keeps area 0 and its initial average, avoiding a division by
  // zero.
  if (total > 0) {
    box.average = {box.average.red / total, box.average.green / total, box.average.blue / total};
  }
  return box;
}

bool Within(const Rgb& c, const BoxColours& box) {
  // Half a step allows for a mix rounded to a whole channel value, the rest for floating-point
  // error: with a low of 100, 99.5 still passes.
  constexpr double Rounding = 0.5 + 1e-6;
  return c.red >= box.low.red - Rounding && c.red <= box.high.red + Rounding &&
         c.green >= box.low.green - Rounding && c.green <= box.high.green + Rounding &&
         c.blue >= box.low.blue - Rounding && c.blue <= box.high.blue + Rounding;
}

// Six bits are added per character and a byte is taken whenever eight are there. "TWE=" gives 18
// bits, so the bytes "Ma", and the two bits left over are padding and dropped.
std::vector<std::uint8_t> DecodeBase64(const std::string& text) {
  const std::string alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::vector<std::uint8_t> bytes;
  std::uint32_t bits = 0;
  int count = 0;
  for (const char c : text) {
    if (c == '=') break;
    bits = bits << 6 | static_cast<std::uint32_t>(alphabet.find(c));
    count += 6;
    if (count >= 8) {
      count -= 8;
      // The cast keeps the lowest eight bits after the shift, so bytes already taken out need not
      // be cleared from `bits`.
      bytes.push_back(static_cast<std::uint8_t>(bits >> count));
    }
  }
  return bytes;
}

// Splits the stream into its graphics commands: "a=T,f=100;QUJD" between the introducer and the
// terminator gives the keys a and f and the payload QUJD.
std::vector<KittyChunk> KittyChunks(const std::string& out) {
  std::vector<KittyChunk> chunks;
  std::size_t at = 0;
  while (at < out.size()) {
    // Each command must begin exactly where the last one ended, so stray bytes between them fail
    // here.
    EXPECT_EQ(out.compare(at, 3, "\x1b_G"), 0) << at;
    const std::size_t end = out.find("\x1b\\", at);
    const std::string body = out.substr(at + 3, end - at - 3);
    const std::size_t semicolon = body.find(';');
    KittyChunk chunk;
    chunk.payload = body.substr(semicolon + 1);
    std::string control = body.substr(0, semicolon);
    for (std::size_t start = 0; start < control.size();) {
      // The last pair has no comma after it; the end of the text stands in, and `start` then
      // passes it and ends the loop.
      const std::size_t comma = std::min(control.find(',', start), control.size());
      const std::string pair = control.substr(start, comma - start);
      chunk.keys[pair.substr(0, pair.find('='))] = pair.substr(pair.find('=') + 1);
      start = comma + 1;
    }
    chunks.push_back(chunk);
    at = end + 2;
  }
  return chunks;
}

// Follows the stream as a terminal would, keeping a current register, column and band, and returns
// an empty image if the introducer is missing.
DecodedImage DecodeSixelImage(const std::string& data) {
  DecodedImage image;
  std::size_t at = data.find('q');
  if (data.compare(0, 2, "\x1bP") != 0 || at == std::string::npos) {
    ADD_FAILURE() << "no sixel introducer";
    return image;
  }
  ++at;
  // Reads the digits at the cursor, 0 if there are none, and stops on the character after them,
  // which the caller has to step over.
  const auto number = [&] {
    int value = 0;
    while (at < data.size() && std::isdigit(static_cast<unsigned char>(data[at]))) {
      value = value * 10 + (data[at++] - '0');
    }
    return value;
  };
  // The raster attributes come first: in "1;1;200;8 the first two numbers are the pixel aspect
  // ratio and are passed over, then come width 200 and height 8.
  EXPECT_EQ(data[at++], '"');
  number();
  ++at;
  number();
  ++at;
  image.width = number();
  ++at;
  image.height = number();
  // Holds register numbers, with -1 for unpainted; they become colours only after the whole stream
  // is read.
  std::vector<int> registerOf(static_cast<std::size_t>(image.width) * image.height, -1);
  std::map<int, Rgb> registers;
  int colour = 0;
  int x = 0;
  int band = 0;
  while (at < data.size() && data[at] != '\x1b') {
    const char c = data[at++];
    if (c == '#') {
      colour = number();
      if (at < data.size() && data[at] == ';') {
        ++at;
        EXPECT_EQ(number(), 2);  // RGB
        std::array<int, 3> percent{};
        for (int& channel : percent) {
          ++at;
          channel = number();
        }
        // Sixel channels are percentages, so 100 becomes 255. One percent is 2.55, so a channel
        // rounded to the nearest percent comes back within 1.275 of its value.
        registers[colour] = {percent[0] * 2.55, percent[1] * 2.55, percent[2] * 2.55};
      }
    } else if (c == '$') {
      // Back to the left edge of the same band, so that another colour can be laid over its six
      // rows.
      x = 0;
    } else if (c == '-') {
      x = 0;
      ++band;
    } else {
      // A plain sixel is a repeat of one. In "!200B" the count is 200 and 'B' - '?' is 3, which
      // paints the top two rows of the band in 200 columns.
      int repeat = 1;
      char sixel = c;
      if (c == '!') {
        repeat = number();
        sixel = data[at++];
      }
      for (int i = 0; i < repeat; ++i, ++x) {
        for (int bit = 0; bit < 6; ++bit) {
          const int y = band * 6 + bit;
          // A clear bit keeps what an earlier colour painted there. It also comes before the
          // bounds check, so a last band of fewer than six rows passes if its spare bits are
          // clear.
          if (((sixel - '?') >> bit & 1) == 0) continue;
          if (x >= image.width || y >= image.height) {
            ADD_FAILURE() << "sixel outside the raster at " << x << "," << y;
            continue;
          }
          registerOf[static_cast<std::size_t>(y) * image.width + x] = colour;
        }
      }
    }
  }
  // The loop stops at the first escape, so this also catches anything written after the
  // terminator.
  EXPECT_EQ(data.substr(at), "\x1b\\");
  for (const int r : registerOf) {
    if (r >= 0 && !registers.contains(r)) ADD_FAILURE() << "register " << r << " never set";
    // An unset register has been reported by now and yields a default colour, so the image still
    // gets one entry per pixel.
    image.pixels.push_back(r >= 0 ? registers[r] : Rgb{});
    image.alpha.push_back(r >= 0 ? 255 : 0);
  }
  return image;
}

namespace {

DecodedImage DecodePng(const std::vector<std::uint8_t>& png) {
  DecodedImage image;
  TemporaryDirectory directory;
  const std::string path = directory.path() + "/shown.png";
  // The stream is a temporary that closes at the end of this statement, so the file is complete
  // before it is read.
  std::ofstream(path, std::ios::binary)
      .write(reinterpret_cast<const char*>(png.data()), static_cast<std::streamsize>(png.size()));
  const auto decoded = png::ReadPng(path);
  if (!decoded) {
    ADD_FAILURE() << decoded.error();
    return image;
  }
  image.width = decoded->width;
  image.height = decoded->height;
  // Colour and alpha both belong to the palette entry, so each index is looked up in the two
  // tables.
  for (const std::uint8_t index : decoded->indices) {
    image.pixels.push_back(ToRgb(decoded->palette[index]));
    image.alpha.push_back(decoded->alpha[index]);
  }
  return image;
}

}  // namespace

// The payloads are joined before decoding because the chunks are pieces of one base64 text. Keys c
// and r would set a size in cells and so stretch the image, which the tests do not allow.
DecodedImage DecodeKittyImage(const std::string& data) {
  std::string payload;
  for (const KittyChunk& chunk : KittyChunks(data)) {
    payload += chunk.payload;
    if (chunk.keys.contains("c") || chunk.keys.contains("r")) {
      ADD_FAILURE() << "the terminal is asked to scale";
    }
  }
  return DecodePng(DecodeBase64(payload));
}

// Besides unpacking the PNG, checks that the announced byte count and pixel size are those of the
// PNG itself.
DecodedImage DecodeInlineImage(const std::string& data) {
  const std::string start = "\x1b]1337;File=";
  const std::size_t colon = data.find(':');
  if (!data.starts_with(start) || colon == std::string::npos || !data.ends_with('\a')) {
    ADD_FAILURE() << "not one inline image";
    return {};
  }
  std::map<std::string, std::string> keys;
  std::stringstream arguments(data.substr(start.size(), colon - start.size()));
  for (std::string pair; std::getline(arguments, pair, ';');) {
    const std::size_t equals = pair.find('=');
    keys[pair.substr(0, equals)] = equals == std::string::npos ? "" : pair.substr(equals + 1);
  }
  EXPECT_EQ(keys["inline"], "1");
  EXPECT_EQ(keys["preserveAspectRatio"], "0");
  // Counted before size, width and height are looked up, since operator[] would add a missing one
  // and hide its absence.
  EXPECT_EQ(keys.size(), 5u) << "inline, size, width, height and preserveAspectRatio only";
  // Leaves out the colon and the closing bell: with 30 bytes and the colon at 20, the payload is
  // the 8 bytes from 21 to 28.
  const std::vector<std::uint8_t> png =
      DecodeBase64(data.substr(colon + 1, data.size() - colon - 2));
  EXPECT_EQ(keys["size"], std::to_string(png.size()));
  const DecodedImage image = DecodePng(png);
  EXPECT_EQ(keys["width"], std::to_string(image.width) + "px");
  EXPECT_EQ(keys["height"], std::to_string(image.height) + "px");
  return image;
}

// Six rows suit both families of characters: halves and quarters are three rows high, sextants
// two. A character outside them gives no value.
std::optional<Coverage> CoverageOf(char32_t c) {
  constexpr std::array<int, 4> UpperLeft{0, 0, 1, 3}, UpperRight{1, 0, 2, 3}, LowerLeft{0, 3, 1, 6},
      LowerRight{1, 3, 2, 6};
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
  // The order matters, as the second test needs the value already raised by the first: U+1FB28
  // starts as 41, becomes 42 here and 43 below. The last, U+1FB3B, goes from 60 to 62.
  if (value >= 21) ++value;
  if (value >= 42) ++value;
  Coverage coverage{};
  for (int sixth = 0; sixth < 6; ++sixth) {
    if ((value >> sixth & 1) == 0) continue;
    // Sixths are numbered from 0 here, two to a row: sixth 3 is the right column of rows 2 and 3,
    // entries 5 and 7.
    for (int y = sixth / 2 * 2; y < sixth / 2 * 2 + 2; ++y) {
      coverage[static_cast<std::size_t>(y * 2 + sixth % 2)] = true;
    }
  }
  return coverage;
}

// Colours stay in force across cells and rows until a sequence changes them; one without a value
// is the terminal's default. With `ascii`, cells carry only their character.
std::vector<std::vector<SymbolCell>> DecodeSymbols(const std::string& out, bool ascii) {
  std::vector<std::vector<SymbolCell>> rows(1);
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
      for (std::size_t i = 0; i < p.size(); ++i) {
        if (p[i] == 0) {
          foreground = background = std::nullopt;
        } else if (p[i] == 39) {
          foreground = std::nullopt;
        } else if (p[i] == 49) {
          background = std::nullopt;
        } else if ((p[i] == 38 || p[i] == 48) && i + 4 < p.size() + 0 && p[i + 1] == 2) {
          const Rgb c{double(p[i + 2]), double(p[i + 3]), double(p[i + 4])};
          (p[i] == 38 ? foreground : background) = c;
          // Steps over the parameters just used, so that in 38;2;10;20;30 the 2 and the channels
          // are not taken for codes of their own.
          i += 4;
        } else {
          ADD_FAILURE() << "unexpected SGR parameter " << p[i];
        }
      }
      at = end + 1;
      continue;
    }
    // Ignored, so rows may end in a newline with or without a carriage return.
    if (byte == '\r') {
      ++at;
      continue;
    }
    if (byte == '\n') {
      rows.emplace_back();
      ++at;
      continue;
    }
    // Decodes UTF-8: the first byte gives the length and top bits, each later one six more. E2 96
    // 80 goes from 2 to 0x96 to 0x2580, the upper half block.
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
    // Moves on before the character is checked, so that skipping an unknown one below cannot loop
    // on it.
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
  // Each newline opens a new row, so output that ends in one leaves an empty row, which is
  // removed.
  EXPECT_TRUE(rows.back().empty()) << "the last row ends with a line break";
  rows.pop_back();
  return rows;
}

}  // namespace test
