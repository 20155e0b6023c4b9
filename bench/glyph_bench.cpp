// DrawGlyphText on the demo's seven lines, and the same walk on a canvas of the tools', against
// the floor of filling the very same spans straight into the framebuffer (same pixels, no glyph
// decoding, no graphics-library calls).
#include <benchmark/benchmark.h>

#include <vector>

#include "demo/demo.h"
#include "font/glyph_font.h"
#include "platform/bgi/bgi.h"
#include "platform/bgi/library.h"
#include "platform/vga/vga.h"
#include "tools/picture/canvas.h"

namespace {

struct Span {
  int x1;
  int x2;
  int y;
  std::uint8_t colourIndex;
};

void OpenScreen() {
  bgi::UseHeadlessCanvas(vga::ScreenWidth, vga::ScreenHeight);
  RegisterBGIdriver(EgaVgaDriver);
  std::int16_t driver = VGA;
  std::int16_t mode = VGAHi;
  InitGraph(driver, mode, "");
}

// The spans the seven lines draw, decoded once outside the timed loop.
std::vector<Span> DemoSpans() {
  std::vector<Span> spans;
  for (const SampleLine& line : SampleLines) {
    int pen = line.x;
    for (const char character : line.text) {
      if (character == ' ') {
        pen += SpaceAdvance;
        continue;
      }
      const auto index = GlyphIndex(static_cast<unsigned char>(character));
      if (!index) continue;
      const std::string_view glyph = GlyphTable[*index];
      std::size_t k = 0;
      for (int r = 0; r < GlyphRows; ++r) {
        const auto colour =
            static_cast<std::uint8_t>(RowColour(*RowColoursOf(line.colour), r) & 0x0F);
        do {
          spans.push_back({pen + glyph[k] - 'a', pen + glyph[k + 1] - 'a', line.y + r, colour});
          k += 2;
        } while (glyph[k] != ',');
        ++k;
      }
      pen += GlyphAdvance(glyph) + SampleSpacing;
    }
  }
  return spans;
}

void BM_DrawGlyphTextDemoLines(benchmark::State& state) {
  OpenScreen();
  for (auto _ : state) {
    DrawSampleLines();
    benchmark::DoNotOptimize(vga::TheAdapter.framebuffer.pixels.data());
  }
  CloseGraph();
}
BENCHMARK(BM_DrawGlyphTextDemoLines);

// The same span walk drawing on a tool's own canvas, as render does: the walk without the
// graphics library's calls.
void BM_SpanWalkOnCanvas(benchmark::State& state) {
  picture::Canvas canvas(vga::ScreenWidth, vga::ScreenHeight);
  for (auto _ : state) {
    for (const SampleLine& line : SampleLines) {
      WalkGlyphText(line.text, line.x, line.y, line.colour, SampleSpacing, canvas);
    }
    benchmark::DoNotOptimize(canvas.Pixels().pixels.data());
  }
}
BENCHMARK(BM_SpanWalkOnCanvas);

void BM_FillSameSpansFloor(benchmark::State& state) {
  OpenScreen();
  const std::vector<Span> spans = DemoSpans();
  vga::Framebuffer& framebuffer = vga::TheAdapter.framebuffer;
  for (auto _ : state) {
    for (const Span& span : spans)
      vga::FillSpan(framebuffer, span.x1, span.x2, span.y, span.colourIndex);
    benchmark::DoNotOptimize(framebuffer.pixels.data());
  }
  state.counters["spans"] = static_cast<double>(spans.size());
  CloseGraph();
}
BENCHMARK(BM_FillSameSpansFloor);

}  // namespace

BENCHMARK_MAIN();
