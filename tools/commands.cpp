/*
 * Builds the table afresh on each call by asking every command's own factory function.
 */
#include "tools/commands.h"

#include "tools/export_font.h"
#include "tools/render.h"
#include "tools/screenshot.h"
#include "tools/sheet.h"

namespace tools {

std::vector<Command> ToolCommands() {
  return {ScreenshotCommand(), RenderCommand(), ExportCommand(), SheetCommand()};
}

}  // namespace tools
