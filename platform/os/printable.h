// Text from outside (a user's values, file names, environment variables) made safe to show on a
// terminal, for every message the programs write.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace os {

// The length of the well-formed UTF-8 sequence at the start of `text`, or 0.
std::size_t Utf8Length(std::string_view text);

// `text` as a terminal shows it on one line without acting on any of it: control characters (C0,
// DEL and C1) and bytes that are no UTF-8 escaped as \n, \t, \r, \xNN or \u0080 to \u009f,
// Unicode's format characters and line and paragraph separators (the bidirectional controls such
// as U+202E, U+2028, U+2066) as \u202e or \U000e0001, and a backslash doubled. Whatever of the
// outside a message shows passes through it once.
std::string Printable(std::string_view text);

}  // namespace os
