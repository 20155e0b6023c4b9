// Keystrokes from a terminal in raw mode: one byte, one UTF-8 character, or one whole escape
// sequence (cursor and function keys with their modifiers).
#pragma once

#include <chrono>
#include <span>
#include <string>

namespace terminal {

// How long after an Esc byte the rest of a sequence may take; after that it is the Esc key.
inline constexpr std::chrono::milliseconds EscapePause{100};

enum class KeyEvent {
  Keystroke,  // one keystroke taken
  Woken,      // one of the wake descriptors became readable first
  Gone,       // the terminal has gone away (end of input, EIO)
};

class KeyReader {
 public:
  // `typeAhead` is input already read from `fd` that belongs before anything still in it.
  explicit KeyReader(int fd, std::string typeAhead = {});

  // Waits for one keystroke and takes exactly its bytes, never more, into `key`. A keystroke that
  // has begun is read to its end before any wake descriptor is looked at.
  KeyEvent Next(std::span<const int> wake, std::string& key);

 private:
  enum class Byte { Got, Timeout, Woken, Gone };
  Byte NextByte(std::span<const int> wake, int timeoutMs, char& byte);
  // The rest of a keystroke that began with `first`; false when the terminal went away.
  bool ReadRest(char first, std::string& key, bool afterEscape);
  bool ReadSequence(std::string& key);
  bool ReadUtf8Tail(unsigned char lead, std::string& key);
  void Unread(char byte);

  int fd_;
  std::string pending_;
  std::size_t next_ = 0;  // first unread byte of pending_
};

}  // namespace terminal
