/*
 * Checks where a picture is to go before drawing starts, and afterwards sends the VGA adapter's
 * framebuffer there, as PNG bytes or straight to the terminal.
 */
#include "tools/picture_output.h"

#include <unistd.h>

#include "platform/devices/terminal/terminal.h"
#include "platform/out_of_memory.h"
#include "platform/png/palette_png.h"
#include "platform/vga/vga.h"
#include "tools/command_line.h"

namespace tools {

void CheckPictureOutput(const std::optional<std::string>& output) {
  if (output && output->empty()) throw UsageError("-o: expected a file name");
  if (!output && !isatty(STDOUT_FILENO)) {
    throw UsageError("standard output is not a terminal: give -o FILE, or -o - for the PNG there");
  }
  if (output) RefuseTerminal(*output, "PNG");
}

void PresentCanvas(const std::optional<std::string>& output) {
  const os::Making making(output ? "the PNG" : "the picture for the terminal");
  const vga::Adapter& screen = vga::TheAdapter;
  // The framebuffer holds only colour indices, so the palette in force at this moment decides the
  // colours in both branches.
  const vga::ScreenPalette colours = vga::CurrentScreenPalette(screen);
  std::string error;
  if (!output) {
    if (!terminal::ShowPictureInTerminal(screen.framebuffer, colours, std::nullopt, false, error)) {
      throw Failure(error);
    }
    return;
  }
  // The whole PNG is built in memory first, so a failed encoding throws before WriteOutput is
  // called.
  const auto png = png::EncodePalettePng(screen.framebuffer, colours, error);
  if (!png) throw Failure(error);
  WriteOutput(*output, *png);
}

}  // namespace tools
