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
  return "Font format: " + ChoiceList(formats) +
         ". Without it, the format -o's file name ends in (.ttf), else bdf.";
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

namespace {

// The format -o's file name names (".ttf"), BDF for a name without an extension. A variant
// ("ramp-ttf") has its kind's extension, which names the plain format, listed first.
const FontFile& FormatOfName(const std::string& path) {
  std::vector<std::string> extensions;
  for (const FontFile& file : FontFiles) {
    extensions.push_back("." + std::string(file.format.substr(file.format.rfind('-') + 1)));
  }
  return FontFiles[ExtensionIn(path, extensions).value_or(0)];
}

}  // namespace

void Export(const ExportArguments& arguments) {
  const FontFile& file = arguments.file ? *arguments.file : FormatOfName(arguments.output);
  if (file.binary) RefuseTerminal(arguments.output, std::string(file.format) + " font");
  WriteOutput(arguments.output, file.bytes);
}

}  // namespace tools
