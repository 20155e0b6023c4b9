#include "platform/devices/terminal/symbols.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <span>
#include <utility>
#include <vector>

#include "platform/devices/terminal/area_average.h"
#include "platform/devices/terminal/cell_writer.h"
#include "platform/devices/terminal/symbol_sets.h"

namespace terminal {
namespace {

struct Choice {
  unsigned mask = 0;  // inked sub-cells
  Colour foreground;
  Colour background;
  bool defaultBackground = false;  // the terminal's own instead of `background`
};

// The two colours and the inked sub-cells that leave the least squared error: for any split, the
// best colours are the means of the two parts, and the error falls as |sum|^2 / count of the
// parts grows. All sub-cells are the same size.
Choice BestSplit(std::span<const Colour> parts) {
  const auto count = static_cast<unsigned>(parts.size());
  Colour total;
  for (const Colour& c : parts) {
    total.red += c.red;
    total.green += c.green;
    total.blue += c.blue;
  }
  const auto norm = [](const Colour& c) {
    return c.red * c.red + c.green * c.green + c.blue * c.blue;
  };
  Choice best{0, {}, {total.red / count, total.green / count, total.blue / count}};
  double bestScore = norm(total) / count;
  for (unsigned mask = 1; mask + 1 < (1u << count); ++mask) {
    Colour inked;
    unsigned n = 0;
    for (unsigned k = 0; k < count; ++k) {
      if ((mask >> k & 1) == 0) continue;
      inked.red += parts[k].red;
      inked.green += parts[k].green;
      inked.blue += parts[k].blue;
      ++n;
    }
    const Colour rest{total.red - inked.red, total.green - inked.green, total.blue - inked.blue};
    const double score = norm(inked) / n + norm(rest) / (count - n);
    // Only a real gain counts, so that an even cell stays one colour.
    if (score > bestScore + 1e-6 * (1 + bestScore)) {
      bestScore = score;
      best.mask = mask;
      best.foreground = {inked.red / n, inked.green / n, inked.blue / n};
      best.background = {rest.red / (count - n), rest.green / (count - n), rest.blue / (count - n)};
    }
  }
  return best;
}

// Where colour index 0 is the terminal's background: the sub-cells with ink (`inked` above 0)
// in their mean colour over the default background, unless every sub-cell has ink.
Choice SplitOverClear(std::span<const Colour> parts, std::span<const double> inked) {
  Choice choice;
  choice.defaultBackground = true;
  Colour total;
  unsigned n = 0;
  for (std::size_t k = 0; k < parts.size(); ++k) {
    if (inked[k] <= 0) continue;
    choice.mask |= 1u << k;
    total.red += parts[k].red;
    total.green += parts[k].green;
    total.blue += parts[k].blue;
    ++n;
  }
  if (n == parts.size()) return BestSplit(parts);
  if (n > 0) choice.foreground = {total.red / n, total.green / n, total.blue / n};
  return choice;
}

std::string AsciiPicture(const vga::Framebuffer& framebuffer, const vga::ScreenPalette& palette,
                         int columns, int rows) {
  AreaAverage average(framebuffer, palette, columns, rows);
  std::vector<Colour> cells(static_cast<std::size_t>(columns));
  std::string out;
  out.reserve(static_cast<std::size_t>(columns + 2) * rows);
  for (int y = 0; y < rows; ++y) {
    average.Row(y, cells);
    for (const Colour& cell : cells) out += AsciiShade(cell);
    out += "\r\n";
  }
  return out;
}

}  // namespace

namespace {

const SymbolShapes* ShapesOf(SymbolSet set) {
  switch (set) {
    case SymbolSet::Halves:
      return &HalfShapes();
    case SymbolSet::Blocks:
      return &BlockShapes();
    case SymbolSet::Sextants:
      return &SextantShapes();
    case SymbolSet::Ascii:
      break;
  }
  return nullptr;
}

}  // namespace

SubCells SubCellsOf(SymbolSet set) {
  const SymbolShapes* shapes = ShapesOf(set);
  return shapes ? SubCells{shapes->columns, shapes->rows} : SubCells{1, 1};
}

std::string SymbolPicture(const vga::Framebuffer& framebuffer, const vga::ScreenPalette& palette,
                          int columns, int rows, SymbolSet set, ColourDepth depth,
                          bool transparentBackground, bool defaultInk) {
  const SymbolShapes* chosen = ShapesOf(set);
  if (!chosen) return AsciiPicture(framebuffer, palette, columns, rows);
  const SymbolShapes& shapes = *chosen;
  const int across = columns * shapes.columns;
  AreaAverage average(framebuffer, palette, across, rows * shapes.rows);
  // One cell row's sub-cells, sub-row by sub-row: their colours, and how much of each has ink
  // (pixels of another index than 0) with that ink's own colour.
  std::vector<Colour> band(static_cast<std::size_t>(across) * shapes.rows);
  std::vector<Colour> bandInkColour(band.size());
  std::vector<double> bandInk(band.size());
  std::vector<Colour> parts(static_cast<std::size_t>(shapes.columns) * shapes.rows);
  std::vector<double> partInk(parts.size());
  const unsigned full = (1u << parts.size()) - 1;

  const vga::Rgb8 ink = palette[15];
  const TerminalColour inkShown =
      TerminalColourOf({double(ink.red), double(ink.green), double(ink.blue)}, depth);
  CellWriter writer(depth, /*trimBlanks=*/false);
  writer.bytes().reserve(static_cast<std::size_t>(columns) * rows * 12);
  for (int y = 0; y < rows; ++y) {
    for (int r = 0; r < shapes.rows; ++r) {
      const auto at = static_cast<std::size_t>(r) * across;
      const auto count = static_cast<std::size_t>(across);
      const int row = y * shapes.rows + r;
      average.Row(row, std::span(bandInkColour).subspan(at, count),
                  std::span(bandInk).subspan(at, count));
      if (!transparentBackground) average.Row(row, std::span(band).subspan(at, count));
    }
    const std::vector<Colour>& colours = transparentBackground ? bandInkColour : band;
    for (int x = 0; x < columns; ++x) {
      bool anyInk = false;
      for (int r = 0; r < shapes.rows; ++r) {
        for (int c = 0; c < shapes.columns; ++c) {
          const auto part = static_cast<std::size_t>(r * shapes.columns + c);
          const auto sub = static_cast<std::size_t>(r * across + x * shapes.columns + c);
          parts[part] = colours[sub];
          partInk[part] = bandInk[sub];
          anyInk = anyInk || bandInk[sub] > 0;
        }
      }
      const Choice choice =
          transparentBackground ? SplitOverClear(parts, partInk) : BestSplit(parts);
      unsigned mask = choice.mask;
      TerminalColour fg = TerminalColourOf(choice.foreground, depth);
      std::optional<TerminalColour> bg;
      if (!choice.defaultBackground) bg = TerminalColourOf(choice.background, depth);
      if (mask == 0 || fg == bg) {
        // One colour: a full block where there is ink, else a blank in the background, so that
        // copied text shows the ink and nothing else.
        mask = anyInk ? full : 0;
        fg = bg.value_or(fg);
      } else if (!choice.defaultBackground) {
        // The inked side in front, as text art has it.
        double front = 0;
        double back = 0;
        for (std::size_t k = 0; k < parts.size(); ++k) (mask >> k & 1 ? front : back) += partInk[k];
        if (back > front) {
          mask = ~mask & full;
          std::swap(fg, *bg);
        }
      }
      writer.Cell(shapes.symbol(mask),
                  defaultInk && fg == inkShown ? std::nullopt : std::optional(fg), bg);
    }
    writer.EndRow("\r\n");
  }
  return std::move(writer.bytes());
}

}  // namespace terminal
