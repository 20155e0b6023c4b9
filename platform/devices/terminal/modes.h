// The ways a terminal shows a picture, each a row that names it and carries what it does, and
// the one place where the environment and the terminal's replies choose among them.
#pragma once

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/devices/terminal/capabilities.h"
#include "platform/devices/terminal/iterm2.h"
#include "platform/devices/terminal/kitty.h"
#include "platform/devices/terminal/probe.h"
#include "platform/devices/terminal/sequences.h"
#include "platform/devices/terminal/session.h"
#include "platform/devices/terminal/sixel.h"
#include "platform/devices/terminal/tmux.h"
#include "platform/png/png_file.h"
#include "platform/result.h"
#include "platform/vga/vga.h"

namespace terminal {

// What the environment tells of the terminal.
struct TerminalEnvironment {
  std::string term;                        // TERM
  std::string colorterm;                   // COLORTERM
  std::string termProgram;                 // TERM_PROGRAM
  std::string lcTerminal{};                // LC_TERMINAL (iTerm2's, which ssh passes on)
  bool tmux = false;                       // TMUX is set
  bool screen = false;                     // STY is set
  std::optional<TmuxClient> tmuxClient{};  // what tmux tells, where TMUX is set and it answers
};

// Terminals whose own fonts draw the sextants (Unicode 13), by what they put in the environment.
bool KnownToHaveSextants(const TerminalEnvironment& environment);

// The text rows (or columns) `pixels` take in cells of `cellPixels`, at least one.
inline int CellsFor(int pixels, double cellPixels) {
  return std::max(1, static_cast<int>(std::ceil(pixels / cellPixels - 1e-9)));
}

// A picture for a pixel-graphics mode, already at the size it is shown.
struct PixelImage {
  const vga::Framebuffer& pixels;
  const vga::ScreenPalette& palette;
  bool transparentBackground = false;  // colour index 0 left to the terminal's background
  std::uint32_t imageId = 0;           // a name the terminal keeps it under (0: none)
};

// What a mode that draws pixels does with them.
struct PixelProtocol {
  // The picture's bytes, drawn from the cursor's cell; one line saying why when it cannot be.
  platform::Result<std::string> (*encode)(const PixelImage& image);
  // The text rows a picture `height` pixels tall covers.
  int (*rowsFor)(int height, double cellHeight);
  // What takes the picture named `imageId` off the screen, where erasing the screen does not.
  std::string (*remove)(std::uint32_t imageId);
};

struct ModeFacts {
  TerminalMode mode;
  std::string_view name;
  std::optional<PixelProtocol> pixels;  // nothing: drawn in symbol cells of `symbols`
  SymbolSet symbols;
  // Plain text: no escape sequence at all, so no probe, no screen of its own, nothing cleared
  // (every other mode's picture goes with the screen erased).
  bool plainText;
  // Whether the environment or the probe's replies say the terminal has it.
  bool (*offered)(const TerminalEnvironment& environment, const ProbeReplies& replies);
};

// Nothing more than the screen erased.
inline std::string NothingToRemove(std::uint32_t) {
  return {};
}

// The picture as a PNG, as kitty graphics and inline images send it.
inline platform::Result<std::vector<std::uint8_t>> PngOf(const PixelImage& image) {
  return png::EncodePng(image.pixels, image.palette, image.transparentBackground);
}

// In the order of preference: the first the terminal offers is the one it gets.
inline constexpr std::array<ModeFacts, 6> TerminalModes = {{
    {.mode = TerminalMode::Kitty,
     .name = "kitty",
     .pixels =
         PixelProtocol{.encode = [](const PixelImage& image) -> platform::Result<std::string> {
                         const auto png = PngOf(image);
                         if (!png) return platform::Error{png.error()};
                         return KittyImage(*png, {.imageId = image.imageId});
                       },
                       .rowsFor = CellsFor,
                       // The image outlives an erased screen.
                       .remove = KittyDelete},
     .symbols = SymbolSet::Blocks,
     .plainText = false,
     .offered = [](const TerminalEnvironment&,
                   const ProbeReplies& replies) { return replies.kitty; }},
    {.mode = TerminalMode::Iterm2,
     .name = "iterm2",
     .pixels =
         PixelProtocol{.encode = [](const PixelImage& image) -> platform::Result<std::string> {
                         const auto png = PngOf(image);
                         if (!png) return platform::Error{png.error()};
                         return InlineImage(*png, image.pixels.width, image.pixels.height);
                       },
                       .rowsFor = CellsFor,
                       .remove = NothingToRemove},
     .symbols = SymbolSet::Blocks,
     .plainText = false,
     .offered =
         [](const TerminalEnvironment& environment, const ProbeReplies& replies) {
           return ShowsInlineImages(environment.termProgram, environment.lcTerminal, replies.name,
                                    replies.sixel);
         }},
    {.mode = TerminalMode::Sixel,
     .name = "sixel",
     .pixels = PixelProtocol{
         .encode = [](const PixelImage& image) -> platform::Result<std::string> {
           return SixelImage(image.pixels, image.palette, image.transparentBackground);
         },
         // Whole bands of six pixels.
         .rowsFor =
             [](int height, double cellHeight) {
               return CellsFor((height + SixelBandHeight - 1) / SixelBandHeight * SixelBandHeight,
                               cellHeight);
             },
         .remove = NothingToRemove},
     .symbols = SymbolSet::Blocks,
     .plainText = false,
     .offered = [](const TerminalEnvironment&,
                   const ProbeReplies& replies) { return replies.sixel; }},
    {.mode = TerminalMode::Sextants,
     .name = "sextants",
     .pixels = std::nullopt,
     .symbols = SymbolSet::Sextants,
     .plainText = false,
     .offered = [](const TerminalEnvironment& environment,
                   const ProbeReplies&) { return KnownToHaveSextants(environment); }},
    {.mode = TerminalMode::Blocks,
     .name = "blocks",
     .pixels = std::nullopt,
     .symbols = SymbolSet::Blocks,
     .plainText = false,
     .offered = [](const TerminalEnvironment&, const ProbeReplies&) { return true; }},
    {.mode = TerminalMode::Ascii,
     .name = "ascii",
     .pixels = std::nullopt,
     .symbols = SymbolSet::Ascii,
     .plainText = true,
     // Only where asked for, or all a dumb terminal takes.
     .offered = [](const TerminalEnvironment&, const ProbeReplies&) { return false; }},
}};

// The mode's row.
constexpr const ModeFacts& FactsOf(TerminalMode mode) {
  return TerminalModes[static_cast<std::size_t>(mode)];
}

constexpr bool EveryRowAtItsMode() {
  for (std::size_t i = 0; i < TerminalModes.size(); ++i) {
    if (static_cast<std::size_t>(TerminalModes[i].mode) != i) return false;
  }
  return true;
}
static_assert(EveryRowAtItsMode(), "TerminalModes is indexed by its mode");

// The mode of this name; nothing for any other name.
std::optional<TerminalMode> ParseTerminalMode(std::string_view name);

// Every mode's name in the table's order, for messages: "kitty, iterm2, sixel, sextants, blocks
// or ascii".
std::string TerminalModeNames();

// The variable that forces the demo's terminal mode.
inline constexpr const char* TerminalModeVariable = "VARNOK52_TERMINAL";

TerminalEnvironment EnvironmentOfProcess();

// The colours the terminal shows, by the environment: 24-bit where COLORTERM or TERM says so,
// never inside GNU screen, else the 256-colour palette.
ColourDepth ColourDepthOf(const TerminalEnvironment& environment);

// Inside tmux or GNU screen, which take any application program command or device control
// string they do not know as the window's title or status line, and keep it there.
bool InMultiplexer(const TerminalEnvironment& environment);

// Inside tmux, which says it passes strings on to a terminal that is no multiplexer itself.
bool PassesThrough(const TerminalEnvironment& environment);

// The multiplexer the environment or the version reply names: STY first (screen inside tmux
// keeps TMUX), then tmux (whose default TERM is screen's).
Multiplexer MultiplexerOf(const TerminalEnvironment& environment, const ProbeReplies& replies);

// What the terminal is asked before drawing: the kitty graphics query only where no multiplexer
// would show it, or wrapped where tmux passes it on; nothing at all for plain text, no or an
// empty TERM, a dumb terminal or the Linux console, which answer no queries.
ProbeQueries QueriesFor(const TerminalEnvironment& environment, std::optional<TerminalMode> forced);

// The one choice of how to draw: the forced mode where the terminal can take it, else the first
// row the terminal offers, never pixel graphics inside a multiplexer unless tmux passes them
// on; the cell size from the
// window's pixels where it tells them, else from the replies, else 0 (unknown).
Capabilities ResolveCapabilities(const TerminalEnvironment& environment,
                                 std::optional<TerminalMode> forced, const ProbeReplies& replies,
                                 const WindowSize& window);

}  // namespace terminal
