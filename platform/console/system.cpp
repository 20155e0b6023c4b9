/*
 * Port writes go to the emulated DAC, the key wait goes to the active device or else the console,
 * and a break in that wait ends the program through the flushing exit.
 */
#include "platform/console/system.h"

#include <cstdio>
#include <cstdlib>
#include <utility>

#include "platform/bgi/library.h"
#include "platform/console/wait.h"
#include "platform/vga/vga.h"

namespace {

std::function<void(std::uint16_t, std::uint8_t)>& PortTrace() {
  static std::function<void(std::uint16_t, std::uint8_t)> trace;
  return trace;
}

}  // namespace

void bgi::SetPortTrace(std::function<void(std::uint16_t, std::uint8_t)> trace) {
  PortTrace() = std::move(trace);
}

void PortOut(std::uint16_t port, std::uint8_t value) {
  // The trace sees the write before the DAC does, whatever the port.
  if (PortTrace()) PortTrace()(port, value);
  vga::DacPortWrite(vga::TheAdapter.dac, port, value);
}

void WaitForKeystroke() {
  device::Device* active = bgi::ActiveDevice();
  const device::WaitResult result =
      active ? active->WaitForKey(vga::TheAdapter) : console::WaitForConsoleKey();
  // Keystroke and CloseRequest both just return to the caller.
  if (result == device::WaitResult::Break) {
    std::fputs("^C\n", stderr);
    ExitProgram(BreakStatus);
  }
}

void ExitProgram(int status) {
  std::fflush(nullptr);
  std::exit(status);
}
