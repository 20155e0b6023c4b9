/*
 * Reads option values from text, makes text printable, and writes results to a file or to standard
 * output, which the path "-" stands for. A value the user got wrong throws UsageError with the
 * option's name and the quoted text, while a failed write throws Failure. WriteOutput does not
 * look for a terminal itself, so a caller that must not write to one calls RefuseTerminal first.
 */
#include "tools/command_line.h"

#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <optional>

#include "platform/output_file.h"

namespace tools {
namespace {

// The whole of `text` as a number of type T; nothing for anything else, overflow included.
template <typename T>
std::optional<T> WholeNumber(std::string_view text) {
  T value{};
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  // from_chars stops at the first character that does not fit, so the end is compared too: "12x"
  // gives nothing. So do an empty text, a leading space or '+', and 40000 as a 16-bit number.
  if (error != std::errc{} || end != text.data() + text.size()) return std::nullopt;
  return value;
}

}  // namespace

std::string Quoted(const std::string& text) {
  return "\"" + text + "\"";
}

std::string Printable(std::string_view text) {
  std::string shown;
  shown.reserve(text.size());
  const auto escape = [&](const char* format, unsigned value) {
    char buffer[8];
    std::snprintf(buffer, sizeof buffer, format, value);
    shown += buffer;
  };
  for (std::size_t i = 0; i < text.size();) {
    const auto byte = static_cast<unsigned char>(text[i]);
    if (byte < 0x80) {
      ++i;
      // Doubled so that a backslash followed by n in the text cannot be mistaken for an escaped
      // newline.
      if (byte == '\\') {
        shown += "\\\\";
      } else if (byte == '\n') {
        shown += "\\n";
      } else if (byte == '\t') {
        shown += "\\t";
      } else if (byte == '\r') {
        shown += "\\r";
      } else if (byte < 0x20 || byte == 0x7F) {
        escape("\\x%02x", byte);
      } else {
        shown += static_cast<char>(byte);
      }
      continue;
    }
    const std::size_t length = Utf8Length(text.substr(i));
    // Only this one byte is escaped, and reading resumes at the next, so valid text after a broken
    // sequence is still shown.
    if (length == 0) {
      escape("\\x%02x", byte);
      ++i;
    } else if (byte == 0xC2 && static_cast<unsigned char>(text[i + 1]) < 0xA0) {
      escape("\\u%04x", static_cast<unsigned char>(text[i + 1]));  // C1: U+0080 to U+009F
      i += length;
    } else {
      shown.append(text.substr(i, length));
      i += length;
    }
  }
  return shown;
}

std::int16_t ParseInt16(std::string_view option, const std::string& text) {
  const auto value = WholeNumber<std::int16_t>(text);
  if (!value) {
    throw UsageError(std::string(option) + ": expected a whole number from -32768 to 32767, got " +
                     Quoted(text));
  }
  return *value;
}

Point16 ParsePoint(std::string_view option, const std::string& text) {
  const auto comma = text.find(',');
  const std::string_view whole(text);
  // Without a comma this reads the whole text, and the missing y alone causes the refusal. A
  // second comma fails in y: "3,4,5" leaves "4,5", which is not a whole number.
  const auto x = WholeNumber<std::int16_t>(whole.substr(0, comma));
  const auto y = comma == std::string::npos ? std::nullopt
                                            : WholeNumber<std::int16_t>(whole.substr(comma + 1));
  if (!x || !y) {
    throw UsageError(std::string(option) +
                     ": expected X,Y with whole numbers from -32768 to 32767, got " + Quoted(text));
  }
  return {*x, *y};
}

CanvasSize ParseCanvasSize(std::string_view option, const std::string& text) {
  const auto cross = text.find('x');
  const std::string_view whole(text);
  const auto isDigits = [](std::string_view part) {
    if (part.empty()) return false;
    for (const char c : part) {
      // The cast matters because isdigit is undefined for the negative values a plain char can
      // hold.
      if (!std::isdigit(static_cast<unsigned char>(c))) return false;
    }
    return true;
  };
  // The shape is checked before the range so that each mistake gets its own message: "-5x10" is
  // not WxH, while "0x10" is out of range.
  if (cross == std::string::npos || !isDigits(whole.substr(0, cross)) ||
      !isDigits(whole.substr(cross + 1))) {
    throw UsageError(std::string(option) + ": expected WxH, got " + Quoted(text));
  }
  const auto width = WholeNumber<int>(whole.substr(0, cross));
  const auto height = WholeNumber<int>(whole.substr(cross + 1));
  // A side too large for an int arrives here as nothing and is reported as out of range as well.
  const auto inRange = [](std::optional<int> side) {
    return side && *side >= 1 && *side <= MaxCanvasSide;
  };
  if (!inRange(width) || !inRange(height)) {
    throw UsageError(std::string(option) + ": width and height must be 1 to " +
                     std::to_string(MaxCanvasSide) + ", got " + Quoted(text));
  }
  return {*width, *height};
}

void RefuseTerminal(const std::string& path, std::string_view what) {
  if (path == "-" ? isatty(STDOUT_FILENO) == 1 : output::LeadsToTerminal(path)) {
    throw UsageError((path == "-" ? std::string("standard output") : path) +
                     " is a terminal: write the " + std::string(what) +
                     " to a file, or redirect it");
  }
}

void WriteOutput(const std::string& path, const output::Producer& produce) {
  std::string error;
  if (path != "-") {
    if (!output::WriteFileWhole(path, produce, error)) throw Failure(error);
    return;
  }
  bool failed = false;
  produce([&](std::string_view piece) {
    const auto* data = reinterpret_cast<const std::uint8_t*>(piece.data());
    // After one failure no later piece is written, even if the producer ignores the false it gets
    // back, so the output never continues past a gap.
    failed = failed || !output::WriteAll(STDOUT_FILENO, {data, piece.size()});
    return !failed;
  });
  if (failed) throw Failure(std::string("cannot write standard output: ") + std::strerror(errno));
}

void WriteOutput(const std::string& path, std::span<const std::uint8_t> bytes) {
  if (path == "-") {
    // Straight to the descriptor: whatever standard output is, it is never replaced.
    if (!output::WriteAll(STDOUT_FILENO, bytes)) {
      throw Failure(std::string("cannot write standard output: ") + std::strerror(errno));
    }
    return;
  }
  std::string error;
  if (!output::WriteFileWhole(path, bytes, error)) throw Failure(error);
}

}  // namespace tools
