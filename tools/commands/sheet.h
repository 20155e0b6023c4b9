// `varnok52 sheet`: every glyph of the font at once, as xfd shows a font.
#pragma once

#include <optional>
#include <string>

#include "tools/cli/command_parser.h"
#include "tools/commands/picture_output.h"

namespace commands {

struct SheetArguments {
  std::optional<std::string> output;             // none: standard output
  std::optional<Format> format;                  // none: shown on a terminal, else txt; png with -o
  std::optional<terminal::ColourDepth> colours;  // none: as the environment tells
};

// The `sheet` command of the command line.
cli::Command SheetCommand();

// Draws the sheet on a fresh screen and writes or shows it. Throws UsageError or Failure.
void Sheet(const SheetArguments& arguments);

}  // namespace commands
