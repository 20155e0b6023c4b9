// Test helpers: terminal output decoded by the protocols' own rules (sixel bands and registers,
// the kitty PNG, what each block and sextant character inks), and the pictures it is compared
// with.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "platform/vga/vga.h"

namespace test {

struct Screen {
  vga::Framebuffer framebuffer;
  vga::ScreenPalette palette;
};

// The demo screen as it stands when the demo waits for its key.
const Screen& DemoScreen();

// The demo screen from the first column of its title on, repeated as far as the size needs.
Screen TestPicture(int width, int height);

struct Rgb {
  double red = 0, green = 0, blue = 0;
};

Rgb ToRgb(const vga::Rgb8& c);
double Distance2(const Rgb& a, const Rgb& b);
double MaxChannelDifference(const Rgb& a, const Rgb& b);

// The picture's colours over the box [x0, x1) x [y0, y1) in pixels, each pixel by the part of
// it inside; and the lowest and highest value of each channel among the pixels that touch it.
// `inkOnly` leaves out the pixels of colour index 0; `area` is what the counted pixels cover.
struct BoxColours {
  Rgb average;
  Rgb low{255, 255, 255};
  Rgb high;
  double area = 0;
};

BoxColours Box(const Screen& picture, double x0, double x1, double y0, double y1,
               bool inkOnly = false);

// Whether `c` lies within the channels' range in `box`, up to rounding.
bool Within(const Rgb& c, const BoxColours& box);

std::vector<std::uint8_t> DecodeBase64(const std::string& text);

struct KittyChunk {
  std::map<std::string, std::string> keys;
  std::string payload;
};

// The kitty graphics commands in `out`, one after the other.
std::vector<KittyChunk> KittyChunks(const std::string& out);

// Decoded pixel graphics: colours, top row first, and how opaque each pixel is (0 where a sixel
// never paints it or the PNG makes it transparent).
struct DecodedImage {
  int width = 0;
  int height = 0;
  std::vector<Rgb> pixels;
  std::vector<std::uint8_t> alpha;
};

// A sixel image by the VT340's rules: raster attributes, RGB registers in percent, '!'
// repeats, '$' back to the band's start and '-' to the next band of six rows.
DecodedImage DecodeSixelImage(const std::string& data);

// The PNG a kitty graphics transmission carries (which must not ask the terminal to scale it).
DecodedImage DecodeKittyImage(const std::string& data);

// The PNG of one inline image ("ESC ] 1337 ; File = inline=1 ; size=BYTES ; width=Wpx ;
// height=Hpx ; preserveAspectRatio=0 : base64 BEL", nothing before or after it); the size, W and
// H must be its own.
DecodedImage DecodeInlineImage(const std::string& data);

// A symbol cell as 2 x 6 samples (so that halves, quadrants and sextants all fall on whole
// samples), each inked in the foreground or not.
inline constexpr int SampleColumns = 2, SampleRows = 6;
using Coverage = std::array<bool, SampleColumns * SampleRows>;

// What each character inks, by its Unicode name; nothing for a character that is no block or
// sextant.
std::optional<Coverage> CoverageOf(char32_t c);

struct SymbolCell {
  Coverage inked{};
  std::optional<Rgb> foreground, background;
  char ascii = 0;
};

// Rows of cells from SGR colour sequences (24-bit), characters in UTF-8 and "\r\n".
std::vector<std::vector<SymbolCell>> DecodeSymbols(const std::string& out, bool ascii);

}  // namespace test
