// Where a command's picture goes: with -o, a PNG file or standard output; without, the terminal.
#pragma once

#include <optional>
#include <string>

#include "platform/vga/vga.h"

namespace tools {

// Before anything is drawn: a UsageError when there is no `output` and standard output is no
// terminal to show the picture on.
void CheckPictureOutput(const std::optional<std::string>& output);

// `pixels` through `colours` as a palette PNG to `output`, or shown in the terminal when there is
// none. Throws Failure.
void PresentPicture(const vga::Framebuffer& pixels, const vga::ScreenPalette& colours,
                    const std::optional<std::string>& output);

}  // namespace tools
