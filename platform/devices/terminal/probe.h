// What a terminal can show, asked of the terminal itself rather than guessed from its name.
#pragma once

#include <chrono>
#include <optional>
#include <string>

#include "platform/devices/terminal/capabilities.h"
#include "platform/devices/terminal/keys.h"
#include "platform/vga/vga.h"

namespace terminal {

enum class ProbeQueries {
  None,       // nothing is sent
  SizesOnly,  // the cell and text area sizes and the device attributes
  // The terminal's name too, and where the replies show a terminal that is no multiplexer, a
  // second round: the kitty graphics query and the default colours.
  Everything,
  // Everything, but the name, the attributes and the second round wrapped for tmux to pass on to
  // the terminal it is attached to, whose attributes reply ends the wait (tmux's own is not
  // asked for).
  Passthrough,
};

// The terminal's answers, as it gave them; 0 for a size it did not tell.
struct ProbeReplies {
  bool kitty = false;  // the kitty graphics query acknowledged
  bool sixel = false;  // the device attributes list 4
  int cellWidth = 0;   // the cell size reply
  int cellHeight = 0;
  int areaWidth = 0;  // the text area reply
  int areaHeight = 0;
  std::string name{};   // the terminal's name and version, as it tells them (XTVERSION)
  int deviceClass = 0;  // the attributes' first number: 62 and up a VT220 or later, 1 a VT100
  std::optional<vga::Rgb8> foreground{};  // the default colours (OSC 10 and 11)
  std::optional<vga::Rgb8> background{};
};

// The multiplexer the terminal's name reply names ("tmux 3.3a", "screen ..."), which a program
// inside it may not know from its environment (sudo drops TMUX, `env -u` anything).
Multiplexer MultiplexerNamed(const ProbeReplies& replies);

// How long a terminal may take to answer.
inline constexpr std::chrono::milliseconds ProbeTimeout{300};

// Sends the `queries` (the cell and text area size queries, the terminal's name, then a primary
// device attributes request, which every terminal answers, so its reply ends the wait) and reads
// the replies through `keys`, which keeps the keys typed meanwhile; nothing after the attributes
// reply is read. Only where the name is another terminal's than tmux's or GNU screen's, or
// without a name the attributes are a VT220's or later (both multiplexers answer as a VT100), a
// second round asks for kitty graphics and the default colours, again up to the attributes: a
// multiplexer would take the kitty query for a title. Silence until `timeout` (in each round)
// means no replies.
ProbeReplies ProbeTerminal(KeyReader& keys, int output, ProbeQueries queries,
                           std::chrono::milliseconds timeout = ProbeTimeout);

}  // namespace terminal
