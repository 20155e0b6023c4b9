#include "platform/devices/terminal/picture.h"

#include <algorithm>
#include <cmath>

#include "platform/devices/terminal/area_average.h"
#include "platform/devices/terminal/modes.h"
#include "platform/devices/terminal/symbols.h"

namespace terminal {
namespace {

// The cell size in pixels where neither the window nor the terminal tells it.
constexpr int DefaultCellWidth = 10;
constexpr int DefaultCellHeight = 20;
// Whole-factor enlargements stop at this many pixels a side, whatever size the terminal claims.
constexpr int MaxEnlargedSide = 4096;

struct CellSize {
  double width = DefaultCellWidth;
  double height = DefaultCellHeight;
};

CellSize CellSizeOf(const Capabilities& capabilities) {
  if (capabilities.cellWidth > 0 && capabilities.cellHeight > 0) {
    return {double(capabilities.cellWidth), double(capabilities.cellHeight)};
  }
  return {};
}

// The rows the picture may take: all but the last, which stays free for the cursor.
int FreeRows(const WindowSize& window) {
  return std::max(1, window.rows - 1);
}

struct PixelSize {
  int width = 0;
  int height = 0;
};

// The whole factor that fits, else down to fit with the shape kept, in the free rows as the
// protocol covers them (a sixel image covers whole bands, and the text cursor moves to the last
// of them afterwards).
PixelSize PixelPlacement(const WindowSize& window, const CellSize& cell,
                         const PixelProtocol& protocol, int width, int height) {
  const double roomWidth = window.columns * cell.width;
  int roomHeight = static_cast<int>(FreeRows(window) * cell.height);
  while (roomHeight > 1 && protocol.rowsFor(roomHeight, cell.height) > FreeRows(window)) {
    --roomHeight;
  }
  const double scale = std::min(roomWidth / width, double(roomHeight) / height);
  if (scale >= 1) {
    const int factor =
        std::max(1, std::min(static_cast<int>(scale), MaxEnlargedSide / std::max(width, height)));
    return {width * factor, height * factor};
  }
  return {std::max(1, static_cast<int>(width * scale)),
          std::max(1, static_cast<int>(height * scale))};
}

struct CellCount {
  int columns = 0;
  int rows = 0;
};

// As many cells as fit with the shape kept, but never more than one pixel per sub-cell in
// either direction (except the one cell a picture needs to be seen).
CellCount SymbolPlacement(const WindowSize& window, const CellSize& cell, SubCells sub, int width,
                          int height) {
  const int freeRows = FreeRows(window);
  const int maxColumns = std::max(1, std::min(window.columns, width / sub.columns));
  const int maxRows = std::max(1, std::min(freeRows, height / sub.rows));
  // Terminal pixels per picture pixel.
  const double scale = std::min(maxColumns * cell.width / width, maxRows * cell.height / height);
  return {std::clamp(static_cast<int>(std::lround(width * scale / cell.width)), 1, maxColumns),
          std::clamp(static_cast<int>(std::lround(height * scale / cell.height)), 1, maxRows)};
}

// The pixel graphics' whole factor for a banner at `scale`: its pixel no wider than a column
// and no taller than half a row, times the scale.
int BannerFactor(const CellSize& cell, int scale) {
  return std::max(1, static_cast<int>(std::floor(scale * std::min(cell.width, cell.height / 2))));
}

// The banner's pixels each `scale` x `scale`, with a row of colour 0 below where the rows are
// odd, so that every cell covers exactly two of them.
vga::Framebuffer BannerPixels(const vga::Framebuffer& framebuffer, int scale) {
  const int width = framebuffer.width * scale;
  const int height = framebuffer.height * scale;
  vga::Framebuffer pixels;
  vga::ResetFramebuffer(pixels, width, height + height % 2);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      pixels.pixels[static_cast<std::size_t>(y) * width + x] =
          vga::PixelAt(framebuffer, x / scale, y / scale);
    }
  }
  return pixels;
}

}  // namespace

int BannerBandRows(const Capabilities& capabilities, const WindowSize& window,
                   const vga::Framebuffer& framebuffer, PictureSize size) {
  const ModeFacts& facts = FactsOf(capabilities.mode);
  const int banner = size.bannerScale;
  if (!facts.pixels || banner <= 0 || framebuffer.width * banner > window.columns) {
    return framebuffer.height;
  }
  const CellSize cell = CellSizeOf(capabilities);
  const int factor = BannerFactor(cell, banner);
  const auto fits = [&](int rows) {
    return facts.pixels->rowsFor(rows * factor, cell.height) <= FreeRows(window);
  };
  if (fits(framebuffer.height)) return framebuffer.height;
  // The tallest band that ends on a cell's edge (and a sixel band's), so that the next one goes
  // on seamlessly below it; else the tallest that fits.
  int tallest = 1;
  while (tallest < framebuffer.height && fits(tallest + 1)) ++tallest;
  for (int rows = tallest; rows > 0; --rows) {
    const int pixels = rows * factor;
    if (facts.pixels->rowsFor(pixels, cell.height) * cell.height == pixels) return rows;
  }
  return tallest;
}

vga::Framebuffer Band(const vga::Framebuffer& framebuffer, int top, int rows) {
  vga::Framebuffer band;
  const int height = std::clamp(rows, 0, framebuffer.height - std::min(top, framebuffer.height));
  vga::ResetFramebuffer(band, framebuffer.width, height);
  const auto start =
      framebuffer.pixels.begin() + static_cast<std::ptrdiff_t>(top) * framebuffer.width;
  std::copy(start, start + static_cast<std::ptrdiff_t>(height) * framebuffer.width,
            band.pixels.begin());
  return band;
}

platform::Result<TerminalPicture> PictureFor(const Capabilities& capabilities,
                                             const WindowSize& window,
                                             const vga::Framebuffer& framebuffer,
                                             const vga::ScreenPalette& palette,
                                             std::uint32_t imageId, bool transparentBackground,
                                             PictureSize size, bool terminalColours) {
  const CellSize cell = CellSizeOf(capabilities);
  const int banner = size.bannerScale;
  const bool bannerFitsAcross = banner > 0 && framebuffer.width * banner <= window.columns;
  TerminalPicture picture;
  const ModeFacts& facts = FactsOf(capabilities.mode);
  if (!facts.pixels) {
    SymbolSet set = capabilities.symbols;
    vga::Framebuffer pixels;
    const vga::Framebuffer* drawn = &framebuffer;
    CellCount cells;
    if (bannerFitsAcross) {
      pixels = BannerPixels(framebuffer, banner);
      drawn = &pixels;
      cells = {pixels.width, pixels.height / 2};
      // A pixel is half a cell: half blocks draw it exactly and sextants would add nothing.
      if (set == SymbolSet::Sextants) set = SymbolSet::Blocks;
    } else {
      cells = SymbolPlacement(window, cell, SubCellsOf(set), framebuffer.width, framebuffer.height);
    }
    const SubCells sub = SubCellsOf(set);
    picture.columns = cells.columns;
    picture.rows = cells.rows;
    picture.tooSmallToRead = 4.0 * cells.columns * sub.columns * cells.rows * sub.rows <
                             double(drawn->width) * drawn->height;
    picture.bytes =
        SymbolPicture(*drawn, palette, cells.columns, cells.rows, set, capabilities.depth,
                      transparentBackground || terminalColours, terminalColours);
    return picture;
  }

  // Pixels take the reported foreground over the terminal's own background; where the terminal
  // tells no foreground, the picture keeps its colours (white on black), legible on any theme.
  vga::ScreenPalette shown = palette;
  if (terminalColours && capabilities.foreground) {
    shown[15] = *capabilities.foreground;
    transparentBackground = true;
  }
  const PixelProtocol& protocol = *facts.pixels;
  PixelSize placed;
  if (bannerFitsAcross) {
    const int factor = BannerFactor(cell, banner);
    placed = {framebuffer.width * factor, framebuffer.height * factor};
  }
  if (!bannerFitsAcross || placed.width > window.columns * cell.width ||
      protocol.rowsFor(placed.height, cell.height) > FreeRows(window) ||
      std::max(placed.width, placed.height) > MaxEnlargedSide) {
    placed = PixelPlacement(window, cell, protocol, framebuffer.width, framebuffer.height);
  }
  const bool same = placed.width == framebuffer.width && placed.height == framebuffer.height;
  vga::Framebuffer resized;
  if (!same) resized = Resized(framebuffer, shown, placed.width, placed.height);
  picture.columns = CellsFor(placed.width, cell.width);
  picture.rows = protocol.rowsFor(placed.height, cell.height);
  platform::Result<std::string> bytes =
      protocol.encode({.pixels = same ? framebuffer : resized,
                       .palette = shown,
                       .transparentBackground = transparentBackground,
                       .imageId = imageId});
  if (!bytes) return platform::Error{bytes.error()};
  picture.bytes = capabilities.passthrough == Passthrough::On ? sequences::TmuxPassthrough(*bytes)
                                                              : std::move(*bytes);
  return picture;
}

}  // namespace terminal
