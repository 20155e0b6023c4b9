/*
 * Decodes byte writes to the two DAC ports into register levels, with writeIndex and component
 * carrying the position from one call to the next.
 */
#include "platform/vga/dac.h"

namespace vga {

void DacPortWrite(Dac& dac, std::uint16_t port, std::uint8_t value) {
  if (port == DacWriteIndexPort) {
    dac.writeIndex = value;
    dac.component = 0;
    return;
  }
  if (port != DacDataPort) return;

  DacRegister& target = dac.registers[dac.writeIndex];
  const auto level = static_cast<std::uint8_t>(value & DacLevelMask);
  switch (dac.component) {
    case 0:
      target.red = level;
      break;
    case 1:
      target.green = level;
      break;
    default:
      target.blue = level;
      break;
  }
  // Levels are stored as they arrive, so a register given fewer than three bytes keeps its other
  // channels.
  if (++dac.component == 3) {
    dac.component = 0;
    ++dac.writeIndex;  // uint8_t: wraps from 255 to 0 as the hardware's index does
  }
}

}  // namespace vga
