// `varnok52 export`: the font as BDF, PCF, OTB, TrueType, WOFF2, FIGfont or toilet font, the very
// files the package installs.
#pragma once

#include <string>

#include "tools/command_parser.h"

namespace tools {

struct ExportArguments {
  std::string format = "bdf";
  std::string output = "-";
};

// The `export` command of the command line.
Command ExportCommand();

// Writes the font file whole or not at all. Throws UsageError or Failure.
void Export(const ExportArguments& arguments);

}  // namespace tools
