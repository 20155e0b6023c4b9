#include "tools/export_font.h"

#include <memory>
#include <utility>
#include <vector>

#include "tools/command_line.h"
#include "tools/font_files.h"

namespace tools {
namespace {

// The formats by name, BDF first.
ValueKind<const FontFile*> FormatValue() {
  std::vector<std::pair<std::string, const FontFile*>> formats;
  for (const FontFile& file : FontFiles) formats.emplace_back(file.format, &file);
  return ChoiceValue(std::move(formats), "FORMAT");
}

// "Font format: bdf (the default), pcf (X11), ...": each format and what it is.
std::string FormatHelp() {
  std::vector<std::string> formats;
  for (const FontFile& file : FontFiles) {
    formats.push_back(std::string(file.format) + " (" + std::string(file.description) + ")");
  }
  return "Font format: " + ChoiceList(formats) + ".";
}

}  // namespace

Command ExportCommand() {
  const auto arguments = std::make_shared<ExportArguments>();
  return {
      .name = "export",
      .summary = "Write the font as a bitmap, outline, colour, web, FIGlet or toilet font file.",
      .description =
          "Writes the font file of the format asked for, the very file the package "
          "installs, whole or not at all.",
      .operand = "",
      .operandHelp = "",
      .minOperands = 0,
      .maxOperands = 0,
      .operandCompletion = {},
      .options =
          {
              ValueOption({"--format"}, FormatValue(), FormatHelp(),
                          [arguments](const FontFile* file) { arguments->file = file; }),
              OutputOption(
                  [arguments](std::string output) { arguments->output = std::move(output); }),
          },
      .footer = "",
      .run = [arguments](const std::vector<std::string>&) { Export(*arguments); },
  };
}

void Export(const ExportArguments& arguments) {
  const FontFile& file = *arguments.file;
  if (file.binary) RefuseTerminal(arguments.output, std::string(file.format) + " font");
  WriteOutput(arguments.output, file.bytes);
}

}  // namespace tools
