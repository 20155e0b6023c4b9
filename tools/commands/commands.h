// The commands of `varnok52`, in the order its help lists them: the one table the command line,
// its help and the shell completions are made from.
#pragma once

#include <vector>

#include "tools/cli/command_parser.h"

namespace commands {

std::vector<cli::Command> ToolCommands();

}  // namespace commands
