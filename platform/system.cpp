#include "platform/system.h"

#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <utility>

#ifdef __EMSCRIPTEN__
#include "platform/backends/web.h"
#endif
#include "platform/library.h"
#include "platform/vga/vga.h"

namespace {

std::function<void(std::uint16_t, std::uint8_t)>& PortTrace() {
  static std::function<void(std::uint16_t, std::uint8_t)> trace;
  return trace;
}

#ifdef __EMSCRIPTEN__
// In a browser the page's keyboard is the keyboard, display or not.
display::WaitResult WaitForConsoleByte() {
  return display::WaitForPageKey();
}
#else
// Without a display the keyboard is standard input: one byte, or its end, is the keystroke.
display::WaitResult WaitForConsoleByte() {
  char byte = 0;
  while (read(STDIN_FILENO, &byte, 1) < 0 && errno == EINTR) {
  }
  return display::WaitResult::Keystroke;
}
#endif

}  // namespace

void bgi::SetPortTrace(std::function<void(std::uint16_t, std::uint8_t)> trace) {
  PortTrace() = std::move(trace);
}

void PortOut(std::uint16_t port, std::uint8_t value) {
  if (PortTrace()) PortTrace()(port, value);
  vga::DacPortWrite(vga::TheVga().dac, port, value);
}

void WaitForKeystroke() {
  display::Display* active = bgi::ActiveDisplay();
  const display::WaitResult result =
      active ? active->WaitForKey(vga::TheVga()) : WaitForConsoleByte();
  if (result == display::WaitResult::Break) {
    std::fputs("^C\n", stderr);
    ExitProgram(255);
  }
}

void ExitProgram(int status) {
  std::fflush(nullptr);
  std::exit(status);
}
