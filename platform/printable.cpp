/*
 * Makes bytes of unknown origin fit to show on one line: well-formed UTF-8 passes through and the
 * rest becomes backslash escapes. Printable walks the input and settles ASCII itself; at a byte of
 * 0x80 or above it asks Utf8Length how many bytes form a valid character there. An answer of 0
 * escapes that one byte and the walk resumes at the next.
 */
#include "platform/printable.h"

#include <cstdio>

namespace text {

std::size_t Utf8Length(std::string_view text) {
  if (text.empty()) return 0;
  const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
  const unsigned char lead = byte(0);
  std::size_t length = 0;
  unsigned char low = 0x80;
  unsigned char high = 0xBF;
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    if (lead == 0xE0) low = 0xA0;   // no overlong forms
    if (lead == 0xED) high = 0x9F;  // no surrogates
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    if (lead == 0xF0) low = 0x90;
    if (lead == 0xF4) high = 0x8F;  // nothing past U+10FFFF
  } else {
    return 0;
  }
  // The size test comes first, so byte(1) stays inside the text: a lone 0xE2 needs 3 bytes and
  // gives 0.
  if (text.size() < length || byte(1) < low || byte(1) > high) return 0;
  for (std::size_t i = 2; i < length; ++i) {
    if (byte(i) < 0x80 || byte(i) > 0xBF) return 0;
  }
  return length;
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
      // Doubled, so that a backslash in the input cannot be mistaken for the start of an escape.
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

}  // namespace text
