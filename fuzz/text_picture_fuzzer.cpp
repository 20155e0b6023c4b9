// libFuzzer target: the text picture `render` draws (lines, line gaps, pens, colour codes,
// spacings, canvas sizes fitted or given, scales) against the reference fill (reference_fill.h),
// and its text art read back to ink.
#include <fuzzer/FuzzedDataProvider.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz/fuzzed_values.h"
#include "fuzz/reference_fill.h"
#include "tools/text_formats.h"
#include "tools/text_picture.h"

namespace {

[[noreturn]] void Finding(const char* what) {
  std::fprintf(stderr, "text_picture_fuzzer: %s\n", what);
  std::abort();
}

std::int16_t Wrap16(int value) {
  return static_cast<std::int16_t>(value);
}

// The text's lines: every newline ends one and starts the next.
std::vector<std::string> Lines(std::string_view text) {
  std::vector<std::string> lines(1);
  for (const char c : text) {
    if (c == '\n') {
      lines.emplace_back();
    } else {
      lines.back() += c;
    }
  }
  return lines;
}

// Draws every line with the reference fill, each 15 + the line gap rows below the one before
// (in 16 bits), all from the same first pen x.
void DrawLines(reference::Screen& screen, std::string_view text,
               const tools::TextOptions& options) {
  std::int16_t top = options.at.y;
  for (const std::string& line : Lines(text)) {
    reference::DrawText(screen, line, options.at.x, top, options.colour, options.spacing);
    top = Wrap16(top + 15 + options.lineGap);
  }
}

// The canvas fitted to the text: from 0,0 to every line's final pen and 15 rows below its top,
// and to every pixel drawn at x >= 0 (rows above a line's top + 15 never need more), at least
// 1x15.
tools::CanvasSize Fitted(std::string_view text, const tools::TextOptions& options) {
  int width = 1;
  int height = 15;
  std::int16_t top = options.at.y;
  for (const std::string& line : Lines(text)) {
    reference::Screen none;  // nothing to fill: only the final pen counts here
    const std::int16_t pen =
        reference::DrawText(none, line, options.at.x, 0, options.colour, options.spacing);
    width = std::max(
        {width, static_cast<int>(pen), reference::RightEdge(line, options.at.x, options.spacing)});
    height = std::max(height, top + 15);
    top = Wrap16(top + 15 + options.lineGap);
  }
  return {width, height};
}

std::int16_t Coordinate(FuzzedDataProvider& input) {
  if (input.ConsumeProbability<float>() < 0.1f) return input.ConsumeIntegral<std::int16_t>();
  return static_cast<std::int16_t>(input.ConsumeIntegralInRange(-40, 80));
}

std::int16_t Small(FuzzedDataProvider& input, int low, int high) {
  if (input.ConsumeProbability<float>() < 0.1f) return input.ConsumeIntegral<std::int16_t>();
  return static_cast<std::int16_t>(input.ConsumeIntegralInRange(low, high));
}

// Text art back to ink: '▀' upper, '▄' lower, '█' both, ' ' neither, for cells of two rows.
std::vector<bool> InkOfTextArt(const std::string& art, int width, int height) {
  std::vector<bool> ink(static_cast<std::size_t>(width * height), false);
  int line = 0;
  int column = 0;
  for (std::size_t i = 0; i < art.size();) {
    if (art[i] == '\n') {
      ++line;
      column = 0;
      ++i;
      continue;
    }
    bool upper = false;
    bool lower = false;
    if (art[i] == ' ') {
      ++i;
    } else if (art.compare(i, 3, "\u2580") == 0 || art.compare(i, 3, "\u2584") == 0 ||
               art.compare(i, 3, "\u2588") == 0) {
      upper = art.compare(i, 3, "\u2584") != 0;
      lower = art.compare(i, 3, "\u2580") != 0;
      i += 3;
    } else {
      Finding("text art holds something else than blocks and spaces");
    }
    if (column >= width || 2 * line >= height) Finding("text art reaches outside the picture");
    if (upper) ink[static_cast<std::size_t>(2 * line * width + column)] = true;
    if (lower) {
      if (2 * line + 1 >= height) Finding("text art has ink below the picture");
      ink[static_cast<std::size_t>((2 * line + 1) * width + column)] = true;
    }
    ++column;
  }
  if (line != (height + 1) / 2) Finding("text art has the wrong number of lines");
  return ink;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t length) {
  FuzzedDataProvider input(data, length);
  tools::TextOptions options;
  options.at = {Coordinate(input), Coordinate(input)};
  options.colour = fuzzed::ColourCode(input);
  options.spacing = Small(input, -20, 20);
  options.lineGap = Small(input, -30, 30);
  options.scale = input.ConsumeIntegralInRange(1, 4);
  options.palette = input.ConsumeBool() ? tools::Palette::Grey : tools::Palette::Vga;
  // Mostly a small canvas of a given size, which is quick; now and then the fitted one.
  const bool fitted = input.ConsumeProbability<float>() > 0.8f;
  if (!fitted) {
    options.size =
        tools::CanvasSize{input.ConsumeIntegralInRange(1, 64), input.ConsumeIntegralInRange(1, 64)};
  }
  const std::string text = input.ConsumeRandomLengthString(200);

  const tools::CanvasSize canvas = fitted ? Fitted(text, options) : *options.size;
  const auto picture = tools::DrawTextPicture(text, options);
  const bool fits = canvas.width <= tools::MaxCanvasSide && canvas.height <= tools::MaxCanvasSide;
  const long long pixels =
      static_cast<long long>(canvas.width) * canvas.height * options.scale * options.scale;
  if (!fits || pixels > tools::MaxPicturePixels) {
    if (picture) Finding("a picture larger than the largest canvas");
    return 0;
  }
  if (!picture) Finding("no picture for a text that fits");
  if (picture->canvas.width != canvas.width || picture->canvas.height != canvas.height) {
    Finding("the canvas has the wrong size");
  }

  reference::Screen reference{
      canvas.width, canvas.height,
      std::vector<std::uint8_t>(static_cast<std::size_t>(canvas.width * canvas.height))};
  DrawLines(reference, text, options);
  if (picture->canvas.pixels != reference.pixels) Finding("pixels differ from the reference fill");

  const vga::Framebuffer scaled = tools::ScaledPixels(*picture);
  const int s = options.scale;
  if (scaled.width != canvas.width * s || scaled.height != canvas.height * s) {
    Finding("the scaled picture has the wrong size");
  }
  for (int y = 0; y < scaled.height; ++y) {
    for (int x = 0; x < scaled.width; ++x) {
      if (vga::PixelAt(scaled, x, y) !=
          reference.pixels[static_cast<std::size_t>((y / s) * canvas.width + x / s)]) {
        Finding("a scaled pixel differs from its canvas pixel");
      }
    }
  }
  if (scaled.pixels.size() <= 64 * 64 * 4) {
    const std::vector<bool> ink =
        InkOfTextArt(tools::TextArt(*picture), scaled.width, scaled.height);
    for (std::size_t i = 0; i < ink.size(); ++i) {
      if (ink[i] != (scaled.pixels[i] != 0)) Finding("text art differs from the picture's ink");
    }
  }
  return 0;
}
