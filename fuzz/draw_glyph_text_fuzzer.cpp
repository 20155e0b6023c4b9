// libFuzzer target: DrawGlyphText with any bytes, pens, colour codes and spacings on a small
// emulated screen, checked against the reference fill (reference_fill.h).
#include <fuzzer/FuzzedDataProvider.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "font/glyph_font.h"
#include "fuzz/fuzzed_values.h"
#include "fuzz/reference_fill.h"
#include "platform/bgi/bgi.h"
#include "platform/bgi/library.h"
#include "platform/vga/vga.h"

namespace {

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
  reference::Screen reference;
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
    const std::int16_t code = fuzzed::ColourCode(input);
    const std::int16_t spacing = Spacing(input);
    const std::string text = input.ConsumeRandomLengthString(300);
    DrawGlyphText(text, x, y, code, spacing);
    reference::DrawText(reference, text, x, y, code, spacing);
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
