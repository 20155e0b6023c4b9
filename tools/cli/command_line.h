// What the varnok52 commands share: their two kinds of error, the kinds of option value they
// read and where their output goes.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "platform/console/system.h"
#include "platform/os/output_file.h"
#include "platform/os/printable.h"
#include "platform/result.h"
#include "tools/cli/command_parser.h"
#include "tools/picture/text_picture.h"

namespace cli {

// The name the tool's messages start with.
inline constexpr std::string_view ToolName = "varnok52";

// Exit statuses besides 0.
inline constexpr int FailureStatus = ::FailureStatus;
inline constexpr int UsageStatus = 2;

// "varnok52: MESSAGE" on standard error, whatever of the outside it shows made printable: every
// line the tool writes there.
void Report(std::string_view message);

// The command line asked for something impossible: one line on standard error, status 2.
class UsageError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The work itself failed (a file could not be written): one line on standard error, status 1.
class Failure : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The value of a platform call that succeeded, else a Failure with its message.
template <typename T>
T Succeeded(platform::Result<T> result) {
  if (!result) throw Failure(result.error());
  return std::move(*result);
}

// `text` in double quotes, as the error messages show what the user gave.
std::string Quoted(const std::string& text);

// How an option's value is read, said once: its name in the help ("N"), what it must be (the
// words of the errors for a missing or wrong one) and the reading, nothing for a value that is
// not that.
template <typename T>
struct ValueKind {
  std::string name;
  std::string expects;
  std::function<std::optional<T>(const std::string& text)> read;
  Completion completion = {};
};

// An option taking a value of `kind`; `store` gets the value read. Adding an option to a command
// is one of these (or a FlagOption) in its list.
template <typename T>
Option ValueOption(std::vector<std::string> names, ValueKind<T> kind, std::string help,
                   std::type_identity_t<std::function<void(T)>> store) {
  return {std::move(names),
          std::move(kind.name),
          std::move(kind.expects),
          std::move(help),
          [read = std::move(kind.read), store = std::move(store)](const std::string& text) {
            std::optional<T> value = read(text);
            if (value) store(std::move(*value));
            return value.has_value();
          },
          std::move(kind.completion)};
}

// An option without a value.
Option FlagOption(std::vector<std::string> names, std::string help, std::function<void()> set);

// A signed 16-bit number, "N" or `name` in help.
ValueKind<std::int16_t> Int16Value(std::string name = "N");

// A whole number from `least` to `most`; the completions offer each of a short range.
ValueKind<int> RangeValue(int least, int most);

// "X,Y", both signed 16-bit.
ValueKind<picture::Point16> PointValue();

// "WxH", each 1 to MaxCanvasSide.
ValueKind<picture::CanvasSize> CanvasSizeValue();

// A file to write, "-" for standard output (see WriteOutput); never empty.
ValueKind<std::string> OutputValue();

// -o/--output FILE, the file a command writes (OutputValue), standard output by default.
Option OutputOption(std::function<void(std::string)> store);

// "a", "b" or "c" in help and errors as "a|b|c" and "a, b or c".
std::string ChoiceName(const std::vector<std::string>& names);
std::string ChoiceList(const std::vector<std::string>& names);

// One of `choices`, each a name and what it stands for; `name` is the value's name in help (by
// default the names themselves, "a|b|c").
template <typename T>
ValueKind<T> ChoiceValue(std::vector<std::pair<std::string, T>> choices, std::string name = "") {
  std::vector<std::string> names;
  for (const auto& choice : choices) names.push_back(choice.first);
  return {name.empty() ? ChoiceName(names) : std::move(name),
          ChoiceList(names),
          [choices = std::move(choices)](const std::string& text) -> std::optional<T> {
            for (const auto& [choiceName, meaning] : choices) {
              if (choiceName == text) return meaning;
            }
            return std::nullopt;
          },
          {.words = std::move(names), .files = false}};  // braces: evaluated in order
}

// Which of `extensions` (".png"; the first of equal ones) the file name of `path` ends in, in any
// case; nothing for a name without an extension ("-", "/dev/stdout", "out", ".hidden"). A
// UsageError for another one, whose file needs --format to say what to write.
std::optional<std::size_t> ExtensionIn(const std::string& path,
                                       const std::vector<std::string>& extensions);

// A UsageError when `path` ("-": standard output) would put the binary `what` ("PNG", "ttf
// font") on a terminal, whatever name leads there: it would show as control bytes.
void RefuseTerminal(const std::string& path, std::string_view what);

// `bytes` to `path` whole or not at all; "-" is standard output. A Failure when that fails.
void WriteOutput(const std::string& path, std::span<const std::uint8_t> bytes);
// The same with the output made while it is written (os::Producer), never held whole.
void WriteOutput(const std::string& path, const os::Producer& produce);

}  // namespace cli
