// What the varnok52 commands share: their two kinds of error and the option values they parse.
#pragma once

#include <cstdint>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>

#include "platform/output_file.h"
#include "tools/text_picture.h"

namespace tools {

// Exit statuses besides 0.
inline constexpr int FailureStatus = 1;
inline constexpr int UsageStatus = 2;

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

// `text` in double quotes, as the error messages show what the user gave.
std::string Quoted(const std::string& text);

// `text` as a terminal shows it on one line without acting on any of it: control characters (C0,
// DEL and C1) and bytes that are no UTF-8 escaped as \n, \t, \r, \xNN or \u0080 to \u009f, and a
// backslash doubled. Every message the tool writes passes through it once.
std::string Printable(std::string_view text);

// `text` as a signed 16-bit number, or a UsageError naming `option`.
std::int16_t ParseInt16(std::string_view option, const std::string& text);

// "X,Y", both signed 16-bit.
Point16 ParsePoint(std::string_view option, const std::string& text);

// "WxH", each 1 to MaxCanvasSide.
CanvasSize ParseCanvasSize(std::string_view option, const std::string& text);

// A UsageError when `path` ("-": standard output) would put the binary `what` ("PNG", "ttf
// font") on a terminal, whatever name leads there: it would show as control bytes.
void RefuseTerminal(const std::string& path, std::string_view what);

// `bytes` to `path` whole or not at all; "-" is standard output. A Failure when that fails.
void WriteOutput(const std::string& path, std::span<const std::uint8_t> bytes);
// The same with the output made while it is written (output::Producer), never held whole.
void WriteOutput(const std::string& path, const output::Producer& produce);

}  // namespace tools
