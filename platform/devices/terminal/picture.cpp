#include "platform/devices/terminal/picture.h"

#include <algorithm>
#include <cmath>

#include "platform/devices/terminal/area_average.h"
#include "platform/devices/terminal/kitty.h"
#include "platform/devices/terminal/sixel.h"
#include "platform/devices/terminal/symbols.h"
#include "platform/png/palette_png.h"

namespace terminal {
namespace {

constexpr int SixelBandHeight = 6;
// The cell size in pixels where neither the window nor the terminal tells it.
constexpr int DefaultCellWidth = 10;
constexpr int DefaultCellHeight = 20;
// Whole-factor enlargements stop at this many pixels a side, whatever size the terminal claims.
constexpr int MaxEnlargedSide = 4096;

struct CellSize {
  double width = DefaultCellWidth;
  double height = DefaultCellHeight;
};

CellSize CellSizeFor(const WindowSize& window, const Capabilities& capabilities) {
  if (window.pixelWidth >= window.columns && window.pixelHeight >= window.rows &&
      window.pixelWidth > 0 && window.pixelHeight > 0) {
    // Cells are whole pixels; what is left over is the window's border (xterm counts it in).
    return {double(window.pixelWidth / window.columns), double(window.pixelHeight / window.rows)};
  }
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

// The whole factor that fits, else down to fit with the shape kept. A sixel image covers whole
// bands of 6 pixels, and the text cursor moves to the last of them afterwards.
PixelSize PixelPlacement(const WindowSize& window, const CellSize& cell, bool sixel, int width,
                         int height) {
  const double roomWidth = window.columns * cell.width;
  double roomHeight = FreeRows(window) * cell.height;
  if (sixel) roomHeight = std::floor(roomHeight / SixelBandHeight) * SixelBandHeight;
  const double scale = std::min(roomWidth / width, roomHeight / height);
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

int CellsFor(int pixels, double cellPixels) {
  return std::max(1, static_cast<int>(std::ceil(pixels / cellPixels - 1e-9)));
}

}  // namespace

platform::Result<TerminalPicture> PictureFor(const Capabilities& capabilities,
                                             const WindowSize& window,
                                             const vga::Framebuffer& framebuffer,
                                             const vga::ScreenPalette& palette,
                                             std::uint32_t imageId, bool transparentBackground) {
  const CellSize cell = CellSizeFor(window, capabilities);
  TerminalPicture picture;
  if (capabilities.graphics == Graphics::Symbols) {
    const CellCount cells = SymbolPlacement(window, cell, SubCellsOf(capabilities.symbols),
                                            framebuffer.width, framebuffer.height);
    picture.columns = cells.columns;
    picture.rows = cells.rows;
    picture.bytes = SymbolPicture(framebuffer, palette, cells.columns, cells.rows,
                                  capabilities.symbols, capabilities.depth, transparentBackground);
    return picture;
  }

  const bool sixel = capabilities.graphics == Graphics::Sixel;
  const PixelSize size = PixelPlacement(window, cell, sixel, framebuffer.width, framebuffer.height);
  const bool same = size.width == framebuffer.width && size.height == framebuffer.height;
  vga::Framebuffer resized;
  if (!same) resized = Resized(framebuffer, palette, size.width, size.height);
  const vga::Framebuffer& shown = same ? framebuffer : resized;
  picture.columns = CellsFor(size.width, cell.width);
  if (sixel) {
    const int bands = (size.height + SixelBandHeight - 1) / SixelBandHeight;
    picture.rows = CellsFor(bands * SixelBandHeight, cell.height);
    picture.bytes = SixelImage(shown, palette, transparentBackground);
    return picture;
  }
  picture.rows = CellsFor(size.height, cell.height);
  const auto png = png::EncodePalettePng(shown, palette, transparentBackground);
  if (!png) return platform::Error{png.error()};
  picture.bytes = KittyImage(*png, {.imageId = imageId});
  return picture;
}

}  // namespace terminal
