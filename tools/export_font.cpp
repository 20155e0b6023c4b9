#include "tools/export_font.h"

#include <unistd.h>

#include <algorithm>

#include "tools/command_line.h"
#include "tools/font_files.h"

namespace tools {
namespace {

std::string FormatNames() {
  std::string names;
  for (std::size_t i = 0; i < FontFiles.size(); ++i) {
    if (i > 0) names += i + 1 == FontFiles.size() ? " or " : ", ";
    names += FontFiles[i].format;
  }
  return names;
}

}  // namespace

CLI::App* AddExportCommand(CLI::App& app, ExportArguments& arguments) {
  CLI::App* command = app.add_subcommand(
      "export", "Write the font as a BDF, PCF, OTB, TrueType or WOFF2 font file.");
  command
      ->add_option("--format", arguments.format,
                   "Font format: bdf (default), pcf, otb (bitmap OpenType), ttf or woff2")
      ->type_name("FORMAT");
  command
      ->add_option("-o,--output", arguments.output,
                   "File to write, - for standard output "
                   "(default)")
      ->type_name("FILE");
  return command;
}

void Export(const ExportArguments& arguments) {
  const auto file = std::find_if(FontFiles.begin(), FontFiles.end(), [&](const FontFile& font) {
    return font.format == arguments.format;
  });
  if (file == FontFiles.end()) {
    throw UsageError("--format: expected " + FormatNames() + ", got \"" + arguments.format + "\"");
  }
  if (arguments.output.empty()) throw UsageError("-o: expected a file name");
  // Only BDF is text; the others would fill the terminal with control bytes.
  if (arguments.output == "-" && file->format != "bdf" && isatty(STDOUT_FILENO)) {
    throw UsageError("standard output is a terminal: give -o FILE for the " + arguments.format +
                     " font, or redirect it");
  }
  WriteOutput(arguments.output, file->bytes);
}

}  // namespace tools
