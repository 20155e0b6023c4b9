// What a terminal can show, asked of the terminal itself rather than guessed from its name.
#pragma once

#include <chrono>
#include <string_view>

#include "platform/devices/terminal/capabilities.h"
#include "platform/devices/terminal/keys.h"

namespace terminal {

struct ProbeResult {
  Graphics graphics = Graphics::Symbols;
  // One character cell in pixels, 0 where the terminal did not tell.
  int cellWidth = 0;
  int cellHeight = 0;
};

// How long a terminal may take to answer.
inline constexpr std::chrono::milliseconds ProbeTimeout{300};

// Dumb terminals and the Linux console answer no graphics queries; they are not asked.
bool WorthProbing(std::string_view term);

// Sends a kitty graphics query, the cell and text area size queries and then a primary device
// attributes request (which every terminal answers, so its reply ends the wait), and reads the
// replies through `keys`, which keeps the keys typed meanwhile; nothing after the attributes
// reply is read. Kitty when the graphics query is acknowledged, else sixel when the attributes
// list 4, else symbols; silence until `timeout` means symbols. The cell size comes from the cell
// size reply, else from the text area divided by the `columns` and `rows` of the window.
ProbeResult ProbeTerminal(KeyReader& keys, int output, int columns, int rows,
                          std::chrono::milliseconds timeout = ProbeTimeout);

// 24-bit colour where the environment says so (COLORTERM, a "-direct" TERM), else 256 colours.
ColourDepth ColourDepthFrom(std::string_view colorterm, std::string_view term);

}  // namespace terminal
