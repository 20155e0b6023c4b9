// The ways a terminal shows a picture, each named and described once, and the one place where the
// environment and the terminal's replies choose among them.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>

#include "platform/devices/terminal/capabilities.h"
#include "platform/devices/terminal/probe.h"
#include "platform/devices/terminal/session.h"

namespace terminal {

// A way of showing pictures the user can ask for instead of the best the terminal has.
enum class TerminalMode { Kitty, Sixel, Sextants, Blocks, Ascii };

// How a mode's picture is taken off the screen again.
enum class Clearing {
  ImageAndScreen,  // the kitty image deleted (it outlives an erased screen), then the screen erased
  Screen,          // the screen erased
  Nothing,         // plain text cannot be taken back, and takes no escape sequence
};

struct ModeFacts {
  TerminalMode mode;
  std::string_view name;
  Graphics graphics;  // the encoder that draws it
  SymbolSet symbols;  // what draws symbol cells (for pixel graphics: where they cannot go)
  Clearing clearing;
};

inline constexpr std::array<ModeFacts, 5> TerminalModes = {{
    {TerminalMode::Kitty, "kitty", Graphics::Kitty, SymbolSet::Blocks, Clearing::ImageAndScreen},
    {TerminalMode::Sixel, "sixel", Graphics::Sixel, SymbolSet::Blocks, Clearing::Screen},
    {TerminalMode::Sextants, "sextants", Graphics::Symbols, SymbolSet::Sextants, Clearing::Screen},
    {TerminalMode::Blocks, "blocks", Graphics::Symbols, SymbolSet::Blocks, Clearing::Screen},
    {TerminalMode::Ascii, "ascii", Graphics::Symbols, SymbolSet::Ascii, Clearing::Nothing},
}};

// The mode of this name; nothing for any other name.
std::optional<TerminalMode> ParseTerminalMode(std::string_view name);

// Every mode's name in the table's order, for messages: "kitty, sixel, sextants, blocks or ascii".
std::string TerminalModeNames();

// The variable that forces the demo's terminal mode.
inline constexpr const char* TerminalModeVariable = "VARNOK52_TERMINAL";

// The table's row for what the capabilities draw with (the Linux console's halves are blocks).
const ModeFacts& ModeOf(const Capabilities& capabilities);

// What the environment tells of the terminal.
struct TerminalEnvironment {
  std::string term;         // TERM
  std::string colorterm;    // COLORTERM
  std::string termProgram;  // TERM_PROGRAM
  bool tmux = false;        // TMUX is set
  bool screen = false;      // STY is set
};

TerminalEnvironment EnvironmentOfProcess();

// Inside tmux or GNU screen, which take any application program command or device control
// string they do not know as the window's title or status line, and keep it there.
bool InMultiplexer(const TerminalEnvironment& environment);

// What the terminal is asked before drawing: the kitty graphics query only where no multiplexer
// would show it; nothing at all for plain text, a dumb terminal or the Linux console, which
// answer no queries.
ProbeQueries QueriesFor(const TerminalEnvironment& environment, std::optional<TerminalMode> forced);

// The one choice of how to draw: the forced mode where the terminal can take it, else the best
// the replies and the environment tell, never pixel graphics inside a multiplexer; the cell size
// from the window's pixels where it tells them, else from the replies, else 0 (unknown).
Capabilities ResolveCapabilities(const TerminalEnvironment& environment,
                                 std::optional<TerminalMode> forced, const ProbeReplies& replies,
                                 const WindowSize& window);

}  // namespace terminal
