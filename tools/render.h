// `varnok52 render`: any text drawn with the font, exactly as the demo draws its lines.
#pragma once

#include <CLI/CLI.hpp>

#include <optional>
#include <string>

namespace tools {

// The command's arguments as given; Render checks them.
struct RenderArguments {
  std::string text;
  std::string colour = "15";
  std::string spacing = "1";
  std::string at = "0,0";
  std::optional<std::string> size;  // none: fitted to the text
  std::string palette = "grey";
  std::optional<std::string> output;        // none: shown in the terminal
  std::optional<std::string> terminalMode;  // none: the terminal's best
};

CLI::App* AddRenderCommand(CLI::App& app, RenderArguments& arguments);

// Draws the text on a fresh screen and writes or shows it. Throws UsageError or Failure.
void Render(const RenderArguments& arguments);

}  // namespace tools
