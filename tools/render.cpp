#include "tools/render.h"

#include <algorithm>
#include <string_view>

#include "demo/demo.h"
#include "font/glyph_font.h"
#include "platform/bgi.h"
#include "platform/vga/vga.h"
#include "tools/canvas.h"
#include "tools/command_line.h"
#include "tools/picture_output.h"

namespace tools {
namespace {

enum class Palette { Grey, Vga };

Palette ParsePalette(const std::string& text) {
  if (text == "grey") return Palette::Grey;
  if (text == "vga") return Palette::Vga;
  throw UsageError("--palette: expected grey or vga, got \"" + text + "\"");
}

// The smallest canvas from 0,0 that holds every pixel the text draws and reaches its final pen
// position on the text's line, at least 1x15. The pixels are found by drawing the text once on
// a strip 15 rows high and as wide as every non-negative 16-bit x: the rows a text covers do not
// depend on its colour, and its columns do not depend on its row.
CanvasSize FittedCanvas(std::string_view text, Point16 at, std::int16_t spacing) {
  constexpr int StripWidth = 32768;
  OpenCanvas(StripWidth, GlyphRows);
  DrawGlyphText(text, at.x, 0, 15, spacing);
  const vga::Framebuffer& strip = vga::TheAdapter.framebuffer;

  int width = std::max<int>(1, static_cast<std::int16_t>(at.x + TextAdvance(text, spacing)));
  int height = std::max(GlyphRows, at.y + GlyphRows);
  for (int r = 0; r < GlyphRows; ++r) {
    const auto row = static_cast<std::int16_t>(at.y + r);
    for (int x = StripWidth - 1; x >= 0; --x) {
      if (vga::PixelAt(strip, x, r) == 0) continue;
      width = std::max(width, x + 1);
      if (row >= 0) height = std::max(height, row + 1);
      break;
    }
  }
  CloseGraph();
  if (width > MaxCanvasSide || height > MaxCanvasSide) {
    throw UsageError("the text needs a canvas of " + std::to_string(width) + "x" +
                     std::to_string(height) + ", more than " + std::to_string(MaxCanvasSide) + "x" +
                     std::to_string(MaxCanvasSide) + " (give --size to clip it)");
  }
  return {width, height};
}

}  // namespace

CLI::App* AddRenderCommand(CLI::App& app, RenderArguments& arguments) {
  CLI::App* render = app.add_subcommand("render", "Draw TEXT with the font as a palette PNG.");
  render
      ->add_option("--colour,--color", arguments.colour,
                   "Colour code: 0-255 flat, 1000-1255 ramp downwards, 2000-2255 ramp "
                   "upwards, others the current colour (default 15)")
      ->type_name("CODE");
  render->add_option("--spacing", arguments.spacing, "Pixels added after each glyph (default 1)")
      ->type_name("N");
  render->add_option("--at", arguments.at, "Pen position of the first glyph (default 0,0)")
      ->type_name("X,Y");
  render
      ->add_option_function<std::string>(
          "--size", [&arguments](const std::string& size) { arguments.size = size; },
          "Canvas size, up to 8192x8192 (default: just holding the text)")
      ->type_name("WxH");
  render
      ->add_option("--palette", arguments.palette,
                   "grey: the demo's grey ramp (default); "
                   "vga: the mode's standard colours")
      ->type_name("grey|vga");
  render
      ->add_option_function<std::string>(
          "-o,--output", [&arguments](const std::string& path) { arguments.output = path; },
          "PNG file to write, - for standard output (default: show it in the terminal)")
      ->type_name("FILE");
  render->add_option("TEXT", arguments.text, "Text to draw, bytes as given")
      ->required()
      ->type_name("");
  render->footer(
      "Letters (either case), digits and spaces are drawn; other characters are skipped. Put --\n"
      "before TEXT that starts with '-'.");
  return render;
}

void Render(const RenderArguments& arguments) {
  const ColourCode colour = ParseInt16("--colour", arguments.colour);
  const std::int16_t spacing = ParseInt16("--spacing", arguments.spacing);
  const Point16 at = ParsePoint("--at", arguments.at);
  const Palette palette = ParsePalette(arguments.palette);
  const std::optional<CanvasSize> size =
      arguments.size ? std::optional(ParseCanvasSize("--size", *arguments.size)) : std::nullopt;
  CheckPictureOutput(arguments.output);

  const CanvasSize canvas = size ? *size : FittedCanvas(arguments.text, at, spacing);
  OpenCanvas(canvas.width, canvas.height);
  if (palette == Palette::Grey) LoadGreyRamp();
  DrawGlyphText(arguments.text, at.x, at.y, colour, spacing);
  PresentCanvas(arguments.output);
  CloseGraph();
}

}  // namespace tools
