#include "platform/os/printable.h"

namespace os {
namespace {

// The code point of the well-formed UTF-8 sequence of `length` bytes at the start of `text`.
char32_t CodePoint(std::string_view text, std::size_t length) {
  char32_t point = static_cast<unsigned char>(text[0]) & (0x7Fu >> length);
  for (std::size_t i = 1; i < length; ++i) {
    point = point << 6 | (static_cast<unsigned char>(text[i]) & 0x3Fu);
  }
  return point;
}

// The characters that are no glyph but steer how a line is laid out, so that a terminal that
// honours them would show a message other than it is: Unicode's format characters (category Cf:
// the bidirectional controls, zero-width ones, the soft hyphen...) and the line and paragraph
// separators.
bool SteersLayout(char32_t c) {
  constexpr struct {
    char32_t first;
    char32_t last;
  } Ranges[] = {
      {0x00AD, 0x00AD},   {0x0600, 0x0605},   {0x061C, 0x061C},   {0x06DD, 0x06DD},
      {0x070F, 0x070F},   {0x0890, 0x0891},   {0x08E2, 0x08E2},   {0x180E, 0x180E},
      {0x200B, 0x200F},   {0x2028, 0x202E},   {0x2060, 0x2064},   {0x2066, 0x206F},
      {0xFEFF, 0xFEFF},   {0xFFF9, 0xFFFB},   {0x110BD, 0x110BD}, {0x110CD, 0x110CD},
      {0x13430, 0x1343F}, {0x1BCA0, 0x1BCA3}, {0x1D173, 0x1D17A}, {0xE0001, 0xE0001},
      {0xE0020, 0xE007F},
  };
  for (const auto& range : Ranges) {
    if (c >= range.first && c <= range.last) return true;
  }
  return false;
}

}  // namespace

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
  if (text.size() < length || byte(1) < low || byte(1) > high) return 0;
  for (std::size_t i = 2; i < length; ++i) {
    if (byte(i) < 0x80 || byte(i) > 0xBF) return 0;
  }
  return length;
}

std::string Printable(std::string_view text) {
  std::string shown;
  shown.reserve(text.size());
  // By hand rather than with printf, whose float formatting the browser build would carry.
  const auto escape = [&](std::string_view prefix, unsigned value, int digits) {
    shown += prefix;
    for (int shift = 4 * (digits - 1); shift >= 0; shift -= 4) {
      shown += "0123456789abcdef"[(value >> shift) & 0xFu];
    }
  };
  for (std::size_t i = 0; i < text.size();) {
    const auto byte = static_cast<unsigned char>(text[i]);
    if (byte < 0x80) {
      ++i;
      if (byte == '\\') {
        shown += "\\\\";
      } else if (byte == '\n') {
        shown += "\\n";
      } else if (byte == '\t') {
        shown += "\\t";
      } else if (byte == '\r') {
        shown += "\\r";
      } else if (byte < 0x20 || byte == 0x7F) {
        escape("\\x", byte, 2);
      } else {
        shown += static_cast<char>(byte);
      }
      continue;
    }
    const std::size_t length = Utf8Length(text.substr(i));
    if (length == 0) {
      escape("\\x", byte, 2);
      ++i;
    } else if (const char32_t point = CodePoint(text.substr(i), length);
               (point >= 0x80 && point <= 0x9F) || SteersLayout(point)) {
      const bool beyondFourDigits = point > 0xFFFF;  // C1 or a format character
      escape(beyondFourDigits ? "\\U" : "\\u", point, beyondFourDigits ? 8 : 4);
      i += length;
    } else {
      shown.append(text.substr(i, length));
      i += length;
    }
  }
  return shown;
}

}  // namespace os
