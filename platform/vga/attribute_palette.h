// The attribute controller's palette: which DAC register shows each of the 16 colour indices.
#pragma once

#include <array>
#include <cstdint>

namespace vga {

using AttributePalette = std::array<std::uint8_t, 16>;

// What the 16-colour mode set loads: brown (index 6) is register 20, the bright colours 56..63.
inline constexpr AttributePalette StandardAttributePalette = {0,  1,  2,  3,  4,  5,  20, 7,
                                                              56, 57, 58, 59, 60, 61, 62, 63};

}  // namespace vga
