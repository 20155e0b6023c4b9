// The terminal as a device: the screen in kitty graphics, sixels, coloured symbols or plain
// ASCII, whichever is the best the terminal has or the user asks for.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "platform/devices/device.h"
#include "platform/vga/vga.h"

namespace device {

// Opens when standard output is a terminal and keys can be read from it (standard input, or
// /dev/tty when that is redirected). VARNOK52_TERMINAL forces a mode (see TerminalMode).
std::unique_ptr<Device> MakeTerminalDevice();

}  // namespace device

namespace terminal {

// A way of showing pictures the user can ask for instead of the best the terminal has.
enum class TerminalMode { Kitty, Sixel, Sextants, Blocks, Ascii };

// "kitty", "sixel", "sextants", "blocks" or "ascii"; nothing for any other name.
std::optional<TerminalMode> ParseTerminalMode(std::string_view name);
inline constexpr std::string_view TerminalModeNames = "kitty, sixel, sextants, blocks or ascii";

// The variable that forces the demo's terminal mode.
inline constexpr const char* TerminalModeVariable = "VARNOK52_TERMINAL";

// Shows a picture of any size once on the terminal at standard output, in `mode` or else its
// best way, in the cells it needs: a whole factor larger where that fits, else scaled down to fit
// with its shape kept. The terminal is left as it was, the picture on the screen and the cursor
// on the line below it. With `transparentBackground`, colour index 0 shows the terminal's own
// background. One line saying why, when standard output is no terminal or the terminal went away.
platform::Result<> ShowPictureInTerminal(const vga::Framebuffer& framebuffer,
                                         const vga::ScreenPalette& palette,
                                         std::optional<TerminalMode> mode,
                                         bool transparentBackground);

}  // namespace terminal
