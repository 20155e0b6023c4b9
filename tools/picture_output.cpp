#include "tools/picture_output.h"

#include <unistd.h>

#include "platform/devices/terminal/terminal.h"
#include "platform/png/palette_png.h"
#include "platform/vga/vga.h"
#include "tools/command_line.h"

namespace tools {

void CheckPictureOutput(const std::optional<std::string>& output) {
  if (!output && !isatty(STDOUT_FILENO)) {
    throw UsageError("standard output is not a terminal: give -o FILE, or -o - for the PNG there");
  }
}

void PresentCanvas(const std::optional<std::string>& output) {
  const vga::Adapter& screen = vga::TheAdapter;
  const vga::ScreenPalette colours = vga::CurrentScreenPalette(screen);
  if (!output) {
    Succeeded(terminal::ShowPictureInTerminal(screen.framebuffer, colours, std::nullopt, false));
    return;
  }
  WriteOutput(*output, Succeeded(png::EncodePalettePng(screen.framebuffer, colours)));
}

}  // namespace tools
