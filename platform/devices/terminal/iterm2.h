// The inline-image protocol of iTerm2, which WezTerm, mintty and xterm.js's image add-on speak
// too: a whole PNG file in one operating system command, stretched over the cells it is given.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "platform/devices/terminal/kitty.h"

namespace terminal {

// "ESC ] 1337 ; File = ... : base64 BEL", shown from the cursor's cell over exactly `columns` x
// `rows` cells.
inline std::string InlineImage(std::span<const std::uint8_t> png, int columns, int rows) {
  return "\x1b]1337;File=inline=1;width=" + std::to_string(columns) +
         ";height=" + std::to_string(rows) + ";preserveAspectRatio=0:" + Base64(png) + "\a";
}

// The terminals known to show inline images, by what they put in the environment or answer.
inline bool ShowsInlineImages(std::string_view termProgram, std::string_view lcTerminal,
                              std::string_view name) {
  return termProgram == "iTerm.app" || termProgram == "WezTerm" || termProgram == "vscode" ||
         lcTerminal == "iTerm2" || name.starts_with("iTerm2 ") || name.starts_with("WezTerm ") ||
         name.starts_with("mintty ");
}

}  // namespace terminal
