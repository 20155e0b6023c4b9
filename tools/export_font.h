// `varnok52 export`: the font as a BDF 2.1 file, for X11, FontForge, netpbm and the console tools.
#pragma once

#include <CLI/CLI.hpp>

#include <string>
#include <string_view>

namespace tools {

struct ExportArguments {
  std::string format = "bdf";
  std::string output = "-";
};

CLI::App* AddExportCommand(CLI::App& app, ExportArguments& arguments);

// The font in BDF 2.1: every letter under both its code points, the digits and the space, in
// ascending code-point order; each bitmap the pixels DrawGlyphText sets at spacing 0.
std::string BdfFont(std::string_view version);

// Writes the font whole or not at all. Throws UsageError or Failure.
void Export(const ExportArguments& arguments, std::string_view version);

}  // namespace tools
