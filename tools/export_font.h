// `varnok52 export`: the font as a BDF 2.1 file, for X11, FontForge, netpbm and the console tools.
#pragma once

#include <string>
#include <string_view>

#include "tools/command_parser.h"

namespace tools {

struct ExportArguments {
  std::string format = "bdf";
  std::string output = "-";
};

// The `export` command of the command line.
Command ExportCommand(std::string_view version);

// The font in BDF 2.1: every letter under both its code points, the digits and the space, in
// ascending code-point order; each bitmap the pixels DrawGlyphText sets at spacing 0.
std::string BdfFont(std::string_view version);

// Writes the font whole or not at all. Throws UsageError or Failure.
void Export(const ExportArguments& arguments, std::string_view version);

}  // namespace tools
