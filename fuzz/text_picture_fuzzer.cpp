// libFuzzer target: the text picture `render` draws (lines, line gaps, pens, colour codes,
// spacings, canvas sizes fitted or given, scales) against a reference fill written from the glyph
// string format alone, and its text art read back to ink.
#include <fuzzer/FuzzedDataProvider.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "font/glyph_font.h"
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

// One run of a glyph row: its first and last pixel's offsets from the pen.
struct Run {
  int first = 0;
  int last = 0;
};

// The glyph of a character as rows of runs and an advance, read from its string: 15 fields of
// letter pairs ('a' = offset 0), each pair a run from its first letter to its second, then the
// advance letter.
struct Glyph {
  std::vector<std::vector<Run>> rows;
  int advance = 0;
};

const Glyph* GlyphOf(unsigned char c) {
  static const std::vector<Glyph> glyphs = [] {
    std::vector<Glyph> all;
    for (const std::string_view text : GlyphTable) {
      Glyph glyph;
      std::size_t start = 0;
      for (std::size_t comma; (comma = text.find(',', start)) != std::string_view::npos;
           start = comma + 1) {
        const std::string_view field = text.substr(start, comma - start);
        std::vector<Run>& row = glyph.rows.emplace_back();
        for (std::size_t i = 0; i + 1 < field.size(); i += 2) {
          const Run run{field[i] - 'a', field[i + 1] - 'a'};
          if (run.first > run.last) Finding("a glyph run ends before it starts");
          row.push_back(run);
        }
      }
      glyph.advance = text[start] - 'a';
      if (glyph.rows.size() != 15) Finding("a glyph without 15 rows");
      all.push_back(glyph);
    }
    return all;
  }();
  if (c >= 'A' && c <= 'Z') return &glyphs[c - 'A'];
  if (c >= 'a' && c <= 'z') return &glyphs[c - 'a'];
  if (c >= '0' && c <= '9') return &glyphs[26 + c - '0'];
  return nullptr;
}

// The pixels a run covers on a 16-bit screen: its two ends wrap on their own, and the line
// between them is drawn whichever way round they then lie (the last end before the first only
// when the pen wrapped between them).
Run Drawn(Run run, std::int16_t pen) {
  const int a = Wrap16(pen + run.first);
  const int b = Wrap16(pen + run.last);
  return {std::min(a, b), std::max(a, b)};
}

std::vector<std::string_view> Lines(std::string_view text) {
  std::vector<std::string_view> lines;
  std::size_t start = 0;
  for (std::size_t end; (end = text.find('\n', start)) != std::string_view::npos; start = end + 1) {
    lines.push_back(text.substr(start, end - start));
  }
  lines.push_back(text.substr(start));
  return lines;
}

struct Canvas {
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> pixels;
  std::uint8_t colour = 15;  // the current colour, as a fresh screen has it
};

// Calls visit(drawn run, row, colour code row) for every run of every glyph of every line.
template <typename Visit>
void ForEachRun(std::string_view text, const tools::TextOptions& options, Visit visit) {
  std::int16_t top = options.at.y;
  for (const std::string_view line : Lines(text)) {
    std::int16_t pen = options.at.x;
    for (const char character : line) {
      const auto c = static_cast<unsigned char>(character);
      if (c == ' ') {
        pen = Wrap16(pen + 10);
        continue;
      }
      const Glyph* glyph = GlyphOf(c);
      if (!glyph) continue;
      for (int r = 0; r < 15; ++r) {
        for (const Run& run : glyph->rows[static_cast<std::size_t>(r)]) {
          visit(Drawn(run, pen), Wrap16(top + r), r);
        }
      }
      pen = Wrap16(pen + glyph->advance + options.spacing);
    }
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
  for (const std::string_view line : Lines(text)) {
    std::int16_t pen = options.at.x;
    for (const char character : line) {
      const auto c = static_cast<unsigned char>(character);
      if (c == ' ') pen = Wrap16(pen + 10);
      if (const Glyph* glyph = GlyphOf(c)) pen = Wrap16(pen + glyph->advance + options.spacing);
    }
    width = std::max<int>(width, pen);
    height = std::max(height, top + 15);
    top = Wrap16(top + 15 + options.lineGap);
  }
  ForEachRun(text, options, [&](Run run, std::int16_t, int) {
    if (run.last >= 0) width = std::max(width, run.last + 1);
  });
  return {width, height};
}

void Draw(Canvas& canvas, std::string_view text, const tools::TextOptions& options) {
  ForEachRun(text, options, [&](Run run, std::int16_t y, int r) {
    const ColourCode code = options.colour;
    if (code >= 0 && code <= 255) canvas.colour = static_cast<std::uint8_t>(code);
    if (code >= 1000 && code <= 1255) canvas.colour = static_cast<std::uint8_t>(code - 1000 + r);
    if (code >= 2000 && code <= 2255)
      canvas.colour = static_cast<std::uint8_t>(code - 2000 + 14 - r);
    if (y < 0 || y >= canvas.height) return;
    for (int x = std::max(run.first, 0); x <= std::min(run.last, canvas.width - 1); ++x) {
      canvas.pixels[static_cast<std::size_t>(y * canvas.width + x)] = canvas.colour & 0x0F;
    }
  });
}

std::int16_t Coordinate(FuzzedDataProvider& input) {
  if (input.ConsumeProbability<float>() < 0.1f) return input.ConsumeIntegral<std::int16_t>();
  return static_cast<std::int16_t>(input.ConsumeIntegralInRange(-40, 80));
}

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
  options.colour = Code(input);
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
  std::string error;
  const auto picture = tools::DrawTextPicture(text, options, error);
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

  Canvas reference{
      canvas.width, canvas.height,
      std::vector<std::uint8_t>(static_cast<std::size_t>(canvas.width * canvas.height))};
  Draw(reference, text, options);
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
