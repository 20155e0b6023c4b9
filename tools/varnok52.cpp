// varnok52: the VARNOK52 font as a command-line tool.
#include <CLI/CLI.hpp>

#include <cstdio>
#include <iostream>
#include <string>

#include "demo/demo.h"
#include "platform/library.h"
#include "platform/png/palette_png.h"
#include "platform/system.h"
#include "tools/command_line.h"
#include "tools/export_font.h"
#include "tools/render.h"
#include "tools/sheet.h"

namespace {

constexpr int UsageStatus = 2;
constexpr int FailureStatus = 1;

int Report(const std::string& message, int status) {
  std::fprintf(stderr, "varnok52: %s\n", message.c_str());
  return status;
}

// Help and version text go to standard output through the parser's stream; a failed write
// there (a full disk) is a failure like any other. A closed pipe ends the program quietly by
// SIGPIPE, as it does other tools, unless SIGPIPE was ignored on entry: then it fails here too.
int FinishPrinting(int status) {
  std::cout.flush();
  if (!std::cout) return Report("cannot write standard output", FailureStatus);
  return status;
}

// Runs the demo on a screen in memory; when it waits for its key, the screen goes to `path`.
[[noreturn]] void Screenshot(const std::string& path) {
  bgi::UseHeadlessCanvas(vga::ScreenWidth, vga::ScreenHeight, [path](const vga::Adapter& adapter) {
    std::string error;
    if (!png::WriteScreenPng(path, adapter, error)) ExitProgram(Report(error, FailureStatus));
  });
  RunDemo();
}

}  // namespace

int main(int argc, char** argv) {
  CLI::App app("Shows and uses the VARNOK52 glyph font.", "varnok52");
  app.set_version_flag("--version", "varnok52 " VARNOK52_VERSION);
  app.require_subcommand(0, 1);
  app.footer("Run 'varnok52 COMMAND --help' for the options of a command.");

  std::string screenshotPath;
  CLI::App* screenshot =
      app.add_subcommand("screenshot", "Write the demo screen as a palette PNG.");
  screenshot->add_option("FILE", screenshotPath, "PNG file to write")->required();
  tools::RenderArguments renderArguments;
  CLI::App* render = tools::AddRenderCommand(app, renderArguments);
  tools::ExportArguments exportArguments;
  CLI::App* exportFont = tools::AddExportCommand(app, exportArguments);
  tools::SheetArguments sheetArguments;
  CLI::App* sheet = tools::AddSheetCommand(app, sheetArguments);

  // Anything but an option in the command's place names a command this tool lacks.
  const auto named = [&](CLI::App* command) { return command->check_name(argv[1]); };
  if (argc > 1 && argv[1][0] != '-' && app.get_subcommands(named).empty()) {
    return Report(std::string("unknown command \"") + argv[1] + "\" (try 'varnok52 --help')",
                  UsageStatus);
  }
  try {
    app.parse(argc, argv);
  } catch (const CLI::CallForHelp& help) {
    return FinishPrinting(app.exit(help));
  } catch (const CLI::CallForAllHelp& help) {
    return FinishPrinting(app.exit(help));
  } catch (const CLI::CallForVersion& version) {
    return FinishPrinting(app.exit(version));
  } catch (const CLI::RequiredError& error) {
    const std::string hint = render->parsed() ? " (put -- before TEXT that starts with '-')" : "";
    return Report(tools::OneLine(error.what()) + hint, UsageStatus);
  } catch (const CLI::ParseError& error) {
    return Report(tools::OneLine(error.what()), UsageStatus);
  }

  try {
    if (screenshot->parsed()) Screenshot(screenshotPath);
    if (render->parsed()) tools::Render(renderArguments);
    if (exportFont->parsed()) tools::Export(exportArguments);
    if (sheet->parsed()) tools::Sheet(sheetArguments);
  } catch (const tools::UsageError& error) {
    return Report(error.what(), UsageStatus);
  } catch (const tools::Failure& error) {
    return Report(error.what(), FailureStatus);
  }
  if (render->parsed() || exportFont->parsed() || sheet->parsed()) return 0;
  return Report("no command given (try 'varnok52 --help')", UsageStatus);
}
