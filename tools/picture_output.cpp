#include "tools/picture_output.h"

#include <unistd.h>

#include "platform/devices/terminal/terminal.h"
#include "platform/png/palette_png.h"
#include "tools/command_line.h"

namespace tools {

void CheckPictureOutput(const std::optional<std::string>& output) {
  if (!output && !isatty(STDOUT_FILENO)) {
    throw UsageError("standard output is not a terminal: give -o FILE, or -o - for the PNG there");
  }
}

void PresentPicture(const vga::Framebuffer& pixels, const vga::ScreenPalette& colours,
                    const std::optional<std::string>& output) {
  if (!output) {
    Succeeded(terminal::ShowPictureInTerminal(pixels, colours, std::nullopt, false));
    return;
  }
  WriteOutput(*output, Succeeded(png::EncodePalettePng(pixels, colours)));
}

}  // namespace tools
