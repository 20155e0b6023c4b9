// The shell completions of `varnok52` (bash, zsh, fish), written from its command table by the
// build, so that a command, option or value added to the table is offered by every shell.
#pragma once

#include <string>

#include "tools/cli/command_parser.h"

namespace cli {

// Each a script as the shell's completion folder takes it. std::invalid_argument when a name or
// value holds a character a shell would read as syntax.
std::string BashCompletion(const CommandTable& table);
std::string ZshCompletion(const CommandTable& table);
std::string FishCompletion(const CommandTable& table);

}  // namespace cli
