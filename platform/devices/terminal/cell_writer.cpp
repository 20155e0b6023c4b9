/*
 * Turns averaged colours into terminal colour numbers and writes character cells with few colour
 * changes. A caller converts with TerminalColourOf, passes the results to Cell from left to right,
 * closes each row with EndRow and collects the text with TakeRows. The writer remembers the
 * colours it last sent and sends one again only when it differs. Colours must be made at the depth
 * the writer was given, because the same integer is read differently at each depth.
 */
#include "platform/devices/terminal/cell_writer.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "platform/devices/terminal/sequences.h"

namespace terminal {
namespace {

constexpr std::string_view Blank = " ";
constexpr std::string_view FullBlock = "\u2588";

// The xterm palette's 240 fixed colours, 16..255: a 6x6x6 cube, then 24 greys. The first 16 are
// the terminal's own choice, so they are never used.
std::array<vga::Rgb8, 256> XtermPalette() {
  std::array<vga::Rgb8, 256> colours{};
  constexpr std::uint8_t Levels[] = {0, 95, 135, 175, 215, 255};
  for (int i = 16; i < 232; ++i) {
    // The index is 16 + 36 * red + 6 * green + blue, each a level from 0 to 5: 208 gives cube 192,
    // levels 5, 2, 0 and so the colour 255, 135, 0.
    const int cube = i - 16;
    colours[static_cast<std::size_t>(i)] = {Levels[cube / 36], Levels[cube / 6 % 6],
                                            Levels[cube % 6]};
  }
  for (int i = 232; i < 256; ++i) {
    const auto level = static_cast<std::uint8_t>(8 + 10 * (i - 232));
    colours[static_cast<std::size_t>(i)] = {level, level, level};
  }
  return colours;
}

// The 16 colours of SGR 30-37 and 90-97 as the VGA's text mode (and the Linux console) shows
// them: black, red, green, brown, blue, magenta, cyan, grey, then their bright forms.
constexpr std::array<vga::Rgb8, 16> SixteenColours = {{{0, 0, 0},
                                                       {170, 0, 0},
                                                       {0, 170, 0},
                                                       {170, 85, 0},
                                                       {0, 0, 170},
                                                       {170, 0, 170},
                                                       {0, 170, 170},
                                                       {170, 170, 170},
                                                       {85, 85, 85},
                                                       {255, 85, 85},
                                                       {85, 255, 85},
                                                       {255, 255, 85},
                                                       {85, 85, 255},
                                                       {255, 85, 255},
                                                       {85, 255, 255},
                                                       {255, 255, 255}}};

std::uint8_t Channel(double value) {
  // Clamped before the cast, so that a value just outside 0 to 255 does not wrap round.
  return static_cast<std::uint8_t>(std::clamp(std::lround(value), 0L, 255L));
}

// "38;2;r;g;b", "38;5;n" or "3n"/"9n" (48, "4n" and "10n" for the background), or the terminal's
// own colour.
void AppendColour(std::string& out, int base, std::optional<TerminalColour> colour,
                  ColourDepth depth) {
  if (!colour) {
    out += base == 38 ? sequences::DefaultForeground : sequences::DefaultBackground;
    return;
  }
  switch (depth) {
    case ColourDepth::Direct:
      out += std::to_string(base) + ";2;" + std::to_string((*colour >> 16) & 0xFF) + ";" +
             std::to_string((*colour >> 8) & 0xFF) + ";" + std::to_string(*colour & 0xFF);
      break;
    case ColourDepth::Indexed256:
      out += std::to_string(base) + ";5;" + std::to_string(*colour);
      break;
    // Colour 12 is bright: 94 as a foreground (38 + 52 + 12 - 8), 104 as a background.
    case ColourDepth::Indexed16:
      // 38 -> 30 and 90, 48 -> 40 and 100.
      out += std::to_string(*colour < 8 ? base - 8 + *colour : base + 52 + *colour - 8);
      break;
  }
}

}  // namespace

std::uint8_t NearestIndex(std::span<const vga::Rgb8> palette, const Colour& colour) {
  std::uint8_t best = 0;
  double bestDistance = 0;
  for (std::size_t i = 0; i < palette.size(); ++i) {
    const double red = palette[i].red - colour.red;
    const double green = palette[i].green - colour.green;
    const double blue = palette[i].blue - colour.blue;
    const double distance = red * red + green * green + blue * blue;
    // The first entry is taken unconditionally, so bestDistance needs no real starting value; the
    // strict comparison keeps the lower index on a tie. An empty palette gives 0.
    if (i == 0 || distance < bestDistance) {
      best = static_cast<std::uint8_t>(i);
      bestDistance = distance;
    }
  }
  return best;
}

TerminalColour TerminalColourOf(const Colour& colour, ColourDepth depth) {
  switch (depth) {
    case ColourDepth::Direct:
      return Channel(colour.red) << 16 | Channel(colour.green) << 8 | Channel(colour.blue);
    case ColourDepth::Indexed256:
      break;
    case ColourDepth::Indexed16:
      return NearestIndex(SixteenColours, colour);
  }
  static const std::array<vga::Rgb8, 256> xterm = XtermPalette();
  // The search sees only entries 16 to 255, so its result, 0 to 239, is shifted back by 16.
  return 16 + NearestIndex(std::span(xterm).subspan(16), colour);
}

std::string_view HalfBlock(bool upper, bool lower) {
  static constexpr std::array<std::string_view, 4> Halves = {Blank, "\u2580", "\u2584", FullBlock};
  return Halves[(upper ? 1 : 0) | (lower ? 2 : 0)];
}

CellWriter::CellWriter(ColourDepth depth, bool trimBlanks)
    : depth_(depth), trimBlanks_(trimBlanks) {}

void CellWriter::Cell(std::string_view symbol, std::optional<TerminalColour> foreground,
                      std::optional<TerminalColour> background) {
  const bool inks = symbol != Blank;
  // A colour the symbol would not show is neither sent nor remembered, so foreground_ and
  // background_ keep matching what the terminal was last told.
  const bool needsForeground = inks && foreground != foreground_;
  const bool needsBackground = symbol != FullBlock && background != background_;
  if (needsForeground || needsBackground) {
    std::string parameters;
    if (needsForeground) {
      AppendColour(parameters, 38, foreground, depth_);
      foreground_ = foreground;
    }
    if (needsBackground) {
      if (needsForeground) parameters += ';';
      AppendColour(parameters, 48, background, depth_);
      background_ = background;
    }
    out_ += sequences::SelectGraphicRendition(parameters);
  }
  out_ += symbol;
  // When trimming, a blank counts only if it has a background colour. Blanks after the last
  // counted cell, with any colour change sent for them, lie beyond kept_ until a later visible
  // cell takes them in.
  if (!trimBlanks_ || inks || background_) kept_ = out_.size();
}

void CellWriter::EndRow(std::string_view lineEnd) {
  // Drops the trailing blanks; without trimming kept_ is already the full size and nothing goes.
  // The cut may take colour changes with it, but the reset that follows brings the terminal and
  // the remembered colours back to the defaults together.
  out_.resize(kept_);
  out_ += sequences::ResetAttributes;
  out_ += lineEnd;
  kept_ = out_.size();
  foreground_.reset();
  background_.reset();
}

std::string CellWriter::TakeRows() {
  std::string rows = std::move(out_);
  // A moved-from string has unspecified contents, hence the clear. kept_ must return to 0 with it,
  // or the next EndRow could resize past the text and pad it with null bytes.
  out_.clear();
  kept_ = 0;
  return rows;
}

}  // namespace terminal
