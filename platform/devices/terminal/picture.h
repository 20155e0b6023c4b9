// The picture for one terminal: in the mode the capabilities name, sized for the window.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "platform/devices/terminal/capabilities.h"
#include "platform/devices/terminal/session.h"
#include "platform/result.h"
#include "platform/vga/vga.h"

namespace terminal {

struct TerminalPicture {
  std::string bytes;  // drawn from the cursor's cell
  int columns = 0;    // the cells it covers
  int rows = 0;
  // Symbols with fewer sub-cells than a quarter of the picture's pixels (half of them across
  // and down): text in it is unreadable.
  bool tooSmallToRead = false;
};

// How large a picture is shown.
struct PictureSize {
  // 0: the whole window (the demo's screen). Else a banner whose pixel is `bannerScale` columns
  // wide and half as many rows tall, as its text art is: symbols draw exactly that, pixel
  // graphics the same cells at the largest whole factor whose pixel is no wider than a column
  // and no taller than half a row.
  int bannerScale = 0;
};

// The picture in the window's cells with its last row left free, so that nothing scrolls. A cell's
// size in pixels is the capabilities', else taken as 10x20. The whole window: pixel graphics at
// the largest whole factor that fits (1:1 at least, at most 4096 pixels a side), else scaled down
// to fit; symbols no more than one pixel per sub-cell unless the picture would vanish, the shape
// kept as the cells show it. A banner is drawn at its size where it fits the window's width (and,
// in pixel graphics, its free rows: see BannerBandRows), else as large as fits by that same rule.
// `imageId` names a kitty image (0: none). With `transparentBackground`, colour index 0 shows the
// terminal's own background in every mode. With `terminalColours` (a picture that asked for no
// colours), colour 15 is the terminal's own foreground over its own background: symbols in SGR 39
// on 49, pixels in the foreground the terminal reports (keeping the palette where it tells none).
// One line saying why when the picture cannot be encoded.
platform::Result<TerminalPicture> PictureFor(const Capabilities& capabilities,
                                             const WindowSize& window,
                                             const vga::Framebuffer& framebuffer,
                                             const vga::ScreenPalette& palette,
                                             std::uint32_t imageId, bool transparentBackground,
                                             PictureSize size = {}, bool terminalColours = false);

// The framebuffer rows each picture of a banner shows, so that a banner taller than the window
// scrolls at its size as text does, one picture after another: all of them where they fit the
// free rows (and always in symbols, which scroll by themselves), else as many as fit ending on a
// cell's edge, so that the pictures join without a seam.
int BannerBandRows(const Capabilities& capabilities, const WindowSize& window,
                   const vga::Framebuffer& framebuffer, PictureSize size);

// Rows `top` to `top + rows` of the framebuffer (as many of them as it has).
vga::Framebuffer Band(const vga::Framebuffer& framebuffer, int top, int rows);

}  // namespace terminal
