// `varnok52 export`: the font in each of its formats (tools/font_files/font_files.h), the very
// files the package installs.
#pragma once

#include <string>

#include "tools/cli/command_parser.h"
#include "tools/font_files/font_files.h"

namespace commands {

struct ExportArguments {
  const font_files::FontFile* file = nullptr;  // none: the one -o's extension names, else BDF
  std::string output = "-";
};

// The `export` command of the command line.
cli::Command ExportCommand();

// Writes the font file whole or not at all. Throws UsageError or Failure.
void Export(const ExportArguments& arguments);

}  // namespace commands
