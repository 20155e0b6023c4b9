// The VGA DAC: 256 colour registers of 6-bit red, green and blue, written through two ports.
#pragma once

#include <array>
#include <cstdint>

#include "platform/vga/ports.h"

namespace vga {

inline constexpr std::uint8_t DacLevelMask = 0x3F;  // the DAC only has 6 bits per channel

struct DacRegister {
  std::uint8_t red = 0;
  std::uint8_t green = 0;
  std::uint8_t blue = 0;
  friend bool operator==(const DacRegister&, const DacRegister&) = default;
};

struct Dac {
  std::array<DacRegister, 256> registers{};
  std::uint8_t writeIndex = 0;
  std::uint8_t component = 0;  // 0 red, 1 green, 2 blue: the next data byte's destination
};

// A byte written to the DAC's ports. A write index restarts the red-green-blue sequence; after
// blue the index moves to the next register, wrapping after 255. Other ports are not the DAC's.
void DacPortWrite(Dac& dac, std::uint16_t port, std::uint8_t value);

// Register `index` (0..63) of the 16-colour modes' standard set: bits 0-2 add two thirds of blue,
// green, red and bits 3-5 one third, so each channel is 0, 21, 42 or 63.
constexpr DacRegister StandardEgaColour(int index) {
  const auto level = [index](int primaryBit, int secondaryBit) {
    return static_cast<std::uint8_t>(((index >> primaryBit) & 1) * 42 +
                                     ((index >> secondaryBit) & 1) * 21);
  };
  return DacRegister{level(2, 5), level(1, 4), level(0, 3)};
}

// A 6-bit DAC level as an 8-bit channel, rounded to nearest: 0 -> 0, 63 -> 255.
constexpr std::uint8_t DacLevelTo8Bit(std::uint8_t level) {
  return static_cast<std::uint8_t>((level * 255 + 31) / 63);
}

}  // namespace vga
