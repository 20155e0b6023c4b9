// The inline-image protocol of iTerm2, which WezTerm, mintty and xterm.js's image add-on speak
// too: a whole PNG file in one operating system command, shown pixel for pixel.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "platform/devices/terminal/kitty.h"

namespace terminal {

// "ESC ] 1337 ; File = ... : base64 BEL", shown from the cursor's cell at its size in pixels, so
// that it covers the cells its pixels do, as a kitty image would (given in cells, the terminal
// would stretch it by up to a cell). xterm.js shows no image without its size in bytes.
inline std::string InlineImage(std::span<const std::uint8_t> png, int width, int height) {
  return "\x1b]1337;File=inline=1;size=" + std::to_string(png.size()) +
         ";width=" + std::to_string(width) + "px;height=" + std::to_string(height) +
         "px;preserveAspectRatio=0:" + Base64(png) + "\a";
}

// The terminals known to show inline images, by what they put in the environment or answer.
// VS Code's terminal shows them only with its image add-on, which also makes the device
// attributes list sixel (`sixel`).
inline bool ShowsInlineImages(std::string_view termProgram, std::string_view lcTerminal,
                              std::string_view name, bool sixel) {
  return termProgram == "iTerm.app" || termProgram == "WezTerm" ||
         (termProgram == "vscode" && sixel) || lcTerminal == "iTerm2" ||
         name.starts_with("iTerm2 ") || name.starts_with("WezTerm ") || name.starts_with("mintty ");
}

}  // namespace terminal
