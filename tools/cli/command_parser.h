// The varnok52 command line: commands with their options and operands, parsed, explained in help
// text wrapped at 80 columns, and every mistake reported in one sentence of the tool's own.
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace cli {

// What the shell completions offer for a value: a few fixed words, or file names, or nothing.
struct Completion {
  std::vector<std::string> words;
  bool files = false;
};

// An option, said once: the help shows its names, value and explanation, and a missing or wrong
// value is the error "NAME: expected EXPECTS[, got "VALUE"]" with NAME as the user wrote it.
// tools/cli/command_line.h makes them from the value kinds the commands share.
struct Option {
  std::vector<std::string> names;  // "-o", "--output"
  std::string value;               // its value's name in help ("FILE"), empty for a flag
  std::string expects;             // what the value must be ("a whole number from 1 to 16")
  std::string help;
  // Takes the value (empty for a flag); false when it is not what `expects` says.
  std::function<bool(const std::string& value)> set;
  Completion completion;
};

struct Command {
  std::string name;
  std::string summary;  // one sentence for the list of commands
  std::string description;
  std::string operand;  // the operands' name in help ("TEXT"), empty when it takes none
  std::string operandHelp;
  std::size_t minOperands = 0;
  std::size_t maxOperands = 0;
  Completion operandCompletion;
  std::vector<Option> options;
  std::string footer;
  std::function<void(const std::vector<std::string>& operands)> run;  // throws UsageError, Failure
};

// Parses argv against `commands` (plus `help`, --help and --version) and runs the command named.
// Returns the exit status: 0, 1 for a Failure, 2 for a usage error; messages go to standard error
// as "varnok52: ...".
int RunCommandLine(int argc, char** argv, const std::vector<Command>& commands,
                   const std::string& version);

// Everything the command line takes, as its help and the completions list it: `commands` and
// then `help`, each with -h/--help as its last option, and the options of the tool itself.
struct CommandTable {
  std::vector<Command> commands;
  std::vector<Option> toolOptions;
};
CommandTable FullCommandTable(std::vector<Command> commands);

// The names of `commands`, and every name of `options`, in their order.
std::vector<std::string> CommandNames(const std::vector<Command>& commands);
std::vector<std::string> OptionNames(const std::vector<Option>& options);

}  // namespace cli
