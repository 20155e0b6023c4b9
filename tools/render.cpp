#include "tools/render.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <utility>

#include "platform/devices/terminal/terminal.h"
#include "platform/out_of_memory.h"
#include "tools/command_line.h"
#include "tools/css_colour.h"
#include "tools/text_layout.h"

namespace tools {
namespace {

// A colour as CSS writes it; the completions offer the named ones.
ValueKind<vga::Rgb8> ColourValue() {
  return {"COLOUR",
          "a colour: a CSS colour name, #rgb, #rrggbb or rrggbb",
          CssColour,
          {.words = CssColourNames(), .files = false}};
}

// What shows behind the ink: transparent, opaque (the palette's black) or a colour.
struct Background {
  bool transparent = false;
  std::optional<vga::Rgb8> colour;
};

ValueKind<Background> BackgroundValue() {
  ValueKind<vga::Rgb8> colour = ColourValue();
  colour.completion.words.insert(colour.completion.words.begin(), {"transparent", "opaque"});
  return {"transparent|opaque|COLOUR", "transparent, opaque or " + colour.expects,
          [read = colour.read](const std::string& text) -> std::optional<Background> {
            if (text == "transparent") return Background{.transparent = true, .colour = {}};
            if (text == "opaque") return Background{.transparent = false, .colour = vga::Rgb8{}};
            const std::optional<vga::Rgb8> rgb = read(text);
            if (!rgb) return std::nullopt;
            return Background{.transparent = false, .colour = rgb};
          },
          std::move(colour.completion)};
}

// A colour code, its error naming the three ranges that mean a colour; any other 16-bit number
// is still taken, and draws in the current colour.
ValueKind<ColourCode> ColourCodeValue() {
  ValueKind<std::int16_t> number = Int16Value("CODE");
  return {std::move(number.name),
          "a colour code: 0 to 255 (one colour), 1000 to 1255 (a ramp downwards) or 2000 to 2255 "
          "(a ramp upwards)",
          std::move(number.read),
          {}};
}

// The terminal's modes, by their names in the mode table.
ValueKind<terminal::TerminalMode> TerminalModeValue() {
  std::vector<std::pair<std::string, terminal::TerminalMode>> modes;
  for (const terminal::ModeFacts& facts : terminal::TerminalModes) {
    modes.emplace_back(facts.name, facts.mode);
  }
  return ChoiceValue(std::move(modes));
}

// The widest a text may be wrapped to: as many columns as the largest scaled picture has.
constexpr int MaxWrapWidth = MaxCanvasSide * MaxScale;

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

// "\r\n" ends a line as "\n" does, so that text from other systems draws no stray '\r'. In place,
// so that a text as large as memory allows is not held twice.
std::string WithNewlines(std::string text) {
  std::size_t kept = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') continue;
    text[kept++] = text[i];
  }
  text.resize(kept);
  return text;
}

std::string TextToDraw(const std::vector<std::string>& operands, const TextOptions& options) {
  if (operands.empty()) {
    if (isatty(STDIN_FILENO)) {
      throw UsageError("render: expected TEXT, or text piped to standard input");
    }
    std::string text = WithNewlines(ReadStandardInput(options));
    if (text.ends_with('\n')) text.pop_back();
    return text;
  }
  std::string text = operands[0];
  for (std::size_t i = 1; i < operands.size(); ++i) text += " " + operands[i];
  return WithNewlines(std::move(text));
}

}  // namespace

Command RenderCommand() {
  const auto arguments = std::make_shared<RenderArguments>();
  const TextOptions defaults;
  const std::string side = std::to_string(MaxCanvasSide);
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
      .operandCompletion = {},
      .options =
          {
              ValueOption({"--colour", "--color"}, ColourCodeValue(),
                          "Colour code: 0-255 flat, 1000-1255 ramp downwards, 2000-2255 ramp "
                          "upwards, others the current colour (default " +
                              std::to_string(defaults.colour) + ").",
                          [arguments](ColourCode code) { arguments->text.colour = code; }),
              ValueOption({"--spacing"}, Int16Value(),
                          "Pixels added after each glyph (default " +
                              std::to_string(defaults.spacing) + ").",
                          [arguments](std::int16_t spacing) { arguments->text.spacing = spacing; }),
              ValueOption({"--line-gap"}, Int16Value(),
                          "Rows between one line of text and the next (default " +
                              std::to_string(defaults.lineGap) + ").",
                          [arguments](std::int16_t gap) { arguments->text.lineGap = gap; }),
              ValueOption({"--at"}, PointValue(),
                          "Pen position of the first glyph (default " +
                              std::to_string(defaults.at.x) + "," + std::to_string(defaults.at.y) +
                              ").",
                          [arguments](Point16 at) { arguments->text.at = at; }),
              ValueOption(
                  {"--size"}, CanvasSizeValue(),
                  "Canvas size, up to " + side + "x" + side + " (default: just holding the text).",
                  [arguments](CanvasSize size) { arguments->text.size = size; }),
              ValueOption({"--palette"},
                          ChoiceValue<Palette>({{"grey", Palette::Grey}, {"vga", Palette::Vga}}),
                          "grey: the demo's grey ramp (default); vga: the mode's standard colours.",
                          [arguments](Palette palette) { arguments->text.palette = palette; }),
              ValueOption({"--ink"}, ColourValue(),
                          "Colour shown for colour 15 (a CSS colour: red, #f80, #ff8000, ff8000); "
                          "the grey ramp's greys lie between the background and it.",
                          [arguments](vga::Rgb8 ink) { arguments->text.ink = ink; }),
              ValueOption({"--background"}, BackgroundValue(),
                          "Colour 0: transparent lets what lies behind show, opaque is black "
                          "(default), or a colour as for --ink.",
                          [arguments](Background background) {
                            arguments->text.transparentBackground = background.transparent;
                            arguments->text.background = background.colour;
                          }),
              ValueOption({"--scale"}, RangeValue(1, MaxScale),
                          "Each pixel drawn N by N, 1 to " + std::to_string(MaxScale) +
                              " (default " + std::to_string(defaults.scale) + ").",
                          [arguments](int scale) { arguments->text.scale = scale; }),
              ValueOption({"--width"}, RangeValue(1, MaxWrapWidth),
                          "Wrap the text at spaces to this many columns, pixels at --scale 1 "
                          "(default: the terminal's width on a terminal, else no wrapping).",
                          [arguments](int width) { arguments->width = width; }),
              FormatOption("picture", [arguments](Format format) { arguments->format = format; }),
              OutputOption(
                  [arguments](std::string output) { arguments->output = std::move(output); }),
              ValueOption(
                  {"--terminal-mode"}, TerminalModeValue(),
                  "How a terminal shows the picture (default: the best it has).",
                  [arguments](terminal::TerminalMode mode) { arguments->terminalMode = mode; }),
              FlagOption({"--quiet"}, "Do not name the characters the font has no glyph for.",
                         [arguments] { arguments->quiet = true; }),
          },
      .footer =
          "Letters (either case), digits and spaces are drawn; other characters are "
          "skipped, and named on standard error. Put -- before TEXT that starts with '-'.",
      .run =
          [arguments](const std::vector<std::string>& operands) { Render(*arguments, operands); },
  };
}

void Render(const RenderArguments& arguments, const std::vector<std::string>& text) {
  const PictureOutput output(arguments.output, arguments.format);
  const TextOptions& options = arguments.text;
  std::string drawn = TextToDraw(text, options);
  // Wrapped in the picture's own pixels: a column is one at --scale 1.
  std::optional<int> columns = arguments.width;
  if (!columns && output.toStandardOutput()) columns = terminal::TerminalColumns();
  if (columns) {
    drawn = WrapText(drawn, std::max(1, *columns / options.scale), options.at.x, options.spacing);
  }

  const platform::Result<TextPicture> picture = [&] {
    const os::Making making("the picture of the text");
    return DrawTextPicture(drawn, options);
  }();
  if (!picture) throw UsageError(picture.error());
  output.Write(*picture, arguments.terminalMode);
  // After the picture, so that a command that fails says one thing: why.
  if (!arguments.quiet) {
    const std::vector<std::string> missing = CharactersWithoutGlyph(drawn);
    if (!missing.empty()) {
      std::string names;
      for (const std::string& character : missing) names += " '" + character + "'";
      Report("no glyph for" + names + " (skipped)");
    }
  }
}

}  // namespace tools
