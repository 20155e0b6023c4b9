// The picture for one terminal: in the mode the capabilities name, sized for the window.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "platform/devices/terminal/capabilities.h"
#include "platform/devices/terminal/session.h"
#include "platform/vga/vga.h"

namespace terminal {

struct TerminalPicture {
  std::string bytes;  // drawn from the cursor's cell
  int columns = 0;    // the cells it covers
  int rows = 0;
};

// The picture in the window's cells with its last row left free, so that nothing scrolls. A cell's
// size in pixels comes from the window where it tells it, else from the terminal's reply, else it
// is taken as 10x20. Pixel graphics: the largest whole factor that fits (1:1 at least, at most
// 4096 pixels a side), else scaled down to fit; a symbol takes no more than one pixel per sub-cell
// unless the picture would vanish, the shape kept as the cells show it. `imageId` names a kitty
// image (0: none). With `transparentBackground`, colour index 0 shows the terminal's own
// background in every mode. One line saying why when the picture cannot be encoded.
platform::Result<TerminalPicture> PictureFor(const Capabilities& capabilities,
                                             const WindowSize& window,
                                             const vga::Framebuffer& framebuffer,
                                             const vga::ScreenPalette& palette,
                                             std::uint32_t imageId, bool transparentBackground);

}  // namespace terminal
