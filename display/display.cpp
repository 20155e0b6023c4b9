#include "display/display.h"

#include "platform/bgi.h"
#include "platform/system.h"

std::array<std::uint8_t, 16> PaletteMap{};

namespace {
constexpr std::uint16_t DacWriteIndexPort = 0x3C8;
constexpr std::uint16_t DacDataPort = 0x3C9;
}  // namespace

void InitDisplay() {
  if (RegisterBGIdriver(EgaVgaDriver) < 0) ExitProgram(0);

  std::int16_t graphDriver = VGA;
  std::int16_t graphMode = VGAHi;
  InitGraph(graphDriver, graphMode, "");

  PaletteMap = DefaultPaletteValues;
}

void SetDacRegister(std::uint8_t index, std::uint8_t red, std::uint8_t green, std::uint8_t blue) {
  PortOut(DacWriteIndexPort, index);
  // The DAC takes three data writes per register, always red, green, blue.
  PortOut(DacDataPort, red);
  PortOut(DacDataPort, green);
  PortOut(DacDataPort, blue);
}
