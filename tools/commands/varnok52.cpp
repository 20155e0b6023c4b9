// varnok52: the VARNOK52 font as a command-line tool.
#include "tools/cli/command_parser.h"
#include "tools/commands/commands.h"

int main(int argc, char** argv) {
  return cli::RunCommandLine(argc, argv, commands::ToolCommands(), VARNOK52_VERSION);
}
