#include "tools/render.h"

#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <memory>
#include <utility>

#include "platform/devices/terminal/terminal.h"
#include "platform/out_of_memory.h"
#include "platform/png/palette_png.h"
#include "tools/command_line.h"
#include "tools/text_formats.h"

namespace tools {
namespace {

enum class Format { Png, Txt, Ansi, Svg };

Palette ParsePalette(const std::string& text) {
  if (text == "grey") return Palette::Grey;
  if (text == "vga") return Palette::Vga;
  throw UsageError("--palette: expected grey or vga, got " + Quoted(text));
}

Format ParseFormat(const std::string& text) {
  if (text == "png") return Format::Png;
  if (text == "txt") return Format::Txt;
  if (text == "ansi") return Format::Ansi;
  if (text == "svg") return Format::Svg;
  throw UsageError("--format: expected png, txt, ansi or svg, got " + Quoted(text));
}

bool ParseBackground(const std::string& text) {
  if (text == "transparent") return true;
  if (text == "opaque") return false;
  throw UsageError("--background: expected transparent or opaque, got " + Quoted(text));
}

int ParseScale(const std::string& text) {
  int scale = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), scale);
  if (error != std::errc{} || end != text.data() + text.size() || scale < 1 || scale > MaxScale) {
    throw UsageError("--scale: expected a whole number from 1 to " + std::to_string(MaxScale) +
                     ", got " + Quoted(text));
  }
  return scale;
}

vga::Rgb8 ParseInk(const std::string& text) {
  const bool isHex = text.size() == 7 && text[0] == '#' &&
                     text.find_first_not_of("0123456789abcdefABCDEF", 1) == std::string::npos;
  if (!isHex) throw UsageError("--ink: expected a colour as #RRGGBB, got " + Quoted(text));
  const auto channel = [&](std::size_t at) {
    return static_cast<std::uint8_t>(std::stoi(text.substr(at, 2), nullptr, 16));
  };
  return {channel(1), channel(3), channel(5)};
}

// All of standard input. Without a canvas size, the lines are placed as they come: as soon as
// they would make the fitted canvas too tall, the text is refused, before more of it is held.
std::string ReadStandardInput(const TextOptions& options) {
  const os::Making making("the text read from standard input");
  std::string text;
  std::int16_t top = options.at.y;
  // A line starts once something follows a break: the final newline is dropped.
  const auto startLine = [&] {
    top = NextLineTop(top, options.lineGap);
    if (!options.size && top + GlyphRows > MaxCanvasSide) {
      throw UsageError("the text on standard input needs a canvas more than " +
                       std::to_string(MaxCanvasSide) + " rows high (give --size to clip it)");
    }
  };
  bool lineBroken = false;
  char buffer[65536];
  for (;;) {
    const ssize_t got = read(STDIN_FILENO, buffer, sizeof buffer);
    if (got == 0) return text;
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) throw Failure(std::string("cannot read standard input: ") + std::strerror(errno));
    const std::string_view block(buffer, static_cast<std::size_t>(got));
    if (std::exchange(lineBroken, false)) startLine();
    for (std::size_t at = 0; (at = block.find('\n', at)) != block.npos; ++at) {
      if (at + 1 < block.size()) {
        startLine();
      } else {
        lineBroken = true;
      }
    }
    text.append(block);
  }
}

std::string TextToDraw(const std::vector<std::string>& operands, const TextOptions& options) {
  if (operands.empty()) {
    if (isatty(STDIN_FILENO)) {
      throw UsageError("render: expected TEXT, or text piped to standard input");
    }
    std::string text = ReadStandardInput(options);
    if (text.ends_with('\n')) text.pop_back();
    return text;
  }
  std::string text = operands[0];
  for (std::size_t i = 1; i < operands.size(); ++i) text += " " + operands[i];
  return text;
}

// The picture in `format` to `path`: text art and SVG made while they are written, so memory
// stays near the picture's own size however long the output is.
void WriteEncoded(const TextPicture& picture, Format format, const std::string& path) {
  const os::Making making(format == Format::Png   ? "the PNG"
                          : format == Format::Svg ? "the SVG"
                                                  : "the text art");
  if (format == Format::Png) {
    std::string error;
    const auto png = png::EncodePalettePng(ScaledPixels(picture), picture.palette, error,
                                           picture.transparentBackground);
    if (!png) throw Failure(error);
    WriteOutput(path, *png);
    return;
  }
  const auto writer = format == Format::Txt    ? WriteTextArt
                      : format == Format::Ansi ? WriteAnsiArt
                                               : WriteSvg;
  WriteOutput(path, [&](const output::Piece& write) {
    writer(picture, [&](std::string_view piece) { write(piece); });
  });
}

}  // namespace

Command RenderCommand() {
  const auto arguments = std::make_shared<RenderArguments>();
  const auto into = [arguments](std::string RenderArguments::*field) {
    return [arguments, field](const std::string& value) { (*arguments).*field = value; };
  };
  const auto intoOptional = [arguments](std::optional<std::string> RenderArguments::*field) {
    return [arguments, field](const std::string& value) { (*arguments).*field = value; };
  };
  const std::string int16 = "a whole number from -32768 to 32767";
  return {
      .name = "render",
      .summary = "Draw text with the font as a PNG, text art or SVG.",
      .description =
          "Draws TEXT with the font, exactly as the demo draws its lines, as a palette PNG, text "
          "art (txt), text art in 24-bit colour (ansi) or SVG. Several TEXT arguments are "
          "joined with spaces; without TEXT, all of standard input is drawn (its final newline "
          "dropped). Each newline starts a new line of text.",
      .operand = "TEXT",
      .operandHelp = "Text to draw, bytes as given.",
      .minOperands = 0,
      .maxOperands = SIZE_MAX,
      .options =
          {
              {{"--colour", "--color"},
               "CODE",
               int16,
               "Colour code: 0-255 flat, 1000-1255 ramp downwards, 2000-2255 ramp upwards, "
               "others the current colour (default 15).",
               into(&RenderArguments::colour)},
              {{"--spacing"},
               "N",
               int16,
               "Pixels added after each glyph (default 1).",
               into(&RenderArguments::spacing)},
              {{"--line-gap"},
               "N",
               int16,
               "Rows between one line of text and the next (default 5).",
               into(&RenderArguments::lineGap)},
              {{"--at"},
               "X,Y",
               "X,Y with whole numbers from -32768 to 32767",
               "Pen position of the first glyph (default 0,0).",
               into(&RenderArguments::at)},
              {{"--size"},
               "WxH",
               "WxH, each 1 to 8192",
               "Canvas size, up to 8192x8192 (default: just holding the text).",
               intoOptional(&RenderArguments::size)},
              {{"--palette"},
               "grey|vga",
               "grey or vga",
               "grey: the demo's grey ramp (default); vga: the mode's standard colours.",
               into(&RenderArguments::palette)},
              {{"--ink"},
               "#RRGGBB",
               "a colour as #RRGGBB",
               "Colour shown for colour 15; the grey ramp's greys become shades of it.",
               intoOptional(&RenderArguments::ink)},
              {{"--background"},
               "transparent|opaque",
               "transparent or opaque",
               "transparent: colour 0 lets what lies behind show (default opaque).",
               into(&RenderArguments::background)},
              {{"--scale"},
               "N",
               "a whole number from 1 to 16",
               "Each pixel drawn N by N, 1 to 16 (default 1).",
               into(&RenderArguments::scale)},
              {{"--format"},
               "png|txt|ansi|svg",
               "png, txt, ansi or svg",
               "Output format (default: png with -o; without, the picture shown on a terminal, "
               "txt into a pipe or file).",
               intoOptional(&RenderArguments::format)},
              {{"-o", "--output"},
               "FILE",
               "a file name, or - for standard output",
               "File to write, - for standard output (default: standard output).",
               intoOptional(&RenderArguments::output)},
              {{"--terminal-mode"},
               "kitty|sixel|sextants|blocks|ascii",
               "kitty, sixel, sextants, blocks or ascii",
               "How a terminal shows the picture (default: the best it has).",
               intoOptional(&RenderArguments::terminalMode)},
              {{"--quiet"},
               "",
               "",
               "Do not name the characters the font has no glyph for.",
               [arguments](const std::string&) { arguments->quiet = true; }},
          },
      .footer =
          "Letters (either case), digits and spaces are drawn; other characters are "
          "skipped, and named on standard error. Put -- before TEXT that starts with '-'.",
      .run =
          [arguments](const std::vector<std::string>& operands) { Render(*arguments, operands); },
  };
}

void Render(const RenderArguments& arguments, const std::vector<std::string>& text) {
  TextOptions options;
  options.colour = ParseInt16("--colour", arguments.colour);
  options.spacing = ParseInt16("--spacing", arguments.spacing);
  options.lineGap = ParseInt16("--line-gap", arguments.lineGap);
  options.at = ParsePoint("--at", arguments.at);
  options.palette = ParsePalette(arguments.palette);
  if (arguments.size) options.size = ParseCanvasSize("--size", *arguments.size);
  if (arguments.ink) options.ink = ParseInk(*arguments.ink);
  options.transparentBackground = ParseBackground(arguments.background);
  options.scale = ParseScale(arguments.scale);
  const std::optional<Format> format =
      arguments.format ? std::optional(ParseFormat(*arguments.format)) : std::nullopt;
  std::optional<terminal::TerminalMode> mode;
  if (arguments.terminalMode) {
    mode = terminal::ParseTerminalMode(*arguments.terminalMode);
    if (!mode) {
      throw UsageError("--terminal-mode: expected " + std::string(terminal::TerminalModeNames) +
                       ", got " + Quoted(*arguments.terminalMode));
    }
  }
  if (arguments.output && arguments.output->empty()) throw UsageError("-o: expected a file name");

  // Without -o: a terminal shows the picture, anything else gets text art, unless a format is
  // named; a PNG is never sent to a terminal.
  const bool toTerminal = !arguments.output && isatty(STDOUT_FILENO);
  if (toTerminal && format == Format::Png) {
    throw UsageError("--format png: standard output is a terminal (give -o FILE)");
  }
  const Format chosen = format.value_or(arguments.output ? Format::Png : Format::Txt);
  if (!toTerminal && chosen == Format::Png) RefuseTerminal(arguments.output.value_or("-"), "PNG");
  const std::string drawn = TextToDraw(text, options);

  std::string error;
  std::optional<TextPicture> picture;
  {
    const os::Making making("the picture of the text");
    picture = DrawTextPicture(drawn, options, error);
  }
  if (!picture) throw UsageError(error);
  if (!arguments.quiet) {
    const std::vector<std::string> missing = CharactersWithoutGlyph(drawn);
    if (!missing.empty()) {
      std::string names;
      for (const std::string& character : missing) names += " '" + Printable(character) + "'";
      std::fprintf(stderr, "varnok52: no glyph for%s (skipped)\n", names.c_str());
    }
  }

  if (toTerminal && !format) {
    const os::Making making("the picture for the terminal");
    if (!terminal::ShowPictureInTerminal(ScaledPixels(*picture), picture->palette, mode,
                                         picture->transparentBackground, error)) {
      throw Failure(error);
    }
    return;
  }
  WriteEncoded(*picture, chosen, arguments.output.value_or("-"));
}

}  // namespace tools
