/*
 * Turns option text into typed values and sends finished output to a file or standard output. Each
 * value kind bundles a help name, the wording for errors and a reader; ValueOption joins one to a
 * store callback, as OutputOption does. Readers answer a bad value with nullopt instead of
 * throwing, and the numeric ones all go through WholeNumber. ExtensionIn and RefuseTerminal throw
 * UsageError, while a failed write becomes a Failure through Succeeded. WriteOutput does not check
 * for a terminal itself, so a command that needs RefuseTerminal has to call it before writing.
 */
#include "tools/cli/command_line.h"

#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cstdio>
#include <limits>
#include <optional>

#include "platform/os/output_file.h"

namespace cli {
namespace {

// The whole of `text` as a number of type T; nothing for anything else, overflow included.
template <typename T>
std::optional<T> WholeNumber(std::string_view text) {
  T value{};
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  // from_chars stops at the first character it can't use, so "12ab" parses as 12 with `end` short
  // of the text's end. Empty text gives an error code.
  if (error != std::errc{} || end != text.data() + text.size()) return std::nullopt;
  return value;
}

// The range of a signed 16-bit number, as the errors say it.
std::string Int16Range() {
  return "from " + std::to_string(std::numeric_limits<std::int16_t>::min()) + " to " +
         std::to_string(std::numeric_limits<std::int16_t>::max());
}

}  // namespace

void Report(std::string_view message) {
  // A string_view need not end in a null byte, so the name is printed with an explicit length.
  std::fprintf(stderr, "%.*s: %s\n", static_cast<int>(ToolName.size()), ToolName.data(),
               os::Printable(message).c_str());
}

std::string Quoted(const std::string& text) {
  return "\"" + text + "\"";
}

Option FlagOption(std::vector<std::string> names, std::string help, std::function<void()> set) {
  return {std::move(names),
          "",
          "",
          std::move(help),
          [set = std::move(set)](const std::string&) {
            set();
            // There is no value to reject, so setting a flag counts as accepted.
            return true;
          },
          {}};
}

ValueKind<std::int16_t> Int16Value(std::string name) {
  return {std::move(name), "a whole number " + Int16Range(), WholeNumber<std::int16_t>};
}

ValueKind<int> RangeValue(int least, int most) {
  constexpr int OfferedWhole = 16;
  Completion completion;
  // 1 to 16 differs by 15 and offers all 16 numbers; 1 to 17 differs by 16 and offers none.
  if (most - least < OfferedWhole) {
    for (int n = least; n <= most; ++n) completion.words.push_back(std::to_string(n));
  }
  return {"N", "a whole number from " + std::to_string(least) + " to " + std::to_string(most),
          [least, most](const std::string& text) -> std::optional<int> {
            const auto value = WholeNumber<int>(text);
            if (!value || *value < least || *value > most) return std::nullopt;
            return value;
          },
          std::move(completion)};
}

ValueKind<picture::Point16> PointValue() {
  return {"X,Y", "X,Y with whole numbers " + Int16Range(),
          [](const std::string& text) -> std::optional<picture::Point16> {
            const auto comma = text.find(',');
            if (comma == std::string::npos) return std::nullopt;
            const std::string_view whole(text);
            // The split is at the first comma: "3,4,5" leaves "4,5" for y, which WholeNumber
            // refuses, as it does the empty part in "3,".
            const auto x = WholeNumber<std::int16_t>(whole.substr(0, comma));
            const auto y = WholeNumber<std::int16_t>(whole.substr(comma + 1));
            if (!x || !y) return std::nullopt;
            return picture::Point16{*x, *y};
          }};
}

ValueKind<picture::CanvasSize> CanvasSizeValue() {
  return {"WxH", "WxH, each 1 to " + std::to_string(picture::MaxCanvasSide),
          [](const std::string& text) -> std::optional<picture::CanvasSize> {
            const auto cross = text.find('x');
            if (cross == std::string::npos) return std::nullopt;
            const std::string_view whole(text);
            // Digits only: from_chars would take a sign.
            const auto side = [](std::string_view part) -> std::optional<int> {
              if (part.empty() || part.find_first_not_of("0123456789") != std::string::npos) {
                return std::nullopt;
              }
              const auto value = WholeNumber<int>(part);
              if (!value || *value < 1 || *value > picture::MaxCanvasSide) return std::nullopt;
              return value;
            };
            // Only a lowercase x separates the sides. "640x480x2" leaves "480x2" as the height,
            // which fails the digit check.
            const auto width = side(whole.substr(0, cross));
            const auto height = side(whole.substr(cross + 1));
            if (!width || !height) return std::nullopt;
            return picture::CanvasSize{*width, *height};
          }};
}

ValueKind<std::string> OutputValue() {
  return {"FILE",
          "a file name, or - for standard output",
          [](const std::string& text) -> std::optional<std::string> {
            if (text.empty()) return std::nullopt;
            return text;
          },
          {.words = {}, .files = true}};
}

Option OutputOption(std::function<void(std::string)> store) {
  return ValueOption({"-o", "--output"}, OutputValue(),
                     "File to write, - for standard output (default: standard output).",
                     std::move(store));
}

std::string ChoiceName(const std::vector<std::string>& names) {
  std::string joined;
  for (const std::string& name : names) joined += (joined.empty() ? "" : "|") + name;
  return joined;
}

std::string ChoiceList(const std::vector<std::string>& names) {
  std::string joined;
  for (std::size_t i = 0; i < names.size(); ++i) {
    // For three names, i = 1 puts ", " before the second and i = 2 puts " or " before the last.
    if (i > 0) joined += i + 1 == names.size() ? " or " : ", ";
    joined += names[i];
  }
  return joined;
}

std::optional<std::size_t> ExtensionIn(const std::string& path,
                                       const std::vector<std::string>& extensions) {
  // Without a slash, rfind gives npos and adding 1 wraps to 0, keeping the whole path. Cutting off
  // directories first keeps a dot in "v1.2/out" from counting as an extension.
  const std::string_view name = std::string_view(path).substr(path.rfind('/') + 1);
  const std::size_t dot = name.rfind('.');
  if (dot == std::string_view::npos || dot == 0) return std::nullopt;
  std::string extension(name.substr(dot));
  // tolower is undefined for negative values other than EOF, which a plain char can hold for
  // non-ASCII bytes.
  for (char& c : extension) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  const auto found = std::find(extensions.begin(), extensions.end(), extension);
  if (found != extensions.end()) return static_cast<std::size_t>(found - extensions.begin());
  std::vector<std::string> known;  // each once: formats may share one
  for (const std::string& each : extensions) {
    if (std::find(known.begin(), known.end(), each) == known.end()) known.push_back(each);
  }
  // The message shows the extension as typed, not the lowercased copy used for the search.
  throw UsageError(path + ": unknown extension " + std::string(name.substr(dot)) +
                   " (the formats are " + ChoiceList(known) + ", or give --format)");
}

void RefuseTerminal(const std::string& path, std::string_view what) {
  if (path == "-" ? isatty(STDOUT_FILENO) == 1 : os::LeadsToTerminal(path)) {
    throw UsageError((path == "-" ? std::string("standard output") : path) +
                     " is a terminal: write the " + std::string(what) +
                     " to a file, or redirect it");
  }
}

void WriteOutput(const std::string& path, const os::Producer& produce) {
  Succeeded(path == "-" ? os::WriteStandardOutput(produce) : os::WriteFileWhole(path, produce));
}

void WriteOutput(const std::string& path, std::span<const std::uint8_t> bytes) {
  Succeeded(path == "-" ? os::WriteStandardOutput(bytes) : os::WriteFileWhole(path, bytes));
}

}  // namespace cli
