/*
 * Enters graphics mode and sets colours through DAC port writes, with PaletteMap giving callers
 * the register behind each colour index.
 */
#include "display/display.h"

#include "platform/bgi/bgi.h"
#include "platform/console/system.h"
#include "platform/vga/ports.h"

std::array<std::uint8_t, 16> PaletteMap{};

void InitDisplay() {
  if (RegisterBGIdriver(EgaVgaDriver) < 0) ExitProgram(0);

  std::int16_t graphDriver = VGA;
  std::int16_t graphMode = VGAHi;
  InitGraph(graphDriver, graphMode, "");

  PaletteMap = DefaultPaletteValues;
}

void SetDacRegister(std::uint8_t index, std::uint8_t red, std::uint8_t green, std::uint8_t blue) {
  // The index goes first: the three data writes name no register themselves.
  PortOut(vga::DacWriteIndexPort, index);
  // The DAC takes three data writes per register, always red, green, blue.
  PortOut(vga::DacDataPort, red);
  PortOut(vga::DacDataPort, green);
  PortOut(vga::DacDataPort, blue);
}
