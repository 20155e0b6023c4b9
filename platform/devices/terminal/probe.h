// What a terminal can show, asked of the terminal itself rather than guessed from its name.
#pragma once

#include <chrono>
#include <string>
#include <string_view>

#include "platform/devices/terminal/capabilities.h"

namespace terminal {

struct ProbeResult {
  Graphics graphics = Graphics::Symbols;
  std::string typeAhead;  // input that arrived with the replies but was none: keys typed early
};

// How long a terminal may take to answer.
inline constexpr std::chrono::milliseconds ProbeTimeout{300};

// Dumb terminals and the Linux console answer no graphics queries; they are not asked.
bool WorthProbing(std::string_view term);

// Sends a kitty graphics query and then a primary device attributes request (which every
// terminal answers, so its reply ends the wait), and reads the replies to their very end from
// `input`, which must be in raw mode. Kitty when the graphics query is acknowledged, else sixel
// when the attributes list 4, else symbols; silence until `timeout` means symbols.
ProbeResult ProbeGraphics(int input, int output, std::chrono::milliseconds timeout = ProbeTimeout);

// 24-bit colour where the environment says so (COLORTERM, a "-direct" TERM), else 256 colours.
ColourDepth ColourDepthFrom(std::string_view colorterm, std::string_view term);

}  // namespace terminal
