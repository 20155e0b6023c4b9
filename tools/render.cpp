#include "tools/render.h"

#include <unistd.h>

#include "platform/backends/terminal.h"
#include "platform/png/palette_png.h"
#include "tools/command_line.h"
#include "tools/text_picture.h"

namespace tools {
namespace {

Palette ParsePalette(const std::string& text) {
  if (text == "grey") return Palette::Grey;
  if (text == "vga") return Palette::Vga;
  throw UsageError("--palette: expected grey or vga, got \"" + text + "\"");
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
  TextOptions options;
  options.colour = ParseInt16("--colour", arguments.colour);
  options.spacing = ParseInt16("--spacing", arguments.spacing);
  options.at = ParsePoint("--at", arguments.at);
  options.palette = ParsePalette(arguments.palette);
  if (arguments.size) options.size = ParseCanvasSize("--size", *arguments.size);
  if (arguments.output && arguments.output->empty()) throw UsageError("-o: expected a file name");
  if (!arguments.output && !isatty(STDOUT_FILENO)) {
    throw UsageError("standard output is not a terminal: give -o FILE, or -o - for the PNG there");
  }

  std::string error;
  const std::optional<TextPicture> picture = DrawTextPicture(arguments.text, options, error);
  if (!picture) throw UsageError(error);
  const vga::Framebuffer pixels = ScaledPixels(*picture);
  if (!arguments.output) {
    if (!terminal::ShowPictureInTerminal(pixels, picture->palette, error)) throw Failure(error);
  } else {
    const auto png =
        png::EncodePalettePng(pixels, picture->palette, error, picture->transparentBackground);
    if (!png) throw Failure(error);
    WriteOutput(*arguments.output, *png);
  }
}

}  // namespace tools
