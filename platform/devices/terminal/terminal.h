// The terminal as a device: the screen in kitty graphics, sixels, coloured symbols or plain
// ASCII, whichever is the best the terminal has or the user asks for.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "platform/devices/device.h"
#include "platform/devices/terminal/modes.h"
#include "platform/devices/terminal/picture.h"
#include "platform/vga/vga.h"

namespace device {

// Opens when standard output is a terminal and keys can be read from it (standard input, or
// /dev/tty when that is redirected). VARNOK52_TERMINAL forces a mode (see TerminalModes).
std::unique_ptr<Device> MakeTerminalDevice();

}  // namespace device

namespace terminal {

// The columns of the terminal at standard output (80 when it does not tell); nothing when it is
// no terminal.
std::optional<int> TerminalColumns();

// Shows a picture of any size once on the terminal at standard output, in `mode` or else its
// best way, in `colours` or as many as it shows, as large as `size` says (see PictureFor). The
// terminal is left as it was, the picture
// on the screen and the cursor on the line below it. With `transparentBackground`, colour index 0
// shows the terminal's own background; with `terminalColours`, colour 15 its own foreground (see
// PictureFor). One line saying why, when standard output is no terminal or the terminal went away.
platform::Result<> ShowPictureInTerminal(const vga::Framebuffer& framebuffer,
                                         const vga::ScreenPalette& palette,
                                         std::optional<TerminalMode> mode,
                                         std::optional<ColourDepth> colours,
                                         bool transparentBackground, PictureSize size,
                                         bool terminalColours);

}  // namespace terminal
