// Input from a terminal in raw mode, taken apart into keystrokes (one byte, one UTF-8 character,
// or one whole escape sequence: cursor and function keys with their modifiers) and the terminal's
// replies to queries, which are never keys.
#pragma once

#include <chrono>
#include <deque>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace terminal {

// How long after an Esc byte the rest of a sequence may take; after that it is the Esc key.
inline constexpr std::chrono::milliseconds EscapePause{100};
// A wait without end.
inline constexpr std::chrono::milliseconds NoTimeout{-1};

enum class KeyEvent {
  Keystroke,  // one keystroke taken
  Reply,      // one reply of the terminal taken
  Woken,      // one of the wake descriptors became readable first
  Timeout,    // nothing began before the timeout
  Gone,       // the terminal has gone away (end of input, EIO)
};

class KeyReader {
 public:
  explicit KeyReader(int fd);
  // Input read but not taken goes back to the terminal's input queue, before anything still
  // waiting there, for the program that reads next (the shell); replies are left out. Where the
  // kernel refuses that (TIOCSTI), what was read stays lost and the queue is left alone.
  ~KeyReader();
  KeyReader(const KeyReader&) = delete;
  KeyReader& operator=(const KeyReader&) = delete;

  // Waits for one keystroke and takes exactly its bytes, never more, into `key`; replies that
  // arrive meanwhile are taken and dropped. The wake descriptors are looked at after every wakeup
  // and before any key, even one read earlier; a keystroke that has begun is read to its end
  // first. A sequence broken off by a byte that cannot be in it ends before that byte.
  KeyEvent Next(std::span<const int> wake, std::string& key,
                std::chrono::milliseconds timeout = NoTimeout);

  // Waits for one reply and takes it into `reply`; keystrokes that arrive meanwhile are kept, in
  // order, for Next. Keystroke is never returned. Ends at `timeout` whatever is arriving: a reply
  // cut off there is dropped, its rest too when it comes (in Next, or before the input goes
  // back). Input is read in blocks here, a byte at a time elsewhere.
  KeyEvent NextReply(std::string& reply, std::chrono::milliseconds timeout);

 private:
  enum class Byte { Got, Timeout, Woken, Gone };
  Byte NextByte(std::span<const int> wake, int timeoutMs, char& byte);
  // One keystroke or one reply, whichever comes.
  KeyEvent Read(std::span<const int> wake, std::string& bytes, int timeoutMs);
  // The rest of a keystroke or reply that began with `first`; false when the terminal went away.
  bool ReadRest(char first, std::string& bytes, bool afterEscape);
  bool ReadSequence(std::string& bytes);
  bool ReadStringReply(std::string& bytes, char lead, bool bellEnds = false);
  bool ReadUtf8Tail(unsigned char lead, std::string& bytes);
  void Unread(std::string_view bytes);

  int fd_;
  std::deque<std::string> kept_;  // keystrokes read while waiting for a reply
  std::string pending_;           // bytes read after the point where a sequence broke
  std::size_t next_ = 0;          // first unread byte of pending_
  // While set, no wait goes past it (NextReply); deadlinePassed_ says a wait ended there.
  std::optional<std::chrono::steady_clock::time_point> deadline_;
  bool deadlinePassed_ = false;
  bool dropping_ = false;  // the next sequence read is the rest of a cut-off reply
};

}  // namespace terminal
