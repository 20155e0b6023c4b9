/*
 * Turns the program's arguments into one command's run and an exit status, and builds the help
 * texts from the same command table. RunCommandLine picks the command by the first argument and
 * hands the rest to Run, which stores option values through the options' set callbacks before it
 * calls the command's run callback. Problems travel upwards as UsageError or Failure, and
 * RunCommandLine alone turns them into a line on standard error and a status. The help command is
 * kept apart from the table and is answered by Run itself.
 */
#include "tools/command_parser.h"

#include <algorithm>
#include <cstdio>
#include <new>
#include <optional>
#include <set>

#include "platform/out_of_memory.h"
#include "tools/command_line.h"

namespace tools {
namespace {

constexpr std::size_t HelpWidth = 80;
constexpr std::size_t HelpColumn = 24;  // where the explanations in a list start

// `text`, which starts at `column`, as lines of at most `width` columns broken at spaces, every
// line after the first `indent` columns in; a "\n" in `text` starts a new line. A word longer
// than a line stays whole.
std::string Wrapped(const std::string& text, std::size_t column, std::size_t indent) {
  std::string out;
  bool lineEmpty = true;
  // The bound includes text.size(): there the search finds nothing, end becomes text.size(), and a
  // last, empty word is taken before start moves past the end.
  for (std::size_t start = 0; start <= text.size();) {
    const std::size_t end = std::min(text.find_first_of(" \n", start), text.size());
    const std::string word = text.substr(start, end - start);
    // The 1 is the space before the word. From column 70 a word of 9 ends at 80 and stays; one of
    // 10 would reach 81 and moves down. On an empty line the test is skipped, since moving an
    // overlong word down would gain nothing.
    if (!lineEmpty && column + 1 + word.size() > HelpWidth) {
      out += "\n" + std::string(indent, ' ');
      column = indent;
      lineEmpty = true;
    }
    if (!lineEmpty) {
      out += ' ';
      ++column;
    }
    out += word;
    column += word.size();
    lineEmpty = false;
    if (end < text.size() && text[end] == '\n') {
      out += "\n" + std::string(indent, ' ');
      column = indent;
      lineEmpty = true;
    }
    start = end + 1;
  }
  return out;
}

// One entry of a list: the term, then its explanation from HelpColumn, on a line of its own
// when the term reaches that far.
std::string ListEntry(const std::string& term, const std::string& explanation) {
  std::string entry = "  " + term;
  // The 2 is the least gap after the term: a term of 20 characters makes 22 + 2 = 24 and still
  // fits, one of 21 sends its explanation to the next line.
  if (entry.size() + 2 > HelpColumn) {
    entry += "\n" + std::string(HelpColumn, ' ');
  } else {
    entry += std::string(HelpColumn - entry.size(), ' ');
  }
  return entry + Wrapped(explanation, HelpColumn, HelpColumn) + "\n";
}

std::string Paragraph(const std::string& text) {
  return Wrapped(text, 0, 0) + "\n";
}

// Brackets mean the operand may be left out, dots that it may repeat: 0 to 1 gives " [COMMAND]", 1
// to 1 gives " COMMAND", 0 to many gives " [COMMAND...]".
std::string OperandSynopsis(const Command& command) {
  if (command.maxOperands == 0) return "";
  const std::string many = command.maxOperands > 1 ? "..." : "";
  if (command.minOperands == 0) return " [" + command.operand + many + "]";
  return " " + command.operand + many;
}

// Stands outside the table, so ToolHelp, Help and RunCommandLine each deal with it by name. Its
// run is empty and must not be called.
const Command HelpCommand = {
    .name = "help",
    .summary = "Show the help of varnok52 or of one command.",
    .description = "Shows what varnok52 does and its commands, or the options of COMMAND.",
    .operand = "COMMAND",
    .operandHelp = "The command to explain.",
    .minOperands = 0,
    .maxOperands = 1,
    .options = {},
    .footer = "",
    .run = {},
};

std::string ToolHelp(const std::vector<Command>& commands) {
  std::string help = "Usage: varnok52 COMMAND [OPTIONS] [ARGUMENTS]\n\n";
  help += Paragraph("Shows and uses the VARNOK52 glyph font.") + "\nCommands:\n";
  for (const Command& command : commands) help += ListEntry(command.name, command.summary);
  help += ListEntry(HelpCommand.name, HelpCommand.summary);
  help += "\nOptions:\n";
  help += ListEntry("-h, --help", "Show this help.");
  help += ListEntry("--version", "Show the version.");
  return help + "\n" + Paragraph("Run 'varnok52 help COMMAND' for the options of a command.");
}

std::string CommandHelp(const Command& command) {
  std::string help = "Usage: varnok52 " + command.name;
  if (!command.options.empty()) help += " [OPTIONS]";
  help += OperandSynopsis(command) + "\n\n" + Paragraph(command.description);
  if (!command.operand.empty()) {
    help += "\nArguments:\n" + ListEntry(command.operand, command.operandHelp);
  }
  help += "\nOptions:\n";
  for (const Option& option : command.options) {
    std::string term;
    for (const std::string& name : option.names) term += (term.empty() ? "" : ", ") + name;
    if (!option.value.empty()) term += " " + option.value;
    help += ListEntry(term, option.help);
  }
  help += ListEntry("-h, --help", "Show this help.");
  if (!command.footer.empty()) help += "\n" + Paragraph(command.footer);
  return help;
}

// Help goes to standard output; a failed write there (a full disk) is a failure. A closed pipe
// ends the program quietly by SIGPIPE, as it does other tools, unless SIGPIPE was ignored on
// entry: then it fails here too.
int Print(const std::string& text) {
  // fwrite may only fill the buffer of stdio; the flush brings a write error out here, while the
  // exit status can still tell of it.
  if (std::fwrite(text.data(), 1, text.size(), stdout) != text.size() || std::fflush(stdout) != 0) {
    throw Failure("cannot write standard output");
  }
  return 0;
}

// The pointer leads into `commands` and holds only while that vector is unchanged; null means no
// command has the name.
const Command* Find(const std::vector<Command>& commands, const std::string& name) {
  const auto found = std::find_if(commands.begin(), commands.end(),
                                  [&](const Command& command) { return command.name == name; });
  return found == commands.end() ? nullptr : &*found;
}

std::string CommandNames(const std::vector<Command>& commands) {
  std::string names;
  for (const Command& command : commands) names += (names.empty() ? "" : ", ") + command.name;
  return names;
}

int Help(const std::vector<std::string>& operands, const std::vector<Command>& commands) {
  if (operands.empty()) return Print(ToolHelp(commands));
  // Asked before Find, which searches the table only and would not know "help".
  if (operands[0] == HelpCommand.name) return Print(CommandHelp(HelpCommand));
  const Command* command = Find(commands, operands[0]);
  if (!command) {
    throw UsageError("help: unknown command " + Quoted(operands[0]) + " (the commands are " +
                     CommandNames(commands) + ")");
  }
  return Print(CommandHelp(*command));
}

// Parses one command's arguments (those after its name), sets its options and runs it.
int Run(const Command& command, const std::vector<std::string>& args,
        const std::vector<Command>& commands) {
  std::vector<std::string> operands;
  // Holds the options' addresses, not the names used, so two names of one option count as the same
  // option given twice.
  std::set<const Option*> given;
  bool optionsEnded = false;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    if (!optionsEnded && arg == "--") {
      optionsEnded = true;
      continue;
    }
    // A lone "-" and an empty argument are operands too, and after "--" everything is.
    if (optionsEnded || arg.size() < 2 || arg[0] != '-') {
      operands.push_back(arg);
      continue;
    }
    // Help wins as soon as it is met: later arguments are not looked at, but a mistake before it
    // has already thrown.
    if (arg == "-h" || arg == "--help") return Print(CommandHelp(command));

    const bool isLong = arg.starts_with("--");
    // "--size=4x5" splits at the '=', "-ofile" after two characters into "-o" and "file". A long
    // option without '=' gives npos, which makes the whole argument the name and fails the test
    // for a value below.
    const std::size_t split = isLong ? arg.find('=') : 2;
    const std::string name = arg.substr(0, split);
    std::optional<std::string> value;
    if (split < arg.size()) value = arg.substr(split + (isLong ? 1 : 0));

    const auto matches = [&](const Option& option) {
      return std::find(option.names.begin(), option.names.end(), name) != option.names.end();
    };
    const auto option = std::find_if(command.options.begin(), command.options.end(), matches);
    if (option == command.options.end()) {
      const bool looksLikeText = !isLong && command.maxOperands > 0;
      throw UsageError(command.name + ": unknown option " + name +
                       (looksLikeText
                            ? " (put -- before " + command.operand + " that starts with '-')"
                            : " (see 'varnok52 help " + command.name + "')"));
    }
    if (!given.insert(&*option).second) throw UsageError(name + ": given more than once");
    if (option->value.empty()) {
      if (value) throw UsageError(name + ": takes no value, got " + Quoted(*value));
      option->set("");
      continue;
    }
    if (!value) {
      if (i + 1 == args.size()) throw UsageError(name + ": expected " + option->expects);
      // The next argument is taken whatever it looks like, so a negative number needs no '=', and
      // a "--" here is a value, not the end of the options.
      value = args[++i];
    }
    if (!option->set(*value)) {
      throw UsageError(name + ": expected " + option->expects + ", got " + Quoted(*value));
    }
  }

  // Must come before the general path, which ends in calling run.
  if (command.name == HelpCommand.name) {
    if (operands.size() > 1) {
      throw UsageError("help: unexpected argument " + Quoted(operands[1]) +
                       " (it takes one COMMAND)");
    }
    return Help(operands, commands);
  }
  if (operands.size() < command.minOperands) {
    throw UsageError(command.name + ": " + command.operand + " is required");
  }
  if (operands.size() > command.maxOperands) {
    // Index maxOperands is the first operand too many; it exists because the size was just found
    // to be larger.
    throw UsageError(command.name + ": unexpected argument " +
                     Quoted(operands[command.maxOperands]) + " (it takes " +
                     (command.maxOperands == 0 ? "none" : "one " + command.operand) + ")");
  }
  // Reached only once every argument has been accepted, so a usage error never leaves a command
  // half done.
  command.run(operands);
  return 0;
}

// Hands `status` back so that a catch block can report and return in one statement.
int Report(const std::string& message, int status) {
  std::fprintf(stderr, "varnok52: %s\n", text::Printable(message).c_str());
  return status;
}

}  // namespace

int RunCommandLine(int argc, char** argv, const std::vector<Command>& commands,
                   const std::string& version) {
  os::EndOnOutOfMemory();  // for threads; the main thread's failures are caught below
  try {
    // With an argc of 0 both ends are argv and the list is empty; otherwise the program's name is
    // skipped.
    const std::vector<std::string> args(argv + std::min(argc, 1), argv + argc);
    if (args.empty()) throw UsageError("no command given (try 'varnok52 help')");
    const std::string& first = args[0];
    if (first == "-h" || first == "--help") return Print(ToolHelp(commands));
    if (first == "--version") return Print("varnok52 " + version + "\n");
    // Comes after the options valid without a command, as those start with '-' too.
    if (first.starts_with("-"))
      throw UsageError("unknown option " + first + " (try 'varnok52 help')");
    const Command* command = first == HelpCommand.name ? &HelpCommand : Find(commands, first);
    if (!command) throw UsageError("unknown command " + Quoted(first) + " (try 'varnok52 help')");
    return Run(*command, {args.begin() + 1, args.end()}, commands);
  } catch (const UsageError& error) {
    return Report(error.what(), UsageStatus);
  } catch (const Failure& error) {
    return Report(error.what(), FailureStatus);
  } catch (const std::bad_alloc&) {
    // Unwound to here: a terminal taken over is given back, no output file was touched.
    os::ReportOutOfMemory("varnok52", "the output");
    return FailureStatus;
  }
}

}  // namespace tools
