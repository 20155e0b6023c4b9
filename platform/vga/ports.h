// The VGA's I/O ports that programs write, as the hardware numbers them.
#pragma once

#include <cstdint>

namespace vga {

// The DAC: a register index, then its red, green and blue levels one byte at a time.
inline constexpr std::uint16_t DacWriteIndexPort = 0x3C8;
inline constexpr std::uint16_t DacDataPort = 0x3C9;

}  // namespace vga
