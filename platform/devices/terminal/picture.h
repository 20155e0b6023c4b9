// The picture for one terminal: in the mode the capabilities name, sized for the window.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "platform/devices/terminal/capabilities.h"
#include "platform/devices/terminal/session.h"
#include "platform/vga/vga.h"

namespace terminal {

// The cell size in pixels where neither the window nor the terminal tells it.
inline constexpr int DefaultCellWidth = 10;
inline constexpr int DefaultCellHeight = 20;
// Whole-factor enlargements stop at this many pixels a side, whatever size the terminal claims.
inline constexpr int MaxEnlargedSide = 4096;

struct TerminalPicture {
  std::string bytes;  // drawn from the cursor's cell
  int columns = 0;    // the cells it covers
  int rows = 0;
};

// One cell in pixels: from the window size where it gives pixels, else from the terminal's
// reply, else the defaults above.
struct CellSize {
  double width = DefaultCellWidth;
  double height = DefaultCellHeight;
};
CellSize CellSizeFor(const WindowSize& window, const Capabilities& capabilities);

// The picture in the window's cells with its last row left free, so that nothing scrolls. Pixel
// graphics: the largest whole factor that fits (1:1 at least), else scaled down to fit; a
// symbol takes no more than one pixel per sub-cell unless the picture would vanish, the shape
// kept as the cells show it. `imageId` names a kitty image (0: none). Null with `error` set when
// the picture cannot be encoded.
std::optional<TerminalPicture> PictureFor(const Capabilities& capabilities,
                                          const WindowSize& window,
                                          const vga::Framebuffer& framebuffer,
                                          const vga::ScreenPalette& palette, std::uint32_t imageId,
                                          std::string& error);

}  // namespace terminal
