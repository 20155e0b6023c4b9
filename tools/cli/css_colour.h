// Colours as CSS writes them, the spellings users type for --ink and --background.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/vga/vga.h"

namespace cli {

// A named colour ("red", "rebeccapurple", "grey" and "gray"), #rgb, #rrggbb, or the same hex
// digits without '#', in any case; nothing for anything else.
std::optional<vga::Rgb8> CssColour(std::string_view text);

// The named colours, in alphabetical order.
std::vector<std::string> CssColourNames();

}  // namespace cli
