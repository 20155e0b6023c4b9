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
#include "tools/picture/text_formats.h"
#include "tools/picture/text_picture.h"

namespace {

[[noreturn]] void Finding(const char* what) {
  std::fprintf(stderr, "text_picture_fuzzer: %s\n", what);
  std::abort();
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

// The top row of each line: 15 + the line gap rows below the one before, in wide arithmetic.
long long Top(const picture::TextOptions& options, std::size_t line) {
  return options.at.y + static_cast<long long>(line) * (15 + options.lineGap);
}

// Whether a line at `top` reaches the canvas's rows: none wholly above them or below them.
bool Reaches(long long top, const picture::TextOptions& options) {
  return top + 15 > 0 && (!options.size || top < options.size->height);
}

// Draws every line that reaches the canvas with the reference fill, all from the same first pen x.
void DrawLines(reference::Screen& screen, std::string_view text,
               const picture::TextOptions& options) {
  const std::vector<std::string> lines = Lines(text);
  for (std::size_t k = 0; k < lines.size(); ++k) {
    const long long top = Top(options, k);
    if (!Reaches(top, options)) continue;
    reference::DrawText(screen, lines[k], options.at.x, static_cast<std::int16_t>(top),
                        options.colour, options.spacing);
  }
}

// The canvas fitted to the text: from 0,0 to every line's final pen and 15 rows below its top,
// and to every pixel drawn at x >= 0, for the lines that reach row 0 or below, at least 1x15.
// The pen adds each character's step in wide arithmetic, as far as the line really reaches.
picture::CanvasSize Fitted(std::string_view text, const picture::TextOptions& options) {
  long long width = 1;
  long long height = 15;
  const std::vector<std::string> lines = Lines(text);
  for (std::size_t k = 0; k < lines.size(); ++k) {
    const long long top = Top(options, k);
    if (!Reaches(top, options)) continue;
    long long pen = options.at.x;
    for (const char c : lines[k]) {
      const std::string character(1, c);
      reference::Screen none;  // nothing to fill: only the step and the edge count here
      width = std::max(width, pen + reference::RightEdge(character, 0, options.spacing));
      pen += reference::DrawText(none, character, 0, 0, options.colour, options.spacing);
      width = std::max(width, pen);
    }
    height = std::max(height, top + 15);
  }
  constexpr long long Most = 1 << 30;
  return {static_cast<int>(std::min(width, Most)), static_cast<int>(std::min(height, Most))};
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
  picture::TextOptions options;
  options.at = {Coordinate(input), Coordinate(input)};
  options.colour = fuzzed::ColourCode(input);
  options.spacing = Small(input, -20, 20);
  options.lineGap = Small(input, -30, 30);
  options.scale = input.ConsumeIntegralInRange(1, 4);
  options.palette = input.ConsumeBool() ? picture::Palette::Grey : picture::Palette::Vga;
  // Mostly a small canvas of a given size, which is quick; now and then the fitted one.
  const bool fitted = input.ConsumeProbability<float>() > 0.8f;
  if (!fitted) {
    options.size = picture::CanvasSize{input.ConsumeIntegralInRange(1, 64),
                                       input.ConsumeIntegralInRange(1, 64)};
  }
  const std::string text = input.ConsumeRandomLengthString(200);

  const picture::CanvasSize canvas = fitted ? Fitted(text, options) : *options.size;
  const auto picture = picture::DrawTextPicture(text, options);
  const bool fits =
      canvas.width <= picture::MaxCanvasSide && canvas.height <= picture::MaxCanvasSide;
  const long long pixels =
      static_cast<long long>(canvas.width) * canvas.height * options.scale * options.scale;
  if (!fits || pixels > picture::MaxPicturePixels) {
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

  const vga::Framebuffer scaled = picture::ScaledPixels(*picture);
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
        InkOfTextArt(picture::TextArt(*picture), scaled.width, scaled.height);
    for (std::size_t i = 0; i < ink.size(); ++i) {
      if (ink[i] != (scaled.pixels[i] != 0)) Finding("text art differs from the picture's ink");
    }
  }
  return 0;
}
