// The terminal as a device: the screen in kitty graphics, sixels or coloured symbols, whichever
// is the best the terminal has.
#pragma once

#include <memory>
#include <string>

#include "platform/devices/device.h"
#include "platform/vga/vga.h"

namespace device {

// Opens when standard output is a terminal and keys can be read from it (standard input, or
// /dev/tty when that is redirected).
std::unique_ptr<Device> MakeTerminalDevice();

}  // namespace device

namespace terminal {

// Shows a picture of any size once on the terminal at standard output, in its best way, 1:1
// where it fits and else scaled down with its shape kept. The terminal is left as it was, the
// picture on the screen and the cursor on the line below it. False, with `error` set to one line,
// when standard output is no terminal or the terminal went away.
bool ShowPictureInTerminal(const vga::Framebuffer& framebuffer, const vga::ScreenPalette& palette,
                           std::string& error);

}  // namespace terminal
