/*
 * Defines the render command and draws its text. The option callbacks fill one shared
 * RenderArguments, which the run callback passes to Render. There the text flows from TextSource
 * through a TextLayout that breaks it into lines; these either go straight through an ArtStream to
 * the output as text art, or are kept until the input ends and then drawn or replayed. The layout,
 * the row stream and the source share one error string: a step that fails fills it and returns
 * false, and the caller throws it. Characters without a glyph are gathered along the way and named
 * last.
 */
#include "tools/commands/render.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <functional>
#include <memory>
#include <utility>

#include "platform/devices/terminal/terminal.h"
#include "platform/os/out_of_memory.h"
#include "tools/cli/command_line.h"
#include "tools/cli/css_colour.h"
#include "tools/picture/text_formats.h"
#include "tools/picture/text_layout.h"

namespace commands {
namespace {

// A colour as CSS writes it; the completions offer the named ones.
cli::ValueKind<vga::Rgb8> ColourValue() {
  return {"COLOUR",
          "a colour: a CSS colour name, #rgb, #rrggbb or rrggbb",
          cli::CssColour,
          {.words = cli::CssColourNames(), .files = false}};
}

// What shows behind the ink: transparent, opaque (the palette's black) or a colour.
struct Background {
  bool transparent = false;
  std::optional<vga::Rgb8> colour;
};

// Extends ColourValue with two keywords, so the expected text, the reader and the completions all
// build on the same colour rules.
cli::ValueKind<Background> BackgroundValue() {
  cli::ValueKind<vga::Rgb8> colour = ColourValue();
  colour.completion.words.insert(colour.completion.words.begin(), {"transparent", "opaque"});
  // The reader is copied into the lambda because the local `colour` is gone by the time an option
  // is parsed.
  return {"transparent|opaque|COLOUR", "transparent, opaque or " + colour.expects,
          [read = colour.read](const std::string& text) -> std::optional<Background> {
            if (text == "transparent") return Background{.transparent = true, .colour = {}};
            // Stores an explicit colour, unlike leaving the option out, where background stays as
            // RenderArguments has it.
            if (text == "opaque") return Background{.transparent = false, .colour = vga::Rgb8{}};
            const std::optional<vga::Rgb8> rgb = read(text);
            if (!rgb) return std::nullopt;
            return Background{.transparent = false, .colour = rgb};
          },
          std::move(colour.completion)};
}

// A colour code, its error naming the three ranges that mean a colour; any other 16-bit number
// is still taken, and draws in the current colour.
cli::ValueKind<ColourCode> ColourCodeValue() {
  // Takes over the name and reader of the 16-bit number and replaces only the text of its error,
  // so 300 is accepted although the text does not list it.
  cli::ValueKind<std::int16_t> number = cli::Int16Value("CODE");
  return {std::move(number.name),
          "a colour code: 0 to 255 (one colour), 1000 to 1255 (a ramp downwards) or 2000 to 2255 "
          "(a ramp upwards)",
          std::move(number.read),
          {}};
}

// The terminal's modes, by their names in the mode table.
cli::ValueKind<terminal::TerminalMode> TerminalModeValue() {
  std::vector<std::pair<std::string, terminal::TerminalMode>> modes;
  for (const terminal::ModeFacts& facts : terminal::TerminalModes) {
    modes.emplace_back(facts.name, facts.mode);
  }
  return cli::ChoiceValue(std::move(modes));
}

// The widest a text may be wrapped to: as many columns as the largest scaled picture has.
constexpr int MaxWrapWidth = picture::MaxCanvasSide * picture::MaxScale;

// The text to draw, whole from the operands (joined with spaces) or a block at a time from
// standard input (its final newline dropped), into `layout`, each piece also to `glyphless`.
class TextSource {
 public:
  // Without operands a terminal as standard input is refused, since the program would otherwise
  // sit waiting for typing. A single empty operand counts as text, so standard input is then left
  // alone.
  explicit TextSource(const std::vector<std::string>& operands) {
    if (!operands.empty()) {
      joined_ = operands[0];
      for (std::size_t i = 1; i < operands.size(); ++i) joined_ += " " + operands[i];
    } else if (isatty(STDIN_FILENO)) {
      throw cli::UsageError("render: expected TEXT, or text piped to standard input");
    }
    fromInput_ = operands.empty();
  }

  bool fromInput() const { return fromInput_; }

  // `blockTaken` is told after each block read, before the next is waited for.
  void Feed(
      picture::TextLayout& layout, picture::GlyphlessCharacters& glyphless,
      const std::string& error, const std::function<void()>& blockTaken = [] {}) const {
    // `error` must be the very string the layout was built with: the layout fills it when Add
    // fails, and it is read only at the throw.
    const auto take = [&](std::string_view piece) {
      glyphless.Add(piece);
      if (!layout.Add(piece)) throw cli::UsageError(error);
    };
    if (!fromInput_) {
      take(joined_);
    } else {
      char buffer[65536];
      for (;;) {
        // Returns as soon as some bytes are there, so lines from a slow pipe are drawn as they
        // arrive and not once 65536 bytes have gathered. A block may end in the middle of a line.
        const ssize_t got = read(STDIN_FILENO, buffer, sizeof buffer);
        if (got == 0) break;
        // A signal interrupted the wait before any byte was read; nothing is lost by trying again.
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) {
          throw cli::Failure(std::string("cannot read standard input: ") + std::strerror(errno));
        }
        take({buffer, static_cast<std::size_t>(got)});
        blockTaken();
      }
    }
    // Closes the last line, which may have no newline behind it; this can fail just as Add can.
    if (!layout.End()) throw cli::UsageError(error);
  }

 private:
  std::string joined_;
  bool fromInput_ = false;
};

// Lines placed on a RowStream whose rows become text art.
struct ArtStream {
  // The row callback captures `this`, so an ArtStream must stay where it was built and not be
  // copied or moved.
  ArtStream(const picture::TextOptions& options, std::optional<terminal::ColourDepth> colour,
            std::string& error, picture::TextSink write)
      : art(colour, picture::PictureColours(options), options.transparentBackground, options.scale,
            std::move(write)),
        rows(options, error, [this](std::span<const std::uint8_t> row) { art.Row(row); }) {}

  // What is made goes out before standard input is read again, as figlet's lines do; all of it
  // once no later line can reach the canvas.
  void Read(const picture::TextLayout& layout) {
    // Input is still read after the art has ended, and Read is then called for each further block,
    // so it must do nothing.
    if (ended_) return;
    if (layout.pastCanvas()) {
      End();
    } else {
      art.Hand();
    }
  }

  // May be called twice, early by Read and again by Render when the input is used up; the exchange
  // lets only the first call through.
  void End() {
    if (std::exchange(ended_, true)) return;
    // Rows first: ending them can still send rows to `art`, which must be open to take them.
    rows.End();
    art.End();
  }

  // Declared before `rows`, whose callback uses it, so it is built first and destroyed last.
  picture::ArtWriter art;
  picture::RowStream rows;

 private:
  bool ended_ = false;
};

}  // namespace

cli::Command RenderCommand() {
  // Every callback below holds a share of this object, so it lives as long as the command or a
  // copy of it does, and copies of the command fill the same arguments.
  const auto arguments = std::make_shared<RenderArguments>();
  // Only read for the numbers in the help, which thus follow the defaults of TextOptions without
  // being written out again.
  const picture::TextOptions defaults;
  const std::string side = std::to_string(picture::MaxCanvasSide);
  return {
      .name = "render",
      .summary = "Draw text with the font as a PNG, text art or SVG.",
      .description =
          "Draws TEXT with the font, exactly as the demo draws its lines, as a PNG, text "
          "art (txt), text art in colour (ansi) or SVG. Several TEXT arguments are "
          "joined with spaces; without TEXT, all of standard input is drawn (its final newline "
          "dropped). Each newline starts a new line of text.",
      .operand = "TEXT",
      .operandHelp = "Text to draw, bytes as given.",
      .minOperands = 0,
      .maxOperands = SIZE_MAX,
      .operandCompletion = {},
      .options =
          {
              cli::ValueOption({"--colour", "--color"}, ColourCodeValue(),
                               "Colour code: 0-255 flat, 1000-1255 ramp downwards, 2000-2255 ramp "
                               "upwards, others the current colour (default " +
                                   std::to_string(defaults.colour) + ").",
                               [arguments](ColourCode code) {
                                 arguments->text.colour = code;
                                 // Set by --colour, --ink and --background alike; Render then no
                                 // longer lets a terminal use its own colours.
                                 arguments->colourAsked = true;
                               }),
              cli::ValueOption(
                  {"--spacing"}, cli::Int16Value(),
                  "Pixels added after each glyph (default " + std::to_string(defaults.spacing) +
                      ").",
                  [arguments](std::int16_t spacing) { arguments->text.spacing = spacing; }),
              cli::ValueOption({"--line-gap"}, cli::Int16Value(),
                               "Rows between one line of text and the next (default " +
                                   std::to_string(defaults.lineGap) + ").",
                               [arguments](std::int16_t gap) { arguments->text.lineGap = gap; }),
              cli::ValueOption({"--at"}, cli::PointValue(),
                               "Pen position of the first glyph (default " +
                                   std::to_string(defaults.at.x) + "," +
                                   std::to_string(defaults.at.y) + ").",
                               [arguments](picture::Point16 at) { arguments->text.at = at; }),
              cli::ValueOption(
                  {"--size"}, cli::CanvasSizeValue(),
                  "Canvas size, up to " + side + "x" + side + " (default: just holding the text).",
                  [arguments](picture::CanvasSize size) { arguments->text.size = size; }),
              cli::ValueOption(
                  {"--palette"},
                  cli::ChoiceValue<picture::Palette>(
                      {{"grey", picture::Palette::Grey}, {"vga", picture::Palette::Vga}}),
                  "grey: the demo's grey ramp (default); vga: the mode's standard colours.",
                  [arguments](picture::Palette palette) { arguments->text.palette = palette; }),
              cli::ValueOption(
                  {"--ink"}, ColourValue(),
                  "Colour shown for colour 15 (a CSS colour: red, #f80, #ff8000, ff8000); "
                  "the grey ramp's greys lie between the background and it.",
                  [arguments](vga::Rgb8 ink) {
                    arguments->text.ink = ink;
                    arguments->colourAsked = true;
                  }),
              cli::ValueOption(
                  {"--background"}, BackgroundValue(),
                  "Colour 0: transparent lets what lies behind show, opaque is black "
                  "(default; on a terminal without colour options, its own colours), or "
                  "a colour as for --ink.",
                  [arguments](Background background) {
                    // Both parts are stored together, so neither can keep a value that does not
                    // belong to the other.
                    arguments->text.transparentBackground = background.transparent;
                    arguments->text.background = background.colour;
                    arguments->colourAsked = true;
                  }),
              cli::ValueOption({"--scale"}, cli::RangeValue(1, picture::MaxScale),
                               "Each pixel drawn N by N, 1 to " +
                                   std::to_string(picture::MaxScale) + " (default " +
                                   std::to_string(defaults.scale) + ").",
                               [arguments](int scale) { arguments->text.scale = scale; }),
              cli::ValueOption({"--width"}, cli::RangeValue(0, MaxWrapWidth),
                               "Wrap the text at spaces to this many columns from column 0, pixels "
                               "at --scale 1; 0 never wraps (default: the terminal's width on a "
                               "terminal, 80 for text art, else no wrapping).",
                               [arguments](int width) { arguments->width = width; }),
              cli::ValueOption({"--align"},
                               cli::ChoiceValue<picture::Align>({{"left", picture::Align::Left},
                                                                 {"centre", picture::Align::Centre},
                                                                 {"center", picture::Align::Centre},
                                                                 {"right", picture::Align::Right}}),
                               "Place each line at the left, centre or right of the width (of the "
                               "canvas without one, else of the widest line; default left).",
                               [arguments](picture::Align align) { arguments->align = align; }),
              FormatOption("picture", [arguments](Format format) { arguments->format = format; }),
              cli::OutputOption(
                  [arguments](std::string output) { arguments->output = std::move(output); }),
              cli::ValueOption(
                  {"--terminal-mode"}, TerminalModeValue(),
                  "How a terminal shows the picture (default: the best it has).",
                  [arguments](terminal::TerminalMode mode) { arguments->terminalMode = mode; }),
              ColoursOption(
                  [arguments](terminal::ColourDepth colours) { arguments->colours = colours; }),
              cli::FlagOption({"--quiet"}, "Do not name the characters the font has no glyph for.",
                              [arguments] { arguments->quiet = true; }),
          },
      .footer =
          "Letters (either case), digits and spaces are drawn; other characters are "
          "skipped, and named on standard error. Put -- before TEXT that starts with '-'.",
      .run =
          [arguments](const std::vector<std::string>& operands) { Render(*arguments, operands); },
  };
}

// Checks run from cheap to costly: the destination, then the options, then the source of the text.
// A usage error in any of them therefore comes before standard input is read.
void Render(const RenderArguments& arguments, const std::vector<std::string>& text) {
  // Built first, as its constructor refuses a PNG on a terminal and the width below depends on it.
  const PictureOutput output(arguments.output, arguments.format, arguments.colours);
  picture::TextOptions options = arguments.text;
  // Wrapped in the picture's own pixels: a column is one at --scale 1.
  const std::optional<int> columns = arguments.width
                                         ? (*arguments.width > 0 ? arguments.width : std::nullopt)
                                         : output.defaultColumns();
  // With 80 columns at scale 3 the text wraps at 26 picture pixels. A width of 2 at scale 4 would
  // give 0, so it is raised to 1. The --scale option admits nothing below 1, which the division
  // relies on.
  if (columns) options.width = std::max(1, *columns / options.scale);
  options.align = arguments.align;
  std::string error;
  // Comes after width and alignment are filled in, so that the options are checked as they will be
  // used.
  if (!picture::CheckPictureOptions(options, error)) throw cli::UsageError(error);
  const TextSource source(text);
  picture::GlyphlessCharacters glyphless;
  const std::optional<Format> art = output.textArt();
  // Empty for plain text art, which ArtStream passes on to its writer as no colour.
  const std::optional<terminal::ColourDepth> colour =
      art == Format::Ansi ? std::optional(output.ansiColours()) : std::nullopt;

  // Text art goes a line at a time where each line's place is known as it comes; everything
  // else keeps the lines until all are read.
  const bool placedAsItComes =
      options.align == picture::Align::Left || options.width || options.size;
  if (art && placedAsItComes) {
    // Lives outside the producer, so that a second call can tell it is not the first.
    bool made = false;
    output.WriteArt([&](const os::Piece& write) {
      // A file written in place is made twice, once only to measure it: standard input can be
      // read once.
      if (std::exchange(made, true) && source.fromInput()) {
        // Reading output is sound here: a second pass happens only for a file, and a file means -o
        // was given.
        throw cli::Failure("cannot write " + *arguments.output +
                           " in place from standard input: redirect standard output to it instead");
      }
      // Stream and layout are made inside the producer, so each pass starts from the beginning
      // with nothing left of the one before.
      ArtStream stream(options, colour, error, [&](std::string_view piece) { write(piece); });
      picture::TextLayout layout(
          options, {.dropFinalNewline = source.fromInput()}, error,
          [&](std::string_view line, long long index, long long extent) {
            return stream.rows.Line(picture::Place(options, 0, line, index, extent));
          });
      // Read runs after each block, which is how finished rows leave before the program waits for
      // more input.
      source.Feed(layout, glyphless, error, [&] { stream.Read(layout); });
      // Does nothing where Read has already ended the art because the canvas was full.
      stream.End();
    });
  } else {
    // Declared outside the inner block so that the picture outlives the kept lines and the layout,
    // whose memory is given back before the picture is written.
    std::optional<picture::TextPicture> picture;
    {
      const os::Making making("the picture of the text");
      // Centred or right-aligned lines without a width or canvas size need the widest line, known
      // only at the end. PNG, SVG and the terminal display come this way as well.
      picture::KeptLines kept(options, /*picture=*/!art, error);
      picture::TextLayout layout(options, {.dropFinalNewline = source.fromInput()}, error,
                                 [&](std::string_view line, long long index, long long extent) {
                                   return kept.Add(line, index, extent);
                                 });
      source.Feed(layout, glyphless, error);
      if (art) {
        // The lines are already in memory, so the producer can run twice even when the text came
        // from standard input, and no check like the one above is needed.
        output.WriteArt([&](const os::Piece& write) {
          ArtStream stream(options, colour, error, [&](std::string_view piece) { write(piece); });
          kept.ForEach([&](const picture::PlacedLine& line) {
            if (!stream.rows.Line(line)) throw cli::UsageError(error);
          });
          stream.End();
        });
      } else {
        // Gives nothing on failure, with the reason in `error`.
        picture = kept.Draw();
        if (!picture) throw cli::UsageError(error);
        // Only with no colour option at all may the terminal's own colours stand in for the
        // palette's.
        picture->terminalColours = !arguments.colourAsked;
      }
    }
    // Empty when the text art was already written above.
    if (picture) output.Write(*picture, arguments.terminalMode);
  }
  if (!arguments.quiet) {
    // Asked for only after the output succeeded: an exception on the way skips the notice, so a
    // failed run shows just its error.
    const std::vector<std::string> missing = glyphless.End();
    if (!missing.empty()) {
      std::string names;
      for (const std::string& character : missing) names += " '" + character + "'";
      // For "a!b?" this reads: no glyph for '!' '?' (skipped). It is a notice and leaves the
      // command successful.
      cli::Report("no glyph for" + names + " (skipped)");
    }
  }
}

}  // namespace commands
