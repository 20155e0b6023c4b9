#include "platform/devices/terminal/keys.h"

#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <utility>
#include <vector>

namespace terminal {
namespace {

constexpr char Escape = '\x1b';
constexpr std::size_t LongestSequence = 32;

bool IsParameterOrIntermediate(char c) {
  return c >= 0x20 && c <= 0x3F;
}

}  // namespace

KeyReader::KeyReader(int fd, std::string typeAhead) : fd_(fd), pending_(std::move(typeAhead)) {}

KeyReader::Byte KeyReader::NextByte(std::span<const int> wake, int timeoutMs, char& byte) {
  if (next_ < pending_.size()) {
    byte = pending_[next_++];
    return Byte::Got;
  }
  std::vector<pollfd> fds{{fd_, POLLIN, 0}};
  for (const int fd : wake) fds.push_back({fd, POLLIN, 0});
  while (true) {
    const int polled = poll(fds.data(), fds.size(), timeoutMs);
    if (polled < 0 && errno == EINTR) continue;
    if (polled < 0) return Byte::Gone;
    if (polled == 0) return Byte::Timeout;
    for (std::size_t i = 1; i < fds.size(); ++i) {
      if (fds[i].revents != 0) return Byte::Woken;
    }
    const ssize_t got = read(fd_, &byte, 1);
    if (got == 1) return Byte::Got;
    if (got < 0 && (errno == EINTR || errno == EAGAIN)) continue;
    return Byte::Gone;
  }
}

void KeyReader::Unread(char byte) {
  pending_.erase(0, next_);
  pending_.insert(pending_.begin(), byte);
  next_ = 0;
}

KeyEvent KeyReader::Next(std::span<const int> wake, std::string& key) {
  key.clear();
  char first = 0;
  switch (NextByte(wake, -1, first)) {
    case Byte::Got:
      break;
    case Byte::Woken:
      return KeyEvent::Woken;
    case Byte::Timeout:
    case Byte::Gone:
      return KeyEvent::Gone;
  }
  return ReadRest(first, key, false) ? KeyEvent::Keystroke : KeyEvent::Gone;
}

bool KeyReader::ReadRest(char first, std::string& key, bool afterEscape) {
  key += first;
  if (first != Escape) return ReadUtf8Tail(static_cast<unsigned char>(first), key);
  char second = 0;
  const Byte got = NextByte({}, static_cast<int>(EscapePause.count()), second);
  if (got == Byte::Timeout) return true;  // the Esc key alone
  if (got != Byte::Got) return false;
  if (second == '[' || second == 'O') {
    key += second;
    return ReadSequence(key);
  }
  // Alt with a key sends Esc before it; Esc Esc may still lead a sequence (Alt with an arrow).
  if (second == Escape && !afterEscape) return ReadRest(second, key, true);
  key += second;
  return second == Escape || ReadUtf8Tail(static_cast<unsigned char>(second), key);
}

// After "Esc [" or "Esc O": parameters and intermediates up to the final byte. The Linux
// console's function keys, "Esc [ [ A", carry one more letter.
bool KeyReader::ReadSequence(std::string& key) {
  while (key.size() < LongestSequence) {
    char byte = 0;
    const Byte got = NextByte({}, static_cast<int>(EscapePause.count()), byte);
    if (got == Byte::Timeout) return true;  // cut short: take what came
    if (got != Byte::Got) return false;
    if (byte < 0x20 || byte > 0x7E) {
      Unread(byte);
      return true;
    }
    key += byte;
    const bool consoleFunctionKey = key.size() == 3 && key[1] == '[' && byte == '[';
    if (!consoleFunctionKey && !IsParameterOrIntermediate(byte)) return true;
  }
  return true;
}

bool KeyReader::ReadUtf8Tail(unsigned char lead, std::string& key) {
  const int tail = lead >= 0xF0 ? 3 : lead >= 0xE0 ? 2 : lead >= 0xC0 ? 1 : 0;
  for (int i = 0; i < tail; ++i) {
    char byte = 0;
    const Byte got = NextByte({}, static_cast<int>(EscapePause.count()), byte);
    if (got == Byte::Timeout) return true;
    if (got != Byte::Got) return false;
    if ((static_cast<unsigned char>(byte) & 0xC0) != 0x80) {
      Unread(byte);  // the next keystroke already
      return true;
    }
    key += byte;
  }
  return true;
}

}  // namespace terminal
