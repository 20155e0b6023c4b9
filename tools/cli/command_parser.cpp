#include "tools/cli/command_parser.h"

#include <algorithm>
#include <cstdio>
#include <new>
#include <optional>
#include <set>

#include "platform/os/out_of_memory.h"
#include "tools/cli/command_line.h"

namespace cli {
namespace {

constexpr std::size_t HelpWidth = 80;
constexpr std::size_t HelpColumn = 24;  // where the explanations in a list start

// `text`, which starts at `column`, as lines of at most `width` columns broken at spaces, every
// line after the first `indent` columns in; a "\n" in `text` starts a new line. A word longer
// than a line stays whole.
std::string Wrapped(const std::string& text, std::size_t column, std::size_t indent) {
  std::string out;
  bool lineEmpty = true;
  for (std::size_t start = 0; start <= text.size();) {
    const std::size_t end = std::min(text.find_first_of(" \n", start), text.size());
    const std::string word = text.substr(start, end - start);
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

std::string OperandSynopsis(const Command& command) {
  if (command.maxOperands == 0) return "";
  const std::string many = command.maxOperands > 1 ? "..." : "";
  if (command.minOperands == 0) return " [" + command.operand + many + "]";
  return " " + command.operand + many;
}

const Command HelpCommand = {
    .name = "help",
    .summary = "Show the help of varnok52 or of one command.",
    .description = "Shows what varnok52 does and its commands, or the options of COMMAND.",
    .operand = "COMMAND",
    .operandHelp = "The command to explain.",
    .minOperands = 0,
    .maxOperands = 1,
    .operandCompletion = {},
    .options = {},
    .footer = "",
    .run = {},
};

// Taken by the tool and by every command, before any other option.
Option HelpOption(const std::string& help) {
  return FlagOption({"-h", "--help"}, help, [] {});
}

std::string OptionTerm(const Option& option) {
  std::string term;
  for (const std::string& name : option.names) term += (term.empty() ? "" : ", ") + name;
  if (!option.value.empty()) term += " " + option.value;
  return term;
}

std::string ToolHelp(const CommandTable& table) {
  std::string help = "Usage: varnok52 COMMAND [OPTIONS] [ARGUMENTS]\n\n";
  help += Paragraph("Shows and uses the VARNOK52 glyph font.") + "\nCommands:\n";
  for (const Command& command : table.commands) help += ListEntry(command.name, command.summary);
  help += "\nOptions:\n";
  for (const Option& option : table.toolOptions) help += ListEntry(OptionTerm(option), option.help);
  return help + "\n" + Paragraph("Run 'varnok52 help COMMAND' for the options of a command.");
}

std::string CommandHelp(const Command& command) {
  std::string help = "Usage: varnok52 " + command.name;
  if (command.options.size() > 1) help += " [OPTIONS]";  // more than -h/--help
  help += OperandSynopsis(command) + "\n\n" + Paragraph(command.description);
  if (!command.operand.empty()) {
    help += "\nArguments:\n" + ListEntry(command.operand, command.operandHelp);
  }
  help += "\nOptions:\n";
  for (const Option& option : command.options) help += ListEntry(OptionTerm(option), option.help);
  if (!command.footer.empty()) help += "\n" + Paragraph(command.footer);
  return help;
}

// Help goes to standard output; a failed write there (a full disk) is a failure. A closed pipe
// ends the program quietly by SIGPIPE, as it does other tools, unless SIGPIPE was ignored on
// entry: then it fails here too.
int Print(const std::string& text) {
  if (std::fwrite(text.data(), 1, text.size(), stdout) != text.size() || std::fflush(stdout) != 0) {
    throw Failure("cannot write standard output");
  }
  return 0;
}

const Command* Find(const std::vector<Command>& commands, const std::string& name) {
  const auto found = std::find_if(commands.begin(), commands.end(),
                                  [&](const Command& command) { return command.name == name; });
  return found == commands.end() ? nullptr : &*found;
}

// How many single-character edits (insert, delete, replace, swap two neighbours) turn `a` into
// `b`.
std::size_t EditDistance(std::string_view a, std::string_view b) {
  std::vector<std::vector<std::size_t>> d(a.size() + 1, std::vector<std::size_t>(b.size() + 1));
  for (std::size_t i = 0; i <= a.size(); ++i) d[i][0] = i;
  for (std::size_t j = 0; j <= b.size(); ++j) d[0][j] = j;
  for (std::size_t i = 1; i <= a.size(); ++i) {
    for (std::size_t j = 1; j <= b.size(); ++j) {
      d[i][j] = std::min(
          {d[i - 1][j] + 1, d[i][j - 1] + 1, d[i - 1][j - 1] + (a[i - 1] == b[j - 1] ? 0 : 1)});
      if (i > 1 && j > 1 && a[i - 1] == b[j - 2] && a[i - 2] == b[j - 1]) {
        d[i][j] = std::min(d[i][j], d[i - 2][j - 2] + 1);
      }
    }
  }
  return d[a.size()][b.size()];
}

// " (did you mean NAME?)" for the one of `names` nearest to `typed`, dashes aside, when it is
// near enough to be a slip: at most one edit in two characters, and never for a single letter.
std::string NearestName(const std::string& typed, const std::vector<std::string>& names) {
  const auto stem = [](std::string_view name) { return name.substr(name.find_first_not_of('-')); };
  if (typed.find_first_not_of('-') == std::string::npos) return "";
  const std::string_view typedStem = stem(typed);
  const std::string* nearest = nullptr;
  std::size_t best = typedStem.size() / 2 + 1;
  for (const std::string& name : names) {
    const std::string_view nameStem = stem(name);
    // At least as many edits as the lengths differ by: a long argument is never compared whole.
    const std::size_t apart =
        std::max(typedStem.size(), nameStem.size()) - std::min(typedStem.size(), nameStem.size());
    if (apart >= best) continue;
    const std::size_t distance = EditDistance(typedStem, nameStem);
    if (distance < best) {
      best = distance;
      nearest = &name;
    }
  }
  return nearest ? " (did you mean " + *nearest + "?)" : "";
}

int Help(const std::vector<std::string>& operands, const CommandTable& table) {
  if (operands.empty()) return Print(ToolHelp(table));
  const Command* command = Find(table.commands, operands[0]);
  if (!command) {
    const std::string nearest = NearestName(operands[0], CommandNames(table.commands));
    std::string names;
    for (const std::string& name : CommandNames(table.commands)) {
      names += (names.empty() ? "" : ", ") + name;
    }
    throw UsageError("help: unknown command " + Quoted(operands[0]) +
                     (nearest.empty() ? " (the commands are " + names + ")" : nearest));
  }
  return Print(CommandHelp(*command));
}

// Parses one command's arguments (those after its name), sets its options and runs it.
int Run(const Command& command, const std::vector<std::string>& args, const CommandTable& table) {
  std::vector<std::string> operands;
  std::set<const Option*> given;
  bool optionsEnded = false;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    if (!optionsEnded && arg == "--") {
      optionsEnded = true;
      continue;
    }
    if (optionsEnded || arg.size() < 2 || arg[0] != '-') {
      operands.push_back(arg);
      continue;
    }
    if (arg == "-h" || arg == "--help") return Print(CommandHelp(command));

    const bool isLong = arg.starts_with("--");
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
      const std::string nearest = NearestName(name, OptionNames(command.options));
      throw UsageError(command.name + ": unknown option " + name +
                       (!nearest.empty() ? nearest
                        : looksLikeText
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
      value = args[++i];
    }
    if (!option->set(*value)) {
      throw UsageError(name + ": expected " + option->expects + ", got " + Quoted(*value));
    }
  }

  if (command.name == HelpCommand.name) {
    if (operands.size() > 1) {
      throw UsageError("help: unexpected argument " + Quoted(operands[1]) +
                       " (it takes one COMMAND)");
    }
    return Help(operands, table);
  }
  if (operands.size() < command.minOperands) {
    throw UsageError(command.name + ": " + command.operand + " is required");
  }
  if (operands.size() > command.maxOperands) {
    throw UsageError(command.name + ": unexpected argument " +
                     Quoted(operands[command.maxOperands]) + " (it takes " +
                     (command.maxOperands == 0 ? "none" : "one " + command.operand) + ")");
  }
  command.run(operands);
  return 0;
}

}  // namespace

std::vector<std::string> CommandNames(const std::vector<Command>& commands) {
  std::vector<std::string> names;
  for (const Command& command : commands) names.push_back(command.name);
  return names;
}

std::vector<std::string> OptionNames(const std::vector<Option>& options) {
  std::vector<std::string> names;
  for (const Option& option : options)
    names.insert(names.end(), option.names.begin(), option.names.end());
  return names;
}

CommandTable FullCommandTable(std::vector<Command> commands) {
  commands.push_back(HelpCommand);
  commands.back().operandCompletion.words = CommandNames(commands);
  for (Command& command : commands) command.options.push_back(HelpOption("Show this help."));
  return {.commands = std::move(commands),
          .toolOptions = {HelpOption("Show this help, or with COMMAND that of COMMAND."),
                          FlagOption({"--version"}, "Show the version.", [] {})}};
}

int RunCommandLine(int argc, char** argv, const std::vector<Command>& commands,
                   const std::string& version) {
  os::EndOnOutOfMemory();  // for threads; the main thread's failures are caught below
  try {
    const CommandTable table = FullCommandTable(commands);
    const std::vector<std::string> args(argv + std::min(argc, 1), argv + argc);
    if (args.empty()) throw UsageError("no command given (try 'varnok52 help')");
    const std::string& first = args[0];
    const std::vector<std::string> rest(args.begin() + 1, args.end());
    // --help COMMAND is help COMMAND, as in git and cargo.
    if (first == "-h" || first == "--help") return Run(*Find(table.commands, "help"), rest, table);
    if (first == "--version") return Print("varnok52 " + version + "\n");
    if (first.starts_with("-")) {
      const std::string nearest = NearestName(first, OptionNames(table.toolOptions));
      throw UsageError("unknown option " + first +
                       (nearest.empty() ? " (try 'varnok52 help')" : nearest));
    }
    const Command* command = Find(table.commands, first);
    if (!command) {
      const std::string nearest = NearestName(first, CommandNames(table.commands));
      throw UsageError("unknown command " + Quoted(first) +
                       (nearest.empty() ? " (try 'varnok52 help')" : nearest));
    }
    return Run(*command, rest, table);
  } catch (const UsageError& error) {
    Report(error.what());
    return UsageStatus;
  } catch (const Failure& error) {
    Report(error.what());
    return FailureStatus;
  } catch (const std::bad_alloc&) {
    // Unwound to here: a terminal taken over is given back, no output file was touched.
    os::ReportOutOfMemory(ToolName, "the output");
    return FailureStatus;
  }
}

}  // namespace cli
