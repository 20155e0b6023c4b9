/*
 * Turns the command table into one completion script per shell, as text it returns without writing
 * a file. Each generator walks the commands and their options, collects the shell's lines or case
 * arms in strings, and splices them into a fixed script. Names and fixed words pass through Word,
 * which throws on any character outside its list, so a bad entry stops the script from being made.
 * Help texts are cut to a short phrase by Description and then quoted by the rules of the shell
 * that will read them.
 */
#include "tools/cli/completions.h"

#include <stdexcept>
#include <string_view>
#include <vector>

namespace cli {
namespace {

// A name or value as each shell takes it unquoted in a word list.
const std::string& Word(const std::string& word) {
  constexpr std::string_view Allowed =
      "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789-_.#+";
  // The space, ':' and '=' are not in the list, and the scripts rely on that: words are joined
  // with spaces, and ':' separates the fields of the bash patterns and zsh specifications.
  if (word.empty() || word.find_first_not_of(Allowed) != std::string::npos) {
    throw std::invalid_argument("not a plain word for the completions: \"" + word + "\"");
  }
  // This is the caller's own string, not a copy, so a temporary passed in lasts only to the end of
  // the caller's full expression.
  return word;
}

// The first sentence of a help text without what it says in brackets (defaults, ranges) and
// without its full stop: short enough to stand beside a name in a menu.
std::string Description(const std::string& help) {
  // Without a ". " the whole text is taken, and its final full stop goes in the trimming at the
  // end.
  const std::string sentence = help.substr(0, help.find(". "));
  std::string shown;
  int depth = 0;
  for (const char c : sentence) {
    if (c == '(') ++depth;
    // Read before a ')' lowers the depth, so that the closing bracket is dropped along with what
    // it closes.
    const bool outside = depth == 0;
    if (c == ')' && depth > 0) --depth;
    // A space after another space is dropped, which closes the gap a bracket leaves: "a (b) c"
    // becomes "a c".
    if (!outside || (c == ' ' && (shown.empty() || shown.back() == ' '))) continue;
    // Takes back the space before a removed bracket when punctuation follows: "Size (1 to 16), in
    // pixels." becomes "Size, in pixels".
    if ((c == ',' || c == ';') && shown.ends_with(' ')) shown.pop_back();
    shown += c;
  }
  while (!shown.empty() && (shown.back() == ' ' || shown.back() == '.')) shown.pop_back();
  return shown;
}

// `text` inside single quotes, as sh and zsh read it.
std::string ShellQuoted(const std::string& text) {
  std::string quoted = "'";
  // Nothing can be escaped inside these quotes, so a quote ends the string, adds an escaped quote
  // and starts a new string: it's becomes 'it'\''s'.
  for (const char c : text) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return quoted + "'";
}

// `text` inside single quotes, as fish reads it.
std::string FishQuoted(const std::string& text) {
  std::string quoted = "'";
  for (const char c : text) {
    // Unlike sh, fish reads a backslash before a quote or another backslash as an escape inside
    // single quotes, so both need one.
    if (c == '\'' || c == '\\') quoted += '\\';
    quoted += c;
  }
  return quoted + "'";
}

std::string Join(const std::vector<std::string>& words, std::string_view separator) {
  std::string joined;
  for (const std::string& word : words) {
    joined += (joined.empty() ? "" : std::string(separator)) + word;
  }
  return joined;
}

std::string Words(const std::vector<std::string>& words) {
  // Called only for its exception; the words are joined unchanged below.
  for (const std::string& word : words) Word(word);
  return Join(words, " ");
}

bool OffersNothing(const Completion& completion) {
  return completion.words.empty() && !completion.files;
}

}  // namespace

std::string BashCompletion(const CommandTable& table) {
  std::string values;                // an arm for each option with words to offer
  std::vector<std::string> files;    // COMMAND:OPTION patterns of those that take a file
  std::vector<std::string> nothing;  // and of those with nothing to offer (a number, a colour)
  std::string commands;              // an arm for each command's options and operands
  for (const Command& command : table.commands) {
    for (const Option& option : command.options) {
      // A flag takes no value, so the word after it is completed as if the flag were not there.
      if (option.value.empty()) continue;
      std::vector<std::string> patterns;
      for (const std::string& name : option.names) {
        // The script matches the command together with the previous word, so the same option name
        // can offer different values under two commands.
        patterns.push_back(Word(command.name) + ":" + Word(name));
      }
      const Completion& offer = option.completion;
      // Fixed words win over files when a completion has both.
      if (!offer.words.empty()) {
        values += "    " + Join(patterns, " | ") + ") words=\"" + Words(offer.words) + "\" ;;\n";
      } else {
        std::vector<std::string>& group = offer.files ? files : nothing;
        group.insert(group.end(), patterns.begin(), patterns.end());
      }
    }
    const Completion& operands = command.operandCompletion;
    commands += "    " + Word(command.name) + ")\n      words=\"" +
                Words(OptionNames(command.options)) + "\"\n";
    if (!operands.words.empty()) commands += "      operands=\"" + Words(operands.words) + "\"\n";
    // The script is registered with "-o default", which falls back to file names when there is no
    // match; this turns that off for the current completion. The redirection hides the error from
    // a bash without compopt.
    if (OffersNothing(operands)) commands += "      compopt +o default 2>/dev/null\n";
    commands += "      ;;\n";
  }
  // An arm is added only for a group with members, since a case arm without a pattern is a syntax
  // error.
  if (!files.empty()) {
    values += "    " + Join(files, " | ") + ") return ;; # a file name: the default completion\n";
  }
  if (!nothing.empty()) {
    values +=
        "    " + Join(nothing, " | ") +
        ")\n      compopt +o default 2>/dev/null # nothing to offer\n      return\n      ;;\n";
  }
  std::vector<std::string> first = CommandNames(table.commands);
  for (const std::string& name : OptionNames(table.toolOptions)) first.push_back(name);
  // The case over values must come before the one over commands: each command arm sets words
  // again, to its option names, and would overwrite the values to offer. An option's value
  // therefore returns early, and only other words reach the command arms.
  return R"(# bash completion for varnok52, made by its build from the tool's command table.
_varnok52() {
  local cur=${COMP_WORDS[COMP_CWORD]} prev=${COMP_WORDS[COMP_CWORD - 1]}
  local words="" operands="" prefix=""
  # --opt=value is one word to the tool. Bash splits it at '=' (COMP_WORDBREAKS) into "--opt",
  # "=" and the value; where '=' is no break, the value is offered after "--opt=".
  if [ "$cur" = = ]; then
    cur=""
  elif [ "$prev" = = ] && [ "$COMP_CWORD" -ge 3 ]; then
    prev=${COMP_WORDS[COMP_CWORD - 2]}
  elif [[ $cur == --*=* ]]; then
    prev=${cur%%=*} prefix=${cur%%=*}= cur=${cur#*=}
  fi
  if [ "$COMP_CWORD" -eq 1 ]; then
    COMPREPLY=($(compgen -W ")" +
         Words(first) + R"(" -- "$cur"))
    return
  fi
  case ${COMP_WORDS[1]}:$prev in
)" + values +
         R"(  esac
  if [ -n "$words" ]; then
    COMPREPLY=($(compgen -P "$prefix" -W "$words" -- "$cur"))
    return
  fi
  case ${COMP_WORDS[1]} in
)" + commands +
         R"(    *) return ;;
  esac
  case $cur in
    -*) COMPREPLY=($(compgen -W "$words" -- "$cur")) ;;
    *) [ -n "$operands" ] && COMPREPLY=($(compgen -W "$operands" -- "$cur")) ;;
  esac
}
complete -o default -F _varnok52 varnok52
)";
}

namespace {

// What zsh's _arguments does with a value: offers the words or files, or shows its name alone.
std::string ZshAction(const Completion& completion, bool operand) {
  // A bracketed list is how _arguments takes fixed choices, separated by spaces.
  if (!completion.words.empty()) return "(" + Words(completion.words) + ")";
  if (completion.files) return "_files";
  return operand ? "_nothing" : " ";
}

// The _arguments specifications of one option, a name each; the names exclude each other.
std::string ZshOptionSpecs(const Option& option) {
  std::string description = Description(option.help);
  for (char& c : description) {
    // Square brackets delimit the description in a specification, so those within it become round
    // ones.
    if (c == '[' || c == ']') c = c == '[' ? '(' : ')';
  }
  // The list in front stops zsh from offering --output once -o is given, matching the parser,
  // which refuses an option given twice under either name.
  const std::string excluded =
      option.names.size() > 1 ? "(" + Words(option.names) + ")" : std::string();
  std::string arguments;
  for (const std::string& name : option.names) {
    std::string argument = excluded + Word(name);
    // With the "=", zsh accepts the value after it in the same word or as the next word.
    if (!option.value.empty() && name.starts_with("--")) argument += "=";
    argument += "[" + description + "]";
    // A finished specification looks like (-o --output)--output=[Write to a file]:FILE:_files,
    // quoted as one shell word.
    if (!option.value.empty()) {
      argument += ":" + option.value + ":" + ZshAction(option.completion, false);
    }
    arguments += " \\\n        " + ShellQuoted(argument);
  }
  return arguments;
}

}  // namespace

std::string ZshCompletion(const CommandTable& table) {
  std::string described;
  std::string cases;
  for (const Command& command : table.commands) {
    // _describe splits each entry at the first ':', which the command name cannot contain.
    described +=
        "    " + ShellQuoted(Word(command.name) + ":" + Description(command.summary)) + "\n";
    cases += "    " + command.name + ")\n      _arguments";
    for (const Option& option : command.options) cases += ZshOptionSpecs(option);
    if (command.maxOperands > 0) {
      // "*" stands for any number of operands, "1" for the first position alone.
      const std::string position = command.maxOperands > 1 ? "*" : "1";
      cases += " \\\n        " + ShellQuoted(position + ":" + command.operand + ":" +
                                             ZshAction(command.operandCompletion, true));
    }
    cases += "\n      ;;\n";
  }
  std::string toolOptions;
  for (const Option& option : table.toolOptions) toolOptions += ZshOptionSpecs(option);
  // The script drops the tool's own name from words and lowers CURRENT to match, so that
  // _arguments sees the command as the program and counts operand positions from the word after
  // it.
  return R"(#compdef varnok52
# zsh completion for varnok52, made by its build from the tool's command table.

_varnok52() {
  local -a commands
  commands=(
)" + described +
         R"(  )
  if (( CURRENT == 2 )); then
    _describe -t commands 'varnok52 command' commands
    _arguments)" +
         toolOptions + R"(
    return
  fi
  local command=$words[2]
  shift words
  (( CURRENT-- ))
  case $command in
)" + cases +
         R"(  esac
}

_varnok52 "$@"
)";
}

namespace {

// The fish options of one option: -s for a letter, -l for a long name, and what its value takes.
std::string FishOption(const Option& option) {
  std::string line;
  // -x asks for a value and offers no files; -r -F asks for one and offers files even though the
  // script switches them off for the tool as a whole.
  if (!option.value.empty()) line += option.completion.files ? " -r -F" : " -x";
  for (const std::string& name : option.names) {
    // fish takes the names without their dashes.
    line += name.starts_with("--") ? " -l " + Word(name.substr(2)) : " -s " + Word(name.substr(1));
  }
  if (!option.value.empty() && !option.completion.words.empty()) {
    line += " -a " + FishQuoted(Words(option.completion.words));
  }
  return line + " -d " + FishQuoted(Description(option.help));
}

}  // namespace

std::string FishCompletion(const CommandTable& table) {
  // In double quotes, $commands is expanded as the script is read, so the "set -l commands" line
  // has to come before the lines that use it.
  const std::string atStart = "-n \"not __fish_seen_subcommand_from $commands\"";
  std::string lines;
  for (const Command& command : table.commands) {
    lines += "complete -c varnok52 " + atStart + " -a " + Word(command.name) + " -d " +
             FishQuoted(Description(command.summary)) + "\n";
  }
  for (const Option& option : table.toolOptions) {
    lines += "complete -c varnok52 " + atStart + FishOption(option) + "\n";
  }
  for (const Command& command : table.commands) {
    const std::string seen = "-n '__fish_seen_subcommand_from " + Word(command.name) + "'";
    lines += "\n";
    for (const Option& option : command.options) {
      lines += "complete -c varnok52 " + seen + FishOption(option) + "\n";
    }
    const Completion& operands = command.operandCompletion;
    if (!operands.words.empty()) {
      // Quoted as a single argument, which fish splits at the spaces itself.
      lines += "complete -c varnok52 " + seen + " -a " + FishQuoted(Words(operands.words)) + "\n";
    } else if (operands.files) {
      lines += "complete -c varnok52 " + seen + " -F\n";
    }
  }
  // The -f line stops fish from offering file names everywhere; the -F lines bring them back where
  // a file is expected.
  return "# fish completion for varnok52, made by its build from the tool's command table.\n"
         "set -l commands " +
         Words(CommandNames(table.commands)) + "\ncomplete -c varnok52 -f\n" + lines;
}

}  // namespace cli
