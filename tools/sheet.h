// `varnok52 sheet`: every glyph of the font at once, as xfd shows a font.
#pragma once

#include <CLI/CLI.hpp>

#include <optional>
#include <string>

namespace tools {

struct SheetArguments {
  std::optional<std::string> output;  // none: shown in the terminal
};

CLI::App* AddSheetCommand(CLI::App& app, SheetArguments& arguments);

// Draws the sheet on a fresh screen and writes or shows it. Throws UsageError or Failure.
void Sheet(const SheetArguments& arguments);

}  // namespace tools
