#include "tools/export_font.h"

#include <algorithm>
#include <memory>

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

Command ExportCommand() {
  const auto arguments = std::make_shared<ExportArguments>();
  return {
      .name = "export",
      .summary = "Write the font as a BDF, PCF, OTB, TrueType or WOFF2 font file.",
      .description =
          "Writes the font file of the format asked for, the very file the package "
          "installs, whole or not at all.",
      .operand = "",
      .operandHelp = "",
      .minOperands = 0,
      .maxOperands = 0,
      .options =
          {
              {{"--format"},
               "FORMAT",
               FormatNames(),
               "Font format: bdf (default), pcf, otb (bitmap OpenType), ttf or woff2.",
               [arguments](const std::string& value) { arguments->format = value; }},
              {{"-o", "--output"},
               "FILE",
               "a file name, or - for standard output",
               "File to write, - for standard output (default).",
               [arguments](const std::string& value) { arguments->output = value; }},
          },
      .footer = "",
      .run = [arguments](const std::vector<std::string>&) { Export(*arguments); },
  };
}

void Export(const ExportArguments& arguments) {
  const auto file = std::find_if(FontFiles.begin(), FontFiles.end(), [&](const FontFile& font) {
    return font.format == arguments.format;
  });
  if (file == FontFiles.end()) {
    throw UsageError("--format: expected " + FormatNames() + ", got " + Quoted(arguments.format));
  }
  if (arguments.output.empty()) throw UsageError("-o: expected a file name");
  // Only BDF is text; the others would fill the terminal with control bytes.
  if (file->format != "bdf") RefuseTerminal(arguments.output, arguments.format + " font");
  WriteOutput(arguments.output, file->bytes);
}

}  // namespace tools
