#include "tools/screenshot.h"

#include <string>

#include "demo/demo.h"
#include "platform/library.h"
#include "platform/out_of_memory.h"
#include "platform/png/palette_png.h"
#include "platform/system.h"
#include "tools/command_line.h"

namespace tools {
namespace {

// Runs the demo on a screen in memory; when it waits for its key, the screen goes to `path`
// ("-": standard output) and the demo ends as it does after its key.
[[noreturn]] void Screenshot(const std::string& path) {
  if (path.empty()) throw UsageError("screenshot: expected a file name for FILE");
  RefuseTerminal(path, "PNG");
  bgi::UseHeadlessCanvas(vga::ScreenWidth, vga::ScreenHeight, [path](const vga::Adapter& adapter) {
    const os::Making making("the PNG");
    try {
      WriteOutput(path, Succeeded(png::EncodePalettePng(adapter.framebuffer,
                                                        vga::CurrentScreenPalette(adapter))));
    } catch (const Failure& failure) {
      // Inside the demo's key wait: nothing above catches it.
      Report(failure.what());
      ExitProgram(FailureStatus);
    }
  });
  RunDemo();
}

}  // namespace

Command ScreenshotCommand() {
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
      .operandCompletion = {.words = {}, .files = true},
      .options = {},
      .footer = "",
      .run = [](const std::vector<std::string>& operands) { Screenshot(operands[0]); },
  };
}

}  // namespace tools
