// What a terminal can show, as the probe and the environment tell it; the encoders never ask.
#pragma once

#include <optional>

#include "platform/vga/vga.h"

namespace terminal {

// A way of showing pictures, a row of the mode table (`TerminalModes`, modes.h) each, in the
// order of preference.
enum class TerminalMode { Kitty, Iterm2, Sixel, Sextants, Blocks, Ascii };

// What draws the picture where there are no pixel graphics.
enum class SymbolSet {
  Halves,    // upper and lower half blocks only, as on the Linux console
  Blocks,    // half and quadrant blocks, which every terminal font has
  Sextants,  // sextants too, for terminals known to have them
  Ascii,     // plain characters without colour, and no escape sequence at all
};

enum class ColourDepth {
  Direct,      // 24-bit colour
  Indexed256,  // the xterm 256-colour palette
  Indexed16,   // the 16 colours every colour terminal has
};

// Whether tmux passes the pictures on to the terminal it is attached to.
enum class Passthrough {
  None,  // not inside tmux, or tmux could not be asked
  Off,   // the pane's allow-passthrough is off: symbols only
  On,    // the probe and the pictures go through, each wrapped for tmux
};

// The terminal multiplexer the program runs in, which shows no pixel graphics.
enum class Multiplexer { None, Tmux, Screen };

struct Capabilities {
  TerminalMode mode = TerminalMode::Blocks;
  SymbolSet symbols = SymbolSet::Blocks;  // the mode's, or the Linux console's halves
  ColourDepth depth = ColourDepth::Indexed256;
  Passthrough passthrough = Passthrough::None;
  // One character cell in pixels, 0 where neither the window nor the terminal tells.
  int cellWidth = 0;
  int cellHeight = 0;
  Multiplexer multiplexer = Multiplexer::None;
  // The default text colour, as the terminal reports it (OSC 10); none where it does not.
  std::optional<vga::Rgb8> foreground{};
};

}  // namespace terminal
