/*
 * Draws test pictures for many terminal sizes and modes, decodes the bytes again with the support
 * decoders and compares the result with the source pixels. One test sends each opaque picture
 * either to the pixel check or to the symbol check, both of which work out the expected size on
 * their own and then compare colours. The second draws each picture opaque and transparent and
 * compares the two, and the third draws a small banner in the terminal's own colours. Inside the
 * loops, mismatches are mostly counted and checked once at the end, so a broken picture gives one
 * failure and not thousands.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <tuple>
#include <vector>

#include "platform/devices/terminal/modes.h"
#include "platform/devices/terminal/picture.h"
#include "tests/support/terminal_decoders.h"

namespace {

using namespace test;

// pixelsReported decides both what the picture code is told and which cell size the checks reckon
// with, so the two must stay in step.
struct TerminalCase {
  int columns, rows;
  bool pixelsReported;
};

// Xterm's default cell where the window tells its pixels; the stated default (10 x 20) where not.
constexpr double ReportedCellWidth = 6, ReportedCellHeight = 13;

// The pixels a pixel-graphics picture carries.
DecodedImage DecodePixels(terminal::TerminalMode mode, const terminal::TerminalPicture& shown) {
  // Callers pass the three pixel modes only; kitty is the default branch, so a symbol mode given
  // by mistake would be decoded as kitty.
  switch (mode) {
    case terminal::TerminalMode::Sixel:
      return DecodeSixelImage(shown.bytes);
    case terminal::TerminalMode::Iterm2:
      return DecodeInlineImage(shown.bytes);
    default:
      return DecodeKittyImage(shown.bytes);
  }
}

// Checks the size limits first, then follows one of two paths: a picture at least as large as its
// source must be an exact whole-number enlargement, and a smaller one must hold the nearest
// palette colour for each area. A failed ASSERT leaves this helper but not the test that called
// it.
void CheckPixelPicture(const Screen& picture, const TerminalCase& window,
                       terminal::TerminalMode mode, const terminal::TerminalPicture& shown) {
  const int w = picture.framebuffer.width, h = picture.framebuffer.height;
  const double cellWidth = window.pixelsReported ? ReportedCellWidth : 10;
  const double cellHeight = window.pixelsReported ? ReportedCellHeight : 20;
  const bool sixel = mode == terminal::TerminalMode::Sixel;
  const DecodedImage image = DecodePixels(mode, shown);
  ASSERT_GT(image.width, 0);
  // The loops below index pixels by y * width + x, so the count must be right before they run.
  ASSERT_EQ(image.pixels.size(), static_cast<std::size_t>(image.width) * image.height);
  EXPECT_EQ(std::count(image.alpha.begin(), image.alpha.end(), 255), std::ssize(image.alpha))
      << "pixels left to the terminal's background";
  // Nothing scrolls: the image's extent (whole sixel bands) ends above the last row.
  const int extent = sixel ? (image.height + 5) / 6 * 6 : image.height;
  // The tiny subtraction keeps rounding error from adding a row to an exact fit. For cells 20
  // pixels tall, a sixel image 100 high extends to 102 and covers 6 rows, while a PNG of 100
  // covers exactly 5.
  const int rowsCovered = static_cast<int>(std::ceil(extent / cellHeight - 1e-9));
  // The bottom row has to stay free.
  EXPECT_LE(rowsCovered, window.rows - 1);
  EXPECT_EQ(shown.rows, rowsCovered);
  EXPECT_LE(image.width, window.columns * cellWidth);
  const double roomWidth = window.columns * cellWidth;
  // Sixel can use whole bands only: 23 rows of 13 pixels are 299, of which 49 bands, or 294
  // pixels, are usable.
  const double roomHeight =
      sixel ? std::floor((window.rows - 1) * cellHeight / 6) * 6 : (window.rows - 1) * cellHeight;
  // A factor of 1, the picture at its own size, belongs to this branch too.
  if (image.width >= w && image.height >= h) {
    // A whole factor, the largest that fits (or the largest within 4096 pixels a side).
    const int factor = image.width / w;
    ASSERT_EQ(image.width, factor * w);
    ASSERT_EQ(image.height, factor * h);
    // The next factor must break one of the limits. A 111 x 15 picture in 80 x 24 cells of 10 x 20
    // has 800 x 460 to fill: factor 7 gives a width of 777, and 8 would need 888.
    EXPECT_TRUE((factor + 1) * w > roomWidth || (factor + 1) * h > roomHeight ||
                (factor + 1) * std::max(w, h) > 4096)
        << "factor " << factor;
    int wrong = 0;
    for (int y = 0; y < image.height; ++y) {
      for (int x = 0; x < image.width; ++x) {
        // Whole division maps each factor x factor square back to the one source pixel it was made
        // from.
        const Rgb expected =
            ToRgb(picture.palette[vga::PixelAt(picture.framebuffer, x / factor, y / factor)]);
        // A register counts in percent, 2.55 levels a step, so rounding moves a channel by up to
        // 1.275; hence the 1.3 below. The PNG modes have no such rounding and must match exactly.
        const Rgb got = image.pixels[static_cast<std::size_t>(y) * image.width + x];
        // Sixel registers hold percentages: within half a step.
        wrong += MaxChannelDifference(expected, got) > (sixel ? 1.3 : 0);
      }
    }
    EXPECT_EQ(wrong, 0);
    return;
  }
  // Scaled down: the shape kept, as large as fits, each pixel the palette colour nearest to the
  // area it covers.
  const double across = double(image.width) / w, down = double(image.height) / h;
  // Both sides are whole pixels, so each scale may be off by the share of about one pixel, 1/w or
  // 1/h; the sum of the two is the tolerance.
  EXPECT_LE(std::abs(across - down), 1.0 / w + 1.0 / h);
  // The scale the room would allow may exceed the one used by no more than that same rounding. For
  // 640 x 480 in a room of 200 x 180 the limit is 200 / 640 = 0.3125, which gives 200 x 150.
  EXPECT_LE(std::min(roomWidth / w, roomHeight / h) - std::max(across, down), 1.0 / w + 1.0 / h);
  int wrong = 0;
  for (int y = 0; y < image.height; ++y) {
    for (int x = 0; x < image.width; ++x) {
      // The area in the source that this pixel stands for, with fractional edges: at a scale of
      // 0.3125, pixel 1 covers source columns 3.2 to 6.4.
      const BoxColours box = Box(picture, x / across, (x + 1) / across, y / down, (y + 1) / down);
      // Starts above any possible squared distance, which is at most 3 * 255 * 255.
      double nearest = 1e18;
      for (const vga::Rgb8& c : picture.palette)
        nearest = std::min(nearest, Distance2(ToRgb(c), box.average));
      const Rgb got = image.pixels[static_cast<std::size_t>(y) * image.width + x];
      // The percent steps of sixel registers move a colour by up to 1.3 levels a channel.
      const double slack = sixel ? 2 * 1.3 * std::sqrt(3 * nearest) + 3 * 1.3 * 1.3 : 1e-6;
      // The slack is (d + e) squared less d squared, where d is the distance to the nearest colour
      // and e = 1.3 * sqrt(3) the furthest that percent rounding can move a colour. Comparing
      // distances and not colours lets either of two equally near palette entries pass.
      wrong += Distance2(got, box.average) > nearest + slack;
    }
  }
  EXPECT_EQ(wrong, 0);
}

// Checks the grid's size and shape first and then, cell by cell, that the colours shown average to
// the source pixels beneath. Ascii cells carry no colour and are compared by brightness instead.
void CheckSymbolPicture(const Screen& picture, const TerminalCase& window, terminal::SymbolSet set,
                        const terminal::TerminalPicture& shown) {
  const int w = picture.framebuffer.width, h = picture.framebuffer.height;
  const bool ascii = set == terminal::SymbolSet::Ascii;
  const auto cells = DecodeSymbols(shown.bytes, ascii);
  // cells[0] is read below for the column count, so an empty picture has to stop here.
  ASSERT_FALSE(cells.empty());
  const int rows = static_cast<int>(cells.size());
  const int columns = static_cast<int>(cells[0].size());
  // Later loops index every row up to this one column count.
  for (const auto& row : cells) ASSERT_EQ(static_cast<int>(row.size()), columns);
  EXPECT_EQ(shown.rows, rows);
  EXPECT_EQ(shown.columns, columns);
  // Nothing scrolls, and no more cells than one pixel per sub-cell needs.
  // Half blocks split a cell in two rows, quadrants in 2 x 2, sextants in 2 x 3.
  const int subColumns = ascii || set == terminal::SymbolSet::Halves ? 1 : 2;
  const int subRows = ascii ? 1 : set == terminal::SymbolSet::Sextants ? 3 : 2;
  // One sub-cell needs at least one source pixel, so a picture 5 wide fills at most 2 columns of
  // quadrants. A width of 1 would give 0 columns, which the outer max raises to 1.
  const int maxColumns = std::max(1, std::min(window.columns, w / subColumns));
  const int maxRows = std::max(1, std::min(window.rows - 1, h / subRows));
  EXPECT_LE(rows, maxRows);
  EXPECT_LE(columns, maxColumns);
  // The shape as the cells show it, and as large as that allows.
  const double cellShape = window.pixelsReported ? ReportedCellHeight / ReportedCellWidth : 2.0;
  // The rows that keep the picture's proportions at this many columns: 640 x 480 over 20 columns
  // of cells twice as tall as wide gives 20 * 480 / (640 * 2) = 7.5, so 7 and 8 both pass below.
  const double idealRows = columns * h / (w * cellShape);
  // (A picture narrower than one cell's sub-cells takes one cell, wider than its shape.)
  if (rows < maxRows && w >= subColumns) {
    EXPECT_LE(std::abs(rows - idealRows), 1.0) << columns << "x" << rows;
  }
  // At least one direction must come within one cell of its limit; otherwise a needlessly small
  // picture would pass the checks above.
  EXPECT_TRUE(columns >= maxColumns - 1 || rows >= maxRows - 1) << columns << "x" << rows;

  int wrongAverage = 0, foreign = 0;
  for (int y = 0; y < rows; ++y) {
    for (int x = 0; x < columns; ++x) {
      const SymbolCell& cell = cells[static_cast<std::size_t>(y)][static_cast<std::size_t>(x)];
      // Cell edges need not fall on whole source pixels, so Box weighs the pixels at the edge by
      // the part inside.
      const BoxColours box = Box(picture, double(x) * w / columns, double(x + 1) * w / columns,
                                 double(y) * h / rows, double(y + 1) * h / rows);
      if (ascii) {
        const std::string ramp = " .:-=+*#%@";
        // The position in the ramp is the brightness step, 0 to 9. A character outside the ramp
        // stops the check, as npos would make no sense as a step.
        const std::size_t step = ramp.find(cell.ascii);
        ASSERT_NE(step, std::string::npos) << cell.ascii;
        // The weights add up to 1, so the result stays within 0 to 255. Steps lie 255 / 9 apart
        // and the right one is at most half of that, about 14.2, away: a luminance of 100 needs
        // step 4, which stands for 113.3, since step 3 stands for 85 and is 15 off.
        const double luminance =
            0.2126 * box.average.red + 0.7152 * box.average.green + 0.0722 * box.average.blue;
        wrongAverage += std::abs(double(step) / 9 * 255 - luminance) > 255.0 / 18 + 1e-6;
        continue;
      }
      Rgb mean;
      bool coloured = true;
      for (const bool inked : cell.inked) {
        const std::optional<Rgb>& colour = inked ? cell.foreground : cell.background;
        // No colour means the terminal's default, which cannot be averaged; the assertion after
        // the loop reports the cell.
        if (!colour) {
          coloured = false;
          break;
        }
        // Each of the 2 x 6 samples counts for a twelfth, so the mean weighs foreground and
        // background by the area they fill.
        mean = {mean.red + colour->red / 12, mean.green + colour->green / 12,
                mean.blue + colour->blue / 12};
        // The average alone could be met by two colours that are not in the picture, so each
        // sample's colour must also lie within the range of the pixels under the cell.
        foreign += !Within(*colour, box);
      }
      ASSERT_TRUE(coloured) << "a cell in the terminal's default colour at " << x << "," << y;
      wrongAverage += MaxChannelDifference(mean, box.average) > 1.0;
    }
  }
  EXPECT_EQ(wrongAverage, 0) << "cells whose colour is not the average of the pixels under them";
  EXPECT_EQ(foreign, 0) << "colours from outside the cell";
}

// Nine widths, two heights, ten windows and seven ways of drawing make 1260 pictures, each checked
// in full.
TEST(TerminalPictureTest, EveryPictureSizeFitsEveryTerminalAndShowsThePicture) {
  // The smallest widths are at or near one cell's sub-cells, where the column count would round
  // down to 0 or 1.
  const int widths[] = {1, 2, 3, 5, 111, 114, 343, 640, 641};
  const int heights[] = {15, 480};
  const TerminalCase terminals[] = {
      {20, 10, false}, {80, 24, false}, {100, 40, false}, {132, 43, false}, {200, 60, false},
      {20, 10, true},  {80, 24, true},  {100, 40, true},  {132, 43, true},  {200, 60, true}};
  struct Mode {
    const char* name;
    terminal::TerminalMode mode;
    terminal::SymbolSet symbols;
  };
  // "halves" runs under the Blocks mode with a smaller symbol set, which is why mode and symbols
  // are separate here.
  const Mode modes[] = {
      {"kitty", terminal::TerminalMode::Kitty, terminal::SymbolSet::Blocks},
      {"iterm2", terminal::TerminalMode::Iterm2, terminal::SymbolSet::Blocks},
      {"sixel", terminal::TerminalMode::Sixel, terminal::SymbolSet::Blocks},
      {"sextants", terminal::TerminalMode::Sextants, terminal::SymbolSet::Sextants},
      {"blocks", terminal::TerminalMode::Blocks, terminal::SymbolSet::Blocks},
      {"halves", terminal::TerminalMode::Blocks, terminal::SymbolSet::Halves},
      {"ascii", terminal::TerminalMode::Ascii, terminal::SymbolSet::Ascii},
  };
  for (const int width : widths) {
    for (const int height : heights) {
      const Screen picture = TestPicture(width, height);
      for (const TerminalCase& window : terminals) {
        for (const Mode& mode : modes) {
          SCOPED_TRACE(std::string(mode.name) + " " + std::to_string(width) + "x" +
                       std::to_string(height) + " in " + std::to_string(window.columns) + "x" +
                       std::to_string(window.rows) + (window.pixelsReported ? " with pixels" : ""));
          // Filled in by hand, without the resolver. Where the window tells no pixels the cell
          // size stays unset, and the checks then expect the 10 x 20 default to be used.
          terminal::Capabilities capabilities;
          capabilities.mode = mode.mode;
          capabilities.symbols = mode.symbols;
          // The symbol decoder reads 24-bit colours, and a smaller palette would not give the
          // exact averages asked for.
          capabilities.depth = terminal::ColourDepth::Direct;
          if (window.pixelsReported) {
            capabilities.cellWidth = static_cast<int>(ReportedCellWidth);
            capabilities.cellHeight = static_cast<int>(ReportedCellHeight);
          }
          const terminal::WindowSize size{
              window.columns, window.rows,
              window.pixelsReported ? static_cast<int>(window.columns * ReportedCellWidth) : 0,
              window.pixelsReported ? static_cast<int>(window.rows * ReportedCellHeight) : 0};
          // The final false asks for an opaque picture; the alpha check in CheckPixelPicture
          // depends on it.
          const auto shown = terminal::PictureFor(capabilities, size, picture.framebuffer,
                                                  picture.palette, 0, false);
          ASSERT_TRUE(shown) << shown.error();
          EXPECT_LE(shown->rows + 1, window.rows);
          EXPECT_LE(shown->columns, window.columns);
          // The mode table itself says whether the bytes are pixel graphics, so the choice of
          // check follows it.
          if (!terminal::FactsOf(mode.mode).pixels) {
            CheckSymbolPicture(picture, window, mode.symbols, *shown);
          } else {
            CheckPixelPicture(picture, window, mode.mode, *shown);
          }
        }
      }
    }
  }
}
// A transparent background: colour index 0 shows no colour of the picture's in any mode, the
// ink as it was. Symbols: a sub-cell with no ink is the terminal's background, one with ink a
// colour among its cell's inked pixels, and a cell with no colour 0 under it as without
// transparency. Pixel graphics: the pixels the opaque picture shows in colour 0 are left clear
// (sixel: never painted; kitty: alpha 0 in the PNG), every other pixel the same.
TEST(TerminalPictureTest, TransparentBackgroundLeavesColourZeroToTheTerminal) {
  const TerminalCase terminals[] = {{20, 10, false}, {80, 24, true}, {200, 60, false}};
  const terminal::SymbolSet sets[] = {terminal::SymbolSet::Sextants, terminal::SymbolSet::Blocks,
                                      terminal::SymbolSet::Halves, terminal::SymbolSet::Ascii};
  for (const auto& [width, height] : {std::pair{5, 15}, {111, 15}, {343, 480}}) {
    const Screen picture = TestPicture(width, height);
    const vga::Rgb8 zero = picture.palette[0];
    // Pixels of colour 0 are recognised in the decoded picture by their colour, so a second
    // palette entry with the same value would be mistaken for background.
    ASSERT_EQ(std::count(picture.palette.begin(), picture.palette.end(), zero), 1)
        << "colour 0 told apart by its colour";
    for (const TerminalCase& window : terminals) {
      const terminal::WindowSize size{
          window.columns, window.rows,
          window.pixelsReported ? static_cast<int>(window.columns * ReportedCellWidth) : 0,
          window.pixelsReported ? static_cast<int>(window.rows * ReportedCellHeight) : 0};
      // Takes the capabilities by value and completes its own copy, so the opaque and the
      // transparent call start from the same settings. A failure is recorded and an empty picture
      // returned.
      const auto show = [&](terminal::Capabilities capabilities, bool transparent) {
        capabilities.depth = terminal::ColourDepth::Direct;
        if (window.pixelsReported) {
          capabilities.cellWidth = static_cast<int>(ReportedCellWidth);
          capabilities.cellHeight = static_cast<int>(ReportedCellHeight);
        }
        auto shown = terminal::PictureFor(capabilities, size, picture.framebuffer, picture.palette,
                                          0, transparent);
        EXPECT_TRUE(shown) << shown.error();
        return shown ? *shown : terminal::TerminalPicture{};
      };
      const std::string where = std::to_string(width) + "x" + std::to_string(height) + " in " +
                                std::to_string(window.columns) + "x" + std::to_string(window.rows);
      for (const terminal::TerminalMode mode :
           {terminal::TerminalMode::Kitty, terminal::TerminalMode::Iterm2,
            terminal::TerminalMode::Sixel}) {
        SCOPED_TRACE(std::string(terminal::FactsOf(mode).name) + " " + where);
        terminal::Capabilities capabilities;
        capabilities.mode = mode;
        const terminal::TerminalPicture opaque = show(capabilities, false);
        const terminal::TerminalPicture clear = show(capabilities, true);
        // The second parameter of a sixel sequence set to 1 tells the terminal to leave unpainted
        // pixels as they are; without it they would be filled with a background colour.
        if (mode == terminal::TerminalMode::Sixel) {
          EXPECT_EQ(clear.bytes.compare(0, 8, "\x1bP0;1;0q"), 0) << "P2=1";
        }
        const DecodedImage before = DecodePixels(mode, opaque);
        const DecodedImage after = DecodePixels(mode, clear);
        // The pictures are compared index by index, which needs equal dimensions.
        ASSERT_EQ(after.width, before.width);
        ASSERT_EQ(after.height, before.height);
        EXPECT_EQ(std::tie(clear.columns, clear.rows), std::tie(opaque.columns, opaque.rows));
        int wrong = 0, cleared = 0;
        for (std::size_t i = 0; i < before.pixels.size(); ++i) {
          // The 1.3 covers the percent rounding of sixel registers. It serves only to recognise
          // colour 0; the other pixels went through the same rounding twice and must agree
          // exactly.
          const bool isZero = MaxChannelDifference(before.pixels[i], ToRgb(zero)) <= 1.3;
          cleared += isZero;
          wrong += isZero ? after.alpha[i] != 0
                          : after.alpha[i] != 255 ||
                                MaxChannelDifference(after.pixels[i], before.pixels[i]) > 0;
        }
        // Guards against a check that passes because the picture had no background in it.
        EXPECT_GT(cleared, 0);
        EXPECT_EQ(wrong, 0);
      }
      for (const terminal::SymbolSet set : sets) {
        SCOPED_TRACE("symbol set " + std::to_string(static_cast<int>(set)) + " " + where);
        terminal::Capabilities capabilities;
        capabilities.mode = set == terminal::SymbolSet::Ascii ? terminal::TerminalMode::Ascii
                            : set == terminal::SymbolSet::Sextants
                                ? terminal::TerminalMode::Sextants
                                : terminal::TerminalMode::Blocks;
        capabilities.symbols = set;
        const terminal::TerminalPicture opaque = show(capabilities, false);
        const terminal::TerminalPicture clear = show(capabilities, true);
        if (set == terminal::SymbolSet::Ascii) {
          EXPECT_EQ(clear.bytes, opaque.bytes) << "colour 0 is a space already";
          continue;
        }
        const auto before = DecodeSymbols(opaque.bytes, false);
        const auto after = DecodeSymbols(clear.bytes, false);
        ASSERT_EQ(after.size(), before.size());
        const int columns = clear.columns, rows = clear.rows;
        const int subColumns = set == terminal::SymbolSet::Halves ? 1 : 2;
        const int subRows = set == terminal::SymbolSet::Sextants ? 3 : 2;
        // Measured in source pixels per cell, not screen pixels, and often a fraction: 111 pixels
        // over 55 columns are about 2.02 each.
        const double cellWidth = double(width) / columns, cellHeight = double(height) / rows;
        int empty = 0, wrong = 0, changed = 0;
        for (int y = 0; y < rows; ++y) {
          for (int x = 0; x < columns; ++x) {
            const SymbolCell& cell = after[y][x];
            const SymbolCell& was = before[y][x];
            const double left = x * cellWidth, top = y * cellHeight;
            const BoxColours ink =
                Box(picture, left, left + cellWidth, top, top + cellHeight, /*inkOnly=*/true);
            // Equal areas mean that no pixel of colour 0 was left out, so transparency has nothing
            // to change in this cell.
            const bool allInk =
                Box(picture, left, left + cellWidth, top, top + cellHeight).area == ink.area;
            for (int sample = 0; sample < SampleColumns * SampleRows; ++sample) {
              // Maps one of the 2 x 6 samples to its sub-cell. Sample 7 is column 1, row 3: with
              // sextants that is the right sub-cell of the middle row (3 * 3 / 6 = 1), with halves
              // the single column's lower half (3 * 2 / 6 = 1).
              const int column = sample % SampleColumns * subColumns / SampleColumns;
              const int row = sample / SampleColumns * subRows / SampleRows;
              const double subLeft = left + column * cellWidth / subColumns;
              const double subTop = top + row * cellHeight / subRows;
              // Any ink at all counts, however small the part of a pixel that reaches into the
              // sub-cell.
              const bool hasInk = Box(picture, subLeft, subLeft + cellWidth / subColumns, subTop,
                                      subTop + cellHeight / subRows, true)
                                      .area > 0;
              const bool inked = cell.inked[static_cast<std::size_t>(sample)];
              const std::optional<Rgb>& shown = inked ? cell.foreground : cell.background;
              empty += !hasInk;
              // An inked sample always has a colour of its own: the default foreground would
              // show.
              wrong += inked && !cell.foreground;
              // A colour must be present exactly where there is ink, and must come from the range
              // of the cell's inked pixels; one mixed with colour 0 can fall outside that range.
              wrong += hasInk != shown.has_value() || (shown && !Within(*shown, ink));
              const bool wasInked = was.inked[static_cast<std::size_t>(sample)];
              const std::optional<Rgb>& wasShown = wasInked ? was.foreground : was.background;
              // Compares the colour seen at the sample, not the character, so a cell may swap
              // foreground and background and still count as unchanged.
              changed +=
                  allInk && (!shown || !wasShown || MaxChannelDifference(*shown, *wasShown) > 0);
            }
          }
        }
        EXPECT_GT(empty, 0);
        EXPECT_EQ(wrong, 0) << "samples whose colour is not that of the ink under them";
        EXPECT_EQ(changed, 0) << "cells without colour 0 that changed";
      }
    }
  }
}

// A banner that asked for no colours: colour 15 in the terminal's own foreground over its own
// background. Symbols name no colour at all (SGR 39 on 49, in every depth); pixels take the
// foreground the terminal reported over a clear background, or stay as drawn where it told none.
TEST(TerminalPictureTest, TerminalColoursLeaveInkAndBackgroundToTheTerminal) {
  constexpr int Width = 9, Height = 7;  // an odd height: the last cell's lower half is empty
  vga::Framebuffer banner;
  vga::ResetFramebuffer(banner, Width, Height);
  for (int y = 0; y < Height; ++y) {
    for (int x = 0; x < Width; ++x) {
      // A scattered pattern, so that a shifted or mirrored banner does not match: in row 0 the
      // remainders for x = 0 to 3 are 0, 3, 6 and 2, which inks pixels 0 and 3.
      if ((x * 3 + y * 5) % 7 < 3) vga::FillSpan(banner, x, x, y, 15);
    }
  }
  // The bound is tested first because the last cell row asks for pixel row 7, which is past the
  // buffer.
  const auto inked = [&](int x, int y) { return y < Height && vga::PixelAt(banner, x, y) == 15; };
  const vga::ScreenPalette palette = vga::StandardScreenPalette();
  const terminal::WindowSize size{80, 24, 0, 0};
  const auto show = [&](const terminal::Capabilities& capabilities, bool terminalColours) {
    auto shown = terminal::PictureFor(capabilities, size, banner, palette, 0, false,
                                      {.bannerScale = 1}, terminalColours);
    EXPECT_TRUE(shown) << shown.error();
    return shown ? *shown : terminal::TerminalPicture{};
  };

  for (const terminal::TerminalMode mode :
       {terminal::TerminalMode::Sextants, terminal::TerminalMode::Blocks}) {
    for (const terminal::ColourDepth depth :
         {terminal::ColourDepth::Direct, terminal::ColourDepth::Indexed256,
          terminal::ColourDepth::Indexed16}) {
      SCOPED_TRACE(std::string(terminal::FactsOf(mode).name) + " depth " +
                   std::to_string(static_cast<int>(depth)));
      terminal::Capabilities capabilities;
      capabilities.mode = mode;
      capabilities.symbols = terminal::FactsOf(mode).symbols;
      capabilities.depth = depth;
      const std::string named = show(capabilities, false).bytes;
      // Both searches give the same position when the first sequence is a plain reset, or when
      // there is none at all. A different position means that something else, a colour, was set
      // first.
      EXPECT_NE(named.find("\x1b["), named.find("\x1b[0m")) << "colours asked for are named";
      const terminal::TerminalPicture shown = show(capabilities, true);
      const auto cells = DecodeSymbols(shown.bytes, false);  // fails on any colour but 39, 49
      // Even in sextants mode the banner is drawn with one pixel per half cell: 7 pixel rows need
      // 4 cell rows, and the 9 columns stay 9.
      ASSERT_EQ(static_cast<int>(cells.size()), (Height + 1) / 2);
      int wrong = 0;
      for (int y = 0; y < static_cast<int>(cells.size()); ++y) {
        ASSERT_EQ(static_cast<int>(cells[y].size()), Width);
        for (int x = 0; x < Width; ++x) {
          const SymbolCell& cell = cells[y][x];
          wrong += cell.foreground.has_value() || cell.background.has_value();
          for (int sample = 0; sample < SampleColumns * SampleRows; ++sample) {
            // Samples 0 to 5 are the cell's upper half and 6 to 11 its lower half, so cell row 3
            // stands for pixel rows 6 and 7.
            const int row = 2 * y + (sample / SampleColumns >= SampleRows / 2 ? 1 : 0);
            wrong += cell.inked[static_cast<std::size_t>(sample)] != inked(x, row);
          }
        }
      }
      EXPECT_EQ(wrong, 0) << "cells with a colour of their own, or not the banner's ink";
    }
  }

  // These are 20, 40 and 60 percent, so even the sixel picture can be compared without a
  // tolerance.
  const vga::Rgb8 reported{51, 102, 153};  // whole percent steps, as sixel registers hold them
  for (const terminal::TerminalMode mode :
       {terminal::TerminalMode::Kitty, terminal::TerminalMode::Iterm2,
        terminal::TerminalMode::Sixel}) {
    SCOPED_TRACE(terminal::FactsOf(mode).name);
    terminal::Capabilities capabilities;
    capabilities.mode = mode;
    // Must run before the foreground is set below, since it tests the case where the terminal
    // reported none.
    EXPECT_EQ(show(capabilities, true).bytes, show(capabilities, false).bytes)
        << "no foreground reported: the picture as drawn";
    capabilities.foreground = reported;
    const DecodedImage image = DecodePixels(mode, show(capabilities, true));
    ASSERT_GT(image.width, 0);
    // The enlargement is read off the image, not assumed, and the height must then agree with it.
    const int factor = image.width / Width;
    ASSERT_EQ(image.height, Height * factor);
    int wrong = 0;
    for (int y = 0; y < image.height; ++y) {
      for (int x = 0; x < image.width; ++x) {
        const auto at = static_cast<std::size_t>(y) * image.width + x;
        // Ink must be fully opaque and exactly the reported colour; elsewhere only the alpha
        // counts, since the colour of a clear pixel is not seen.
        wrong += inked(x / factor, y / factor)
                     ? image.alpha[at] != 255 ||
                           MaxChannelDifference(image.pixels[at], ToRgb(reported)) > 0
                     : image.alpha[at] != 0;
      }
    }
    EXPECT_EQ(wrong, 0) << "pixels not the reported foreground over a clear background";
  }
}

}  // namespace
