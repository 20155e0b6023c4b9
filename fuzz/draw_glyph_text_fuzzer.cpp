// libFuzzer target: DrawGlyphText with any bytes, pens, colour codes and spacings on a small
// emulated screen, checked against a reference fill written from the glyph string format alone.
#include <fuzzer/FuzzedDataProvider.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "font/glyph_font.h"
#include "platform/bgi.h"
#include "platform/library.h"
#include "platform/vga/vga.h"

namespace {

// What the screen should hold: the canvas's pixels and the current colour's low byte.
struct ReferenceScreen {
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> pixels;
  std::uint8_t colour = 15;
};

std::int16_t Wrap16(int value) {
  return static_cast<std::int16_t>(value);
}

// A run of a glyph row: the pixels pen + first to pen + last on row y, computed without
// wrapping. A run that leaves the 16-bit range lies off every screen and draws nothing.
void ReferenceRun(ReferenceScreen& screen, int pen, char first, char last, int y) {
  const int a = pen + first - 'a';
  const int b = pen + last - 'a';
  const auto outside16 = [](int value) { return value < INT16_MIN || value > INT16_MAX; };
  if (outside16(a) || outside16(b) || y < 0 || y >= screen.height) return;
  for (int x = std::max(a, 0); x <= std::min(b, screen.width - 1); ++x) {
    screen.pixels[static_cast<std::size_t>(y * screen.width + x)] = screen.colour & 0x0F;
  }
}

// A glyph string cut at its commas: 15 fields of letter pairs, then the advance letter.
std::vector<std::string_view> Fields(std::string_view glyph) {
  std::vector<std::string_view> fields;
  std::size_t start = 0;
  for (std::size_t comma; (comma = glyph.find(',', start)) != std::string_view::npos;) {
    fields.push_back(glyph.substr(start, comma - start));
    start = comma + 1;
  }
  fields.push_back(glyph.substr(start));
  return fields;
}

void ReferenceText(ReferenceScreen& screen, std::string_view text, std::int16_t x, std::int16_t y,
                   std::int16_t code, std::int16_t spacing) {
  std::int16_t pen = x;
  for (const char character : text) {
    const auto c = static_cast<unsigned char>(character);
    std::string_view glyph;
    if (c == ' ') {
      pen = Wrap16(pen + 10);
      continue;
    } else if (c >= 'A' && c <= 'Z') {
      glyph = GlyphTable[c - 'A'];
    } else if (c >= 'a' && c <= 'z') {
      glyph = GlyphTable[c - 'a'];
    } else if (c >= '0' && c <= '9') {
      glyph = GlyphTable[26 + c - '0'];
    } else {
      continue;
    }
    const std::vector<std::string_view> fields = Fields(glyph);
    for (int r = 0; r < 15; ++r) {
      if (code >= 0 && code <= 255) screen.colour = static_cast<std::uint8_t>(code);
      if (code >= 1000 && code <= 1255) screen.colour = static_cast<std::uint8_t>(code - 1000 + r);
      if (code >= 2000 && code <= 2255) {
        screen.colour = static_cast<std::uint8_t>(code - 2000 + 14 - r);
      }
      const std::string_view runs = fields[static_cast<std::size_t>(r)];
      for (std::size_t i = 0; i + 1 < runs.size(); i += 2) {
        ReferenceRun(screen, pen, runs[i], runs[i + 1], y + r);
      }
    }
    pen = Wrap16(pen + fields[15][0] - 'a' + spacing);
  }
}

// A coordinate near the canvas most of the time, so that clipping at its edges gets exercised,
// else near the top of the 16-bit range, where glyphs reach past it, or anywhere in 16 bits.
std::int16_t Coordinate(FuzzedDataProvider& input, int side) {
  switch (input.ConsumeIntegralInRange(0, 3)) {
    case 0:
      return input.ConsumeIntegralInRange<std::int16_t>(INT16_MAX - 40, INT16_MAX);
    case 1:
      return input.ConsumeIntegral<std::int16_t>();
    default:
      return static_cast<std::int16_t>(input.ConsumeIntegralInRange(-40, side + 40));
  }
}

// Each of the three ranges and their surroundings as often as any value at all.
std::int16_t Code(FuzzedDataProvider& input) {
  switch (input.ConsumeIntegralInRange(0, 3)) {
    case 0:
      return static_cast<std::int16_t>(input.ConsumeIntegralInRange(-2, 258));
    case 1:
      return static_cast<std::int16_t>(input.ConsumeIntegralInRange(998, 1258));
    case 2:
      return static_cast<std::int16_t>(input.ConsumeIntegralInRange(1998, 2258));
    default:
      return input.ConsumeIntegral<std::int16_t>();
  }
}

std::int16_t Spacing(FuzzedDataProvider& input) {
  if (input.ConsumeBool()) return input.ConsumeIntegral<std::int16_t>();
  return static_cast<std::int16_t>(input.ConsumeIntegralInRange(-20, 20));
}

[[noreturn]] void Finding(const char* what) {
  std::fprintf(stderr, "draw_glyph_text_fuzzer: %s\n", what);
  std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  RegisterBGIdriver(EgaVgaDriver);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  FuzzedDataProvider input(data, size);
  ReferenceScreen reference;
  reference.width = input.ConsumeIntegralInRange(1, 48);
  reference.height = input.ConsumeIntegralInRange(1, 40);
  reference.pixels.assign(static_cast<std::size_t>(reference.width * reference.height), 0);
  bgi::UseHeadlessCanvas(reference.width, reference.height);
  std::int16_t driver = VGA;
  std::int16_t mode = VGAHi;
  InitGraph(driver, mode, "");
  if (driver < 0) Finding("InitGraph failed");

  // The colour that codes out of range draw in.
  const auto initial = input.ConsumeIntegral<std::int16_t>();
  SetColor(initial);
  reference.colour = static_cast<std::uint8_t>(initial);

  // A few calls on one screen: later ones paint over earlier ones and inherit their colour.
  for (int call = 0; call < 4 && input.remaining_bytes() > 0; ++call) {
    const std::int16_t x = Coordinate(input, reference.width);
    const std::int16_t y = Coordinate(input, reference.height);
    const std::int16_t code = Code(input);
    const std::int16_t spacing = Spacing(input);
    const std::string text = input.ConsumeRandomLengthString(300);
    DrawGlyphText(text, x, y, code, spacing);
    ReferenceText(reference, text, x, y, code, spacing);
  }

  const vga::Framebuffer& screen = vga::TheAdapter.framebuffer;
  if (screen.width != reference.width || screen.height != reference.height ||
      screen.pixels.size() != reference.pixels.size()) {
    Finding("the canvas changed its size");
  }
  if (screen.pixels != reference.pixels) Finding("pixels differ from the reference fill");
  if (bgi::CurrentColour() != reference.colour) Finding("the current colour differs");
  CloseGraph();
  return 0;
}
