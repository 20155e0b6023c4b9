// varnok52: the VARNOK52 font as a command-line tool.
#include <CLI/CLI.hpp>

#include <cstdio>
#include <string>

#include "demo/demo.h"
#include "platform/backends/chooser.h"
#include "platform/backends/headless.h"
#include "platform/png/palette_png.h"
#include "platform/system.h"

namespace {

constexpr int UsageError = 2;
constexpr int Failure = 1;

[[noreturn]] void Fail(const std::string& message) {
  std::fprintf(stderr, "varnok52: %s\n", message.c_str());
  ExitProgram(Failure);
}

// Runs the demo on a screen in memory; when it waits for its key, the screen goes to `path`.
[[noreturn]] void Screenshot(const std::string& path) {
  display::SetDisplayCandidates({[path] {
    return display::MakeHeadlessDisplay([path](const vga::Vga& adapter) {
      std::string error;
      if (!png::WriteScreenPng(path, adapter, error)) Fail(error);
    });
  }});
  RunDemo();
}

}  // namespace

int main(int argc, char** argv) {
  CLI::App app("Shows and uses the VARNOK52 glyph font.", "varnok52");
  app.set_version_flag("--version", "varnok52 " VARNOK52_VERSION);
  app.require_subcommand(0, 1);

  std::string screenshotPath;
  CLI::App* screenshot =
      app.add_subcommand("screenshot", "Write the demo screen as a palette PNG.");
  screenshot->add_option("FILE", screenshotPath, "PNG file to write")->required();

  try {
    app.parse(argc, argv);
  } catch (const CLI::CallForHelp& help) {
    return app.exit(help);
  } catch (const CLI::CallForAllHelp& help) {
    return app.exit(help);
  } catch (const CLI::CallForVersion& version) {
    return app.exit(version);
  } catch (const CLI::ParseError& error) {
    std::fprintf(stderr, "varnok52: %s\n", error.what());
    return UsageError;
  }

  if (screenshot->parsed()) Screenshot(screenshotPath);
  std::fputs("varnok52: no command given (try 'varnok52 --help')\n", stderr);
  return UsageError;
}
