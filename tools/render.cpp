/*
 * Defines the `render` command and carries it out. RenderCommand() lists the options, whose
 * callbacks all write into one shared RenderArguments, and its run step hands that to Render().
 * There the text flows from TextSource through TextLayout, which passes finished lines on:
 * straight to an ArtStream when their place is known at once, otherwise to KeptLines until the
 * input ends. Layout and drawing steps report failure by returning false or nothing and leaving
 * the reason in one `error` string, which is thrown as a UsageError. Characters without a glyph
 * are gathered on the way and named after the output is written.
 */
#include "tools/render.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <functional>
#include <memory>
#include <utility>

#include "platform/devices/terminal/terminal.h"
#include "platform/out_of_memory.h"
#include "tools/command_line.h"
#include "tools/css_colour.h"
#include "tools/text_formats.h"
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
  // Empty for transparent; opaque and a given colour both fill it, so opaque does not depend on
  // which palette is chosen.
  std::optional<vga::Rgb8> colour;
};

// Extends the plain colour value: the two extra words are tried first, and all other text goes to
// the colour reader.
ValueKind<Background> BackgroundValue() {
  ValueKind<vga::Rgb8> colour = ColourValue();
  // Put at the front, so the two words come before the long list of colour names.
  colour.completion.words.insert(colour.completion.words.begin(), {"transparent", "opaque"});
  // The lambda keeps its own copy of the reader, because `colour` is a local that is gone by the
  // time an argument is read.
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
  // Serves as a donor: its name and reader are moved out, and only the description of what is
  // expected is replaced. The reader still takes the full 16-bit range, so 300 is accepted
  // although the message does not list it.
  ValueKind<std::int16_t> number = Int16Value("CODE");
  return {std::move(number.name),
          "a colour code: 0 to 255 (one colour), 1000 to 1255 (a ramp downwards) or 2000 to 2255 "
          "(a ramp upwards)",
          std::move(number.read),
          {}};
}

// The terminal's modes, by their names in the mode table.
ValueKind<terminal::TerminalMode> TerminalModeValue() {
  // Built from the mode table, so a mode added there is accepted here without a change.
  std::vector<std::pair<std::string, terminal::TerminalMode>> modes;
  for (const terminal::ModeFacts& facts : terminal::TerminalModes) {
    modes.emplace_back(facts.name, facts.mode);
  }
  return ChoiceValue(std::move(modes));
}

// The widest a text may be wrapped to: as many columns as the largest scaled picture has.
constexpr int MaxWrapWidth = MaxCanvasSide * MaxScale;

// The text to draw, whole from the operands (joined with spaces) or a block at a time from
// standard input (its final newline dropped), into `layout`, each piece also to `glyphless`.
class TextSource {
 public:
  // Chooses the source once, by whether there are operands and not by whether they hold text: a
  // single empty operand draws empty text and leaves standard input alone. With no operands and a
  // terminal as input it throws here, before anything could wait for typing.
  explicit TextSource(const std::vector<std::string>& operands) {
    if (!operands.empty()) {
      joined_ = operands[0];
      for (std::size_t i = 1; i < operands.size(); ++i) joined_ += " " + operands[i];
    } else if (isatty(STDIN_FILENO)) {
      throw UsageError("render: expected TEXT, or text piped to standard input");
    }
    fromInput_ = operands.empty();
  }

  bool fromInput() const { return fromInput_; }

  // `blockTaken` is told after each block read, before the next is waited for.
  void Feed(
      TextLayout& layout, GlyphlessCharacters& glyphless, const std::string& error,
      const std::function<void()>& blockTaken = [] {}) const {
    // Each piece is noted for the missing glyphs before the layout sees it. `error` is the
    // caller's string that the layout also writes to, so it is read only once Add has failed.
    const auto take = [&](std::string_view piece) {
      glyphless.Add(piece);
      if (!layout.Add(piece)) throw UsageError(error);
    };
    if (!fromInput_) {
      take(joined_);
    } else {
      // A block can end anywhere, in the middle of a line or of a multi-byte character, so both
      // receivers have to carry their state from one piece to the next.
      char buffer[65536];
      for (;;) {
        const ssize_t got = read(STDIN_FILENO, buffer, sizeof buffer);
        if (got == 0) break;
        // A signal arrived before any data did; nothing was lost, so the read is simply repeated.
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) {
          throw Failure(std::string("cannot read standard input: ") + std::strerror(errno));
        }
        // The view points into `buffer`, which the next read overwrites; a receiver must copy
        // whatever it wants to keep.
        take({buffer, static_cast<std::size_t>(got)});
        blockTaken();
      }
    }
    // The last line may have no newline to finish it, so the layout has to be told that the text
    // is over. This too can fail, and it applies to operands as well as to standard input.
    if (!layout.End()) throw UsageError(error);
  }

 private:
  std::string joined_;
  bool fromInput_ = false;
};

// Lines placed on a RowStream whose rows become text art.
struct ArtStream {
  // An empty `colour` means plain text art, a set one coloured art. The row callback holds `this`,
  // so the object must stay where it was built and not be copied or moved.
  ArtStream(const TextOptions& options, std::optional<terminal::ColourDepth> colour,
            std::string& error, TextSink write)
      : art(colour, PictureColours(options), options.transparentBackground, options.scale,
            std::move(write)),
        rows(options, error, [this](std::span<const std::uint8_t> row) { art.Row(row); }) {}

  // What is made goes out before standard input is read again, as figlet's lines do; all of it
  // once no later line can reach the canvas.
  void Read(const TextLayout& layout) {
    // Read is called after every block, also after an early End; by then the art is finished and
    // there is nothing to hand out.
    if (ended_) return;
    if (layout.pastCanvas()) {
      End();
    } else {
      art.Hand();
    }
  }

  void End() {
    // End can be reached twice, first from Read once the canvas is passed and then from Render
    // after the input ends; the exchange makes the second call do nothing.
    if (std::exchange(ended_, true)) return;
    // The rows end first because they may still pass rows to `art`, which must be open to take
    // them.
    rows.End();
    art.End();
  }

  // Declared before `rows`, whose callback uses it: members are built in this order and destroyed
  // in reverse, so `art` exists for as long as `rows` does.
  ArtWriter art;
  RowStream rows;

 private:
  bool ended_ = false;
};

}  // namespace

// The callbacks and the run step outlive this function, so they share ownership of the arguments.
// Options must be parsed before run is called, as run reads what the callbacks stored.
Command RenderCommand() {
  const auto arguments = std::make_shared<RenderArguments>();
  // Only a source for the numbers in the help texts, which therefore follow TextOptions when a
  // default changes.
  const TextOptions defaults;
  const std::string side = std::to_string(MaxCanvasSide);
  return {
      .name = "render",
      .summary = "Draw text with the font as a PNG, text art or SVG.",
      .description =
          "Draws TEXT with the font, exactly as the demo draws its lines, as a palette PNG, text "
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
              ValueOption({"--colour", "--color"}, ColourCodeValue(),
                          "Colour code: 0-255 flat, 1000-1255 ramp downwards, 2000-2255 ramp "
                          "upwards, others the current colour (default " +
                              std::to_string(defaults.colour) + ").",
                          [arguments](ColourCode code) {
                            arguments->text.colour = code;
                            // Remembers that a colour was chosen, as --ink and --background also
                            // do; Render then no longer lets the terminal's own colours stand in
                            // for the picture's.
                            arguments->colourAsked = true;
                          }),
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
                          [arguments](vga::Rgb8 ink) {
                            arguments->text.ink = ink;
                            arguments->colourAsked = true;
                          }),
              ValueOption({"--background"}, BackgroundValue(),
                          "Colour 0: transparent lets what lies behind show, opaque is black "
                          "(default; on a terminal without colour options, its own colours), or "
                          "a colour as for --ink.",
                          [arguments](Background background) {
                            // Both fields are written together, so the transparent flag and the
                            // colour always come from the same value.
                            arguments->text.transparentBackground = background.transparent;
                            arguments->text.background = background.colour;
                            arguments->colourAsked = true;
                          }),
              ValueOption({"--scale"}, RangeValue(1, MaxScale),
                          "Each pixel drawn N by N, 1 to " + std::to_string(MaxScale) +
                              " (default " + std::to_string(defaults.scale) + ").",
                          [arguments](int scale) { arguments->text.scale = scale; }),
              ValueOption({"--width"}, RangeValue(0, MaxWrapWidth),
                          "Wrap the text at spaces to this many columns from column 0, pixels "
                          "at --scale 1; 0 never wraps (default: the terminal's width on a "
                          "terminal, 80 for text art, else no wrapping).",
                          [arguments](int width) { arguments->width = width; }),
              ValueOption({"--align"},
                          ChoiceValue<Align>({{"left", Align::Left},
                                              {"centre", Align::Centre},
                                              {"center", Align::Centre},
                                              {"right", Align::Right}}),
                          "Place each line at the left, centre or right of the width (of the "
                          "canvas without one, else of the widest line; default left).",
                          [arguments](Align align) { arguments->align = align; }),
              FormatOption("picture", [arguments](Format format) { arguments->format = format; }),
              OutputOption(
                  [arguments](std::string output) { arguments->output = std::move(output); }),
              ValueOption(
                  {"--terminal-mode"}, TerminalModeValue(),
                  "How a terminal shows the picture (default: the best it has).",
                  [arguments](terminal::TerminalMode mode) { arguments->terminalMode = mode; }),
              ColoursOption(
                  [arguments](terminal::ColourDepth colours) { arguments->colours = colours; }),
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

// Settles the output and options first, and checks them before any text is read, so a bad option
// fails without waiting for standard input. Then it takes one of two routes, streaming or keeping
// the lines, and last reports the missing glyphs.
void Render(const RenderArguments& arguments, const std::vector<std::string>& text) {
  const PictureOutput output(arguments.output, arguments.format, arguments.colours);
  // A copy, because the width and alignment are filled in below while the arguments stay as given.
  TextOptions options = arguments.text;
  // Wrapped in the picture's own pixels: a column is one at --scale 1.
  const std::optional<int> columns = arguments.width
                                         ? (*arguments.width > 0 ? arguments.width : std::nullopt)
                                         : output.defaultColumns();
  // Turns output columns into canvas columns, rounding down: 80 columns at scale 3 give 26. A
  // width below the scale would give 0, so 2 at scale 3 is raised to 1. The division needs a scale
  // of at least 1, which the range of --scale ensures; the options are checked only afterwards.
  if (columns) options.width = std::max(1, *columns / options.scale);
  options.align = arguments.align;
  std::string error;
  if (!CheckPictureOptions(options, error)) throw UsageError(error);
  const TextSource source(text);
  GlyphlessCharacters glyphless;
  // Empty for formats other than text art; those take the picture route at the end of the second
  // branch.
  const std::optional<Format> art = output.textArt();
  const std::optional<terminal::ColourDepth> colour =
      art == Format::Ansi ? std::optional(output.ansiColours()) : std::nullopt;

  // Text art goes a line at a time where each line's place is known as it comes; everything
  // else keeps the lines until all are read.
  const bool placedAsItComes = options.align == Align::Left || options.width || options.size;
  // A left-aligned line can be placed at once, and any other needs a width or a canvas to be
  // placed in. With --align right --width 0 and no --size, the widest line decides, and that is
  // known only after the last one.
  if (art && placedAsItComes) {
    bool made = false;
    // The callback may run more than once, so the stream and the layout are built inside it and
    // each run starts afresh.
    output.WriteArt([&](const output::Piece& write) {
      // A file written in place is made twice, once only to measure it: standard input can be
      // read once.
      if (std::exchange(made, true) && source.fromInput()) {
        throw Failure("cannot write " + *arguments.output +
                      " in place from standard input: redirect standard output to it instead");
      }
      // Built before the layout, whose line callback refers to it.
      ArtStream stream(options, colour, error, [&](std::string_view piece) { write(piece); });
      // Only standard input loses its final newline, since piped text usually ends in one; in an
      // operand it was typed on purpose and counts.
      TextLayout layout(options, {.dropFinalNewline = source.fromInput()}, error,
                        [&](std::string_view line, long long index, long long extent) {
                          // The result goes back through the layout, so a line that cannot be
                          // drawn ends the feeding with the reason in `error`.
                          return stream.rows.Line(Place(options, 0, line, index, extent));
                        });
      // Handing out after each block lets a slow producer's lines appear while the input is still
      // open.
      source.Feed(layout, glyphless, error, [&] { stream.Read(layout); });
      // Needed for operands, where Feed never calls Read, and for input that ended before the
      // canvas was passed.
      stream.End();
    });
  } else {
    // Lives outside the inner block, so that the kept lines and the layout are freed before the
    // picture is written.
    std::optional<TextPicture> picture;
    {
      const os::Making making("the picture of the text");
      KeptLines kept(options, /*picture=*/!art, error);
      TextLayout layout(options, {.dropFinalNewline = source.fromInput()}, error,
                        [&](std::string_view line, long long index, long long extent) {
                          return kept.Add(line, index, extent);
                        });
      // The input is read here, outside WriteArt. The callback below only replays the kept lines,
      // so it can run twice even when the text came from standard input.
      source.Feed(layout, glyphless, error);
      if (art) {
        output.WriteArt([&](const output::Piece& write) {
          ArtStream stream(options, colour, error, [&](std::string_view piece) { write(piece); });
          kept.ForEach([&](const PlacedLine& line) {
            if (!stream.rows.Line(line)) throw UsageError(error);
          });
          stream.End();
        });
      } else {
        picture = kept.Draw();
        if (!picture) throw UsageError(error);
        // Without any colour option, a terminal may show the picture in its own colours.
        picture->terminalColours = !arguments.colourAsked;
      }
    }
    // Empty for text art, which was already written above.
    if (picture) output.Write(*picture, arguments.terminalMode);
  }
  if (!arguments.quiet) {
    const std::vector<std::string> missing = glyphless.End();
    if (!missing.empty()) {
      std::string names;
      // Each name brings its own leading space, so missing '!' and '?' read "no glyph for '!' '?'
      // (skipped)".
      for (const std::string& character : missing) names += " '" + character + "'";
      Report("no glyph for" + names + " (skipped)");
    }
  }
}

}  // namespace tools
