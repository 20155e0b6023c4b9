// The commands of `varnok52`, in the order its help lists them: the one table the command line,
// its help and the shell completions are made from.
#pragma once

#include <vector>

#include "tools/command_parser.h"

namespace tools {

std::vector<Command> ToolCommands();

}  // namespace tools
