#include "tools/commands/screenshot.h"

#include <string>

#include "demo/demo.h"
#include "platform/bgi/library.h"
#include "platform/console/system.h"
#include "platform/os/out_of_memory.h"
#include "platform/png/png_file.h"
#include "tools/cli/command_line.h"

namespace commands {
namespace {

// Runs the demo on a screen in memory; when it waits for its key, the screen goes to `path`
// ("-": standard output) and the demo ends as it does after its key.
[[noreturn]] void Screenshot(const std::string& path) {
  if (path.empty()) throw cli::UsageError("screenshot: expected a file name for FILE");
  cli::RefuseTerminal(path, "PNG");
  bgi::UseHeadlessCanvas(vga::ScreenWidth, vga::ScreenHeight, [path](const vga::Adapter& adapter) {
    const os::Making making("the PNG");
    try {
      cli::WriteOutput(path, cli::Succeeded(png::EncodePng(adapter.framebuffer,
                                                           vga::CurrentScreenPalette(adapter))));
    } catch (const cli::Failure& failure) {
      // Inside the demo's key wait: nothing above catches it.
      cli::Report(failure.what());
      ExitProgram(cli::FailureStatus);
    }
  });
  RunDemo();
}

}  // namespace

cli::Command ScreenshotCommand() {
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

}  // namespace commands
