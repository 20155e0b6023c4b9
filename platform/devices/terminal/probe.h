// What a terminal can show, asked of the terminal itself rather than guessed from its name.
#pragma once

#include <chrono>
#include <string>

#include "platform/devices/terminal/keys.h"

namespace terminal {

enum class ProbeQueries {
  None,        // nothing is sent
  SizesOnly,   // the cell and text area sizes and the device attributes
  Everything,  // the kitty graphics query and the terminal's name too
  // Everything, but the kitty query, the name and the attributes wrapped for tmux to pass on to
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
  std::string name{};  // the terminal's name and version, as it tells them (XTVERSION)
};

// How long a terminal may take to answer.
inline constexpr std::chrono::milliseconds ProbeTimeout{300};

// Sends the `queries` (the kitty graphics query, the cell and text area size queries, the
// terminal's name, then a primary device attributes request, which every terminal answers, so
// its reply ends the wait) and reads the replies through `keys`, which keeps the keys typed
// meanwhile; nothing after the attributes reply is read. Silence until `timeout` means no replies.
ProbeReplies ProbeTerminal(KeyReader& keys, int output, ProbeQueries queries,
                           std::chrono::milliseconds timeout = ProbeTimeout);

}  // namespace terminal
