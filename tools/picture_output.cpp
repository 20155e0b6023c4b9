#include "tools/picture_output.h"

#include <unistd.h>

#include "platform/devices/terminal/terminal.h"
#include "platform/png/palette_png.h"
#include "tools/command_line.h"

namespace tools {

void CheckPictureOutput(const std::optional<std::string>& output) {
  if (output && output->empty()) throw UsageError("-o: expected a file name");
  if (!output && !isatty(STDOUT_FILENO)) {
    throw UsageError("standard output is not a terminal: give -o FILE, or -o - for the PNG there");
  }
}

void PresentPicture(const vga::Framebuffer& pixels, const vga::ScreenPalette& colours,
                    const std::optional<std::string>& output) {
  std::string error;
  if (!output) {
    if (!terminal::ShowPictureInTerminal(pixels, colours, std::nullopt, false, error)) {
      throw Failure(error);
    }
    return;
  }
  const auto png = png::EncodePalettePng(pixels, colours, error);
  if (!png) throw Failure(error);
  WriteOutput(*output, *png);
}

}  // namespace tools
