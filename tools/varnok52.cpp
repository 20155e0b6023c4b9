// varnok52: the VARNOK52 font as a command-line tool.
#include <cstdio>
#include <string>

#include "demo/demo.h"
#include "platform/library.h"
#include "platform/out_of_memory.h"
#include "platform/png/palette_png.h"
#include "platform/system.h"
#include "tools/command_line.h"
#include "tools/command_parser.h"
#include "tools/export_font.h"
#include "tools/render.h"
#include "tools/sheet.h"

namespace {

// Runs the demo on a screen in memory; when it waits for its key, the screen goes to `path`
// ("-": standard output) and the demo ends as it does after its key.
[[noreturn]] void Screenshot(const std::string& path) {
  if (path.empty()) throw tools::UsageError("screenshot: expected a file name for FILE");
  tools::RefuseTerminal(path, "PNG");
  bgi::UseHeadlessCanvas(vga::ScreenWidth, vga::ScreenHeight, [path](const vga::Adapter& adapter) {
    const os::Making making("the PNG");
    try {
      tools::WriteOutput(path, tools::Succeeded(png::EncodePalettePng(
                                   adapter.framebuffer, vga::CurrentScreenPalette(adapter))));
    } catch (const tools::Failure& failure) {
      std::fprintf(stderr, "varnok52: %s\n", text::Printable(failure.what()).c_str());
      ExitProgram(tools::FailureStatus);
    }
  });
  RunDemo();
}

tools::Command ScreenshotCommand() {
  return {
      .name = "screenshot",
      .summary = "Write the demo screen as a palette PNG.",
      .description =
          "Runs the demo on a screen in memory and writes that screen, as it stands "
          "when the demo waits for its key, as a palette PNG.",
      .operand = "FILE",
      .operandHelp = "PNG file to write, - for standard output.",
      .minOperands = 1,
      .maxOperands = 1,
      .options = {},
      .footer = "",
      .run = [](const std::vector<std::string>& operands) { Screenshot(operands[0]); },
  };
}

}  // namespace

int main(int argc, char** argv) {
  return tools::RunCommandLine(
      argc, argv,
      {ScreenshotCommand(), tools::RenderCommand(), tools::ExportCommand(), tools::SheetCommand()},
      VARNOK52_VERSION);
}
