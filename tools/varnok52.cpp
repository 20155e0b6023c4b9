// varnok52: the VARNOK52 font as a command-line tool.
#include "tools/command_parser.h"
#include "tools/commands.h"

int main(int argc, char** argv) {
  return tools::RunCommandLine(argc, argv, tools::ToolCommands(), VARNOK52_VERSION);
}
