/*
 * Gathers the commands from their factory functions into a new table, whose order callers see as
 * listed here.
 */
#include "tools/commands/commands.h"

#include "tools/commands/export_font.h"
#include "tools/commands/render.h"
#include "tools/commands/screenshot.h"
#include "tools/commands/sheet.h"

namespace commands {

std::vector<cli::Command> ToolCommands() {
  return {ScreenshotCommand(), RenderCommand(), ExportCommand(), SheetCommand()};
}

}  // namespace commands
