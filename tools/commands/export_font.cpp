#include "tools/commands/export_font.h"

#include <memory>
#include <utility>
#include <vector>

#include "tools/cli/command_line.h"
#include "tools/font_files/font_files.h"

namespace commands {
namespace {

// The formats by name, BDF first.
cli::ValueKind<const font_files::FontFile*> FormatValue() {
  std::vector<std::pair<std::string, const font_files::FontFile*>> formats;
  for (const font_files::FontFile& file : font_files::FontFiles)
    formats.emplace_back(file.format, &file);
  return cli::ChoiceValue(std::move(formats), "FORMAT");
}

// "Font format: bdf (the default), pcf (X11), ...": each format and what it is.
std::string FormatHelp() {
  std::vector<std::string> formats;
  for (const font_files::FontFile& file : font_files::FontFiles) {
    formats.push_back(std::string(file.format) + " (" + std::string(file.description) + ")");
  }
  return "Font format: " + cli::ChoiceList(formats) +
         ". Without it, the format -o's file name ends in (.ttf), else bdf.";
}

}  // namespace

cli::Command ExportCommand() {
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
              cli::ValueOption(
                  {"--format"}, FormatValue(), FormatHelp(),
                  [arguments](const font_files::FontFile* file) { arguments->file = file; }),
              cli::OutputOption(
                  [arguments](std::string output) { arguments->output = std::move(output); }),
          },
      .footer = "",
      .run = [arguments](const std::vector<std::string>&) { Export(*arguments); },
  };
}

namespace {

// The format -o's file name names (".ttf"), BDF for a name without an extension. A variant
// ("ramp-ttf") has its kind's extension, which names the plain format, listed first.
const font_files::FontFile& FormatOfName(const std::string& path) {
  std::vector<std::string> extensions;
  for (const font_files::FontFile& file : font_files::FontFiles) {
    extensions.push_back("." + std::string(file.format.substr(file.format.rfind('-') + 1)));
  }
  return font_files::FontFiles[cli::ExtensionIn(path, extensions).value_or(0)];
}

}  // namespace

void Export(const ExportArguments& arguments) {
  const font_files::FontFile& file =
      arguments.file ? *arguments.file : FormatOfName(arguments.output);
  if (file.binary) cli::RefuseTerminal(arguments.output, std::string(file.format) + " font");
  cli::WriteOutput(arguments.output, file.bytes);
}

}  // namespace commands
