// `varnok52 render`: any text drawn with the font, exactly as the demo draws its lines, as a PNG,
// text art, coloured text art or SVG, or shown on the terminal.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "platform/devices/terminal/modes.h"
#include "tools/cli/command_parser.h"
#include "tools/commands/picture_output.h"
#include "tools/picture/text_picture.h"

namespace commands {

// The command's options as read.
struct RenderArguments {
  picture::TextOptions text;
  bool colourAsked = false;  // --colour, --ink or --background given
  std::optional<int> width;  // 0: no wrapping; none: PictureOutput::defaultColumns
  picture::Align align = picture::Align::Left;
  std::optional<Format> format;       // none: shown on a terminal, else txt; png with -o
  std::optional<std::string> output;  // none: standard output
  std::optional<terminal::TerminalMode> terminalMode;  // none: the terminal's best
  std::optional<terminal::ColourDepth> colours;        // none: as the environment tells
  bool quiet = false;
};

// The `render` command of the command line.
cli::Command RenderCommand();

// Draws the text (the operands joined with spaces, or all of standard input without its final
// newline) and writes or shows it. Throws UsageError or Failure.
void Render(const RenderArguments& arguments, const std::vector<std::string>& text);

}  // namespace commands
