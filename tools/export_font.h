// `varnok52 export`: the font as BDF, PCF, OTB, TrueType or WOFF2, the very files the package
// installs.
#pragma once

#include <CLI/CLI.hpp>

#include <string>

namespace tools {

struct ExportArguments {
  std::string format = "bdf";
  std::string output = "-";
};

CLI::App* AddExportCommand(CLI::App& app, ExportArguments& arguments);

// Writes the font file whole or not at all. Throws UsageError or Failure.
void Export(const ExportArguments& arguments);

}  // namespace tools
