/*
 * Decides where a picture goes and in what form, then writes or shows it. The PictureOutput
 * constructor settles the format and whether a terminal displays the picture, and the other
 * methods only read those decisions. A command first asks for the text art form and the default
 * width, draws accordingly, and finishes with WriteArt for text art made on the fly or Write for a
 * finished picture.
 */
#include "tools/commands/picture_output.h"

#include <unistd.h>

#include <string_view>
#include <utility>
#include <vector>

#include "platform/devices/terminal/terminal.h"
#include "platform/os/out_of_memory.h"
#include "platform/png/png_file.h"
#include "tools/cli/command_line.h"
#include "tools/picture/text_formats.h"

namespace commands {
namespace {

struct FormatName {
  Format format;
  std::string_view name;       // for --format
  std::string_view extension;  // of -o's file name
};

// The one source for both the choices of --format and the extensions looked for in a file name.
// The constructor uses a position in its extension list as an index here, so both must keep the
// same order.
constexpr FormatName FormatNames[] = {
    {Format::Png, "png", ".png"},
    {Format::Txt, "txt", ".txt"},
    {Format::Ansi, "ansi", ".ans"},
    {Format::Svg, "svg", ".svg"},
};

// The picture in `format` to `path`: text art and SVG made while they are written, so memory
// stays near the picture's own size however long the output is.
void WriteEncoded(const picture::TextPicture& picture, Format format, terminal::ColourDepth colours,
                  const std::string& path) {
  const os::Making making(format == Format::Png   ? "the PNG"
                          : format == Format::Svg ? "the SVG"
                                                  : "the text art");
  if (format == Format::Png) {
    cli::WriteOutput(path,
                     cli::Succeeded(png::EncodePng(picture.canvas, picture.palette,
                                                   picture.transparentBackground, picture.scale)));
    return;
  }
  // The producer may run more than once, so it builds its sink anew and changes nothing in the
  // picture.
  cli::WriteOutput(path, [&](const os::Piece& write) {
    const picture::TextSink sink = [&](std::string_view piece) { write(piece); };
    if (format == Format::Ansi) {
      picture::WriteAnsiArt(picture, colours, sink);
    } else {
      (format == Format::Txt ? picture::WriteTextArt : picture::WriteSvg)(picture, sink);
    }
  });
}

}  // namespace

cli::Option FormatOption(const std::string& what, std::function<void(Format)> store) {
  std::vector<std::pair<std::string, Format>> choices;
  for (const FormatName& format : FormatNames) choices.emplace_back(format.name, format.format);
  return cli::ValueOption(
      {"--format"}, cli::ChoiceValue(std::move(choices)),
      "Output format (default: with -o the file name's: .png, .txt, .ans or .svg, "
      "and png for a name without one; without -o, the " +
          what + " shown on a terminal, txt into a pipe or file).",
      std::move(store));
}

cli::Option ColoursOption(std::function<void(terminal::ColourDepth)> store) {
  return cli::ValueOption(
      {"--colours", "--colors"},
      cli::ChoiceValue<terminal::ColourDepth>({{"16", terminal::ColourDepth::Indexed16},
                                               {"256", terminal::ColourDepth::Indexed256},
                                               {"24bit", terminal::ColourDepth::Direct}}),
      "Colours of ansi text art and of symbols on a terminal (default: as the "
      "terminal's environment tells, never 24bit inside GNU screen).",
      std::move(store));
}

// The order matters: --format wins, then the file name's extension, and only what is still open
// falls to chosen()'s defaults.
PictureOutput::PictureOutput(const std::optional<std::string>& output, std::optional<Format> format,
                             std::optional<terminal::ColourDepth> colours)
    : output_(output), format_(format), colours_(colours) {
  if (!format_ && output_) {
    std::vector<std::string> extensions;
    for (const FormatName& name : FormatNames) extensions.emplace_back(name.extension);
    if (const auto named = cli::ExtensionIn(*output_, extensions))
      format_ = FormatNames[*named].format;
  }
  // Either option turns the display off: with --format ansi and no -o, a terminal receives the
  // text art itself as plain output.
  shownOnTerminal_ = !output_ && !format_ && isatty(STDOUT_FILENO);
  // A PNG is never sent to a terminal.
  if (!shownOnTerminal_ && chosen() == Format::Png)
    cli::RefuseTerminal(output_.value_or("-"), "PNG");
}

// The terminal case needs its own test, because chosen() answers Txt there although no text art is
// written.
std::optional<Format> PictureOutput::textArt() const {
  const Format format = chosen();
  if (shownOnTerminal_ || (format != Format::Txt && format != Format::Ansi)) return std::nullopt;
  return format;
}

terminal::ColourDepth PictureOutput::ansiColours() const {
  return colours_.value_or(terminal::ColourDepthOf(terminal::EnvironmentOfProcess()));
}

std::optional<int> PictureOutput::defaultColumns() const {
  // Tested before textArt(), which gives none both for a terminal and for a PNG or SVG.
  if (shownOnTerminal_) return terminal::TerminalColumns();
  if (textArt()) return 80;
  return std::nullopt;
}

void PictureOutput::WriteArt(const os::Producer& produce) const {
  const os::Making making("the text art");
  cli::WriteOutput(output_.value_or("-"), produce);
}

void PictureOutput::Write(const picture::TextPicture& picture,
                          std::optional<terminal::TerminalMode> mode) const {
  if (shownOnTerminal_) {
    const os::Making making("the picture for the terminal");
    // colours_ goes in as given, possibly empty, unlike the call below, which fills it from the
    // environment first.
    cli::Succeeded(terminal::ShowPictureInTerminal(
        picture.canvas, picture.palette, mode, colours_, picture.transparentBackground,
        {.bannerScale = picture.scale}, picture.terminalColours));
    return;
  }
  // The colours are worked out for every format, but WriteEncoded uses them for Ansi alone.
  WriteEncoded(picture, chosen(), ansiColours(), output_.value_or("-"));
}

}  // namespace commands
