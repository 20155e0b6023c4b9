#include "platform/devices/terminal/keys.h"

#include <poll.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <utility>
#include <vector>

#include "platform/devices/terminal/sequences.h"

namespace terminal {
namespace {

using Clock = std::chrono::steady_clock;
constexpr char Escape = '\x1b';
constexpr int PauseMs = static_cast<int>(EscapePause.count());

bool IsParameterOrIntermediate(char c) {
  return c >= 0x20 && c <= 0x3F;
}

// Whether any of `fds` is readable now.
bool AnyReadable(std::span<const int> fds) {
  std::vector<pollfd> polled;
  for (const int fd : fds) polled.push_back({fd, POLLIN, 0});
  return !polled.empty() && poll(polled.data(), polled.size(), 0) > 0;
}

bool StartsWith(std::string_view bytes, std::string_view start) {
  return bytes.substr(0, start.size()) == start;
}

// Replies by their form: kitty graphics replies, the terminal's name, the default colours, the
// attributes reply and the window reports. No key sends any of them.
bool IsReply(std::string_view bytes) {
  if (StartsWith(bytes, sequences::GraphicsCommand) ||
      StartsWith(bytes, sequences::TerminalNameReplyStart) ||
      StartsWith(bytes, sequences::ForegroundReplyStart) ||
      StartsWith(bytes, sequences::BackgroundReplyStart)) {
    return true;
  }
  if (bytes.size() < sequences::ControlSequenceIntroducer.size() + 2) return false;
  const char final = bytes.back();
  return (final == sequences::AttributesReplyEnd &&
          StartsWith(bytes, sequences::AttributesReplyStart)) ||
         (final == sequences::WindowReportEnd &&
          (StartsWith(bytes, sequences::CellSizeReplyStart) ||
           StartsWith(bytes, sequences::TextAreaReplyStart)));
}

}  // namespace

KeyReader::KeyReader(int fd) : fd_(fd) {}

KeyReader::~KeyReader() {
  // TIOCSTI checks its permission before it reads its argument: EFAULT means it would take a byte.
  if (ioctl(fd_, TIOCSTI, nullptr) == 0 || errno != EFAULT) return;
  std::string left;
  for (const std::string& key : kept_) left += key;
  kept_.clear();
  // What was read ahead and what is still queued go back after it, so that the order stays;
  // replies drop out. A terminal that goes on sending is not waited for.
  deadline_ = Clock::now() + EscapePause;
  std::string bytes;
  while (true) {
    const KeyEvent event = Read({}, bytes, 0);
    if (event == KeyEvent::Keystroke) left += bytes;
    if (event != KeyEvent::Keystroke && event != KeyEvent::Reply) break;
  }
  for (const char byte : left) {
    if (ioctl(fd_, TIOCSTI, &byte) != 0) break;
  }
}

KeyReader::Byte KeyReader::NextByte(std::span<const int> wake, int timeoutMs, char& byte) {
  std::vector<pollfd> fds{{fd_, POLLIN, 0}};
  for (const int fd : wake) fds.push_back({fd, POLLIN, 0});
  bool inputReady = false;
  while (true) {
    // A signal handled on poll's way out has written to its descriptor after poll looked: the
    // wake descriptors are asked again, and before anything else.
    if (AnyReadable(wake)) return Byte::Woken;
    if (next_ < pending_.size()) {
      byte = pending_[next_++];
      return Byte::Got;
    }
    if (inputReady) {
      // Waiting for replies, all that has come is taken at once; waiting for a key, exactly one
      // byte, so that what follows stays queued for the next program.
      std::array<char, 4096> block{};
      const std::size_t size = deadline_ || dropping_ ? block.size() : 1;
      const ssize_t got = read(fd_, block.data(), size);
      if (got > 0) {
        pending_.erase(0, next_);
        next_ = 0;
        pending_.append(block.data(), static_cast<std::size_t>(got));
        inputReady = false;
        continue;
      }
      if (got == 0 || (errno != EINTR && errno != EAGAIN)) return Byte::Gone;
    }
    int waitMs = timeoutMs;
    if (deadline_) {
      const auto left = std::chrono::ceil<std::chrono::milliseconds>(*deadline_ - Clock::now());
      if (left.count() <= 0) {
        deadlinePassed_ = true;
        return Byte::Timeout;
      }
      const int leftMs = static_cast<int>(left.count());
      waitMs = waitMs < 0 ? leftMs : std::min(waitMs, leftMs);
    }
    const int polled = poll(fds.data(), fds.size(), waitMs);
    if (polled < 0 && errno == EINTR) continue;
    if (polled < 0) return Byte::Gone;
    if (polled == 0) {
      deadlinePassed_ = deadline_ && Clock::now() >= *deadline_;
      return Byte::Timeout;
    }
    inputReady = fds[0].revents != 0;
  }
}

void KeyReader::Unread(std::string_view bytes) {
  pending_.erase(0, next_);
  pending_.insert(0, bytes);
  next_ = 0;
}

KeyEvent KeyReader::Next(std::span<const int> wake, std::string& key,
                         std::chrono::milliseconds timeout) {
  while (true) {
    if (!kept_.empty()) {
      if (AnyReadable(wake)) return KeyEvent::Woken;
      key = std::move(kept_.front());
      kept_.pop_front();
      return KeyEvent::Keystroke;
    }
    const KeyEvent event = Read(wake, key, static_cast<int>(timeout.count()));
    if (event != KeyEvent::Reply) return event;
  }
}

KeyEvent KeyReader::NextReply(std::string& reply, std::chrono::milliseconds timeout) {
  // One deadline for all of it: keys typed on and on, or a reply trickling in, do not make the
  // wait longer.
  deadline_ = Clock::now() + timeout;
  KeyEvent event = KeyEvent::Keystroke;
  while (event == KeyEvent::Keystroke) {
    event = Read({}, reply, NoTimeout.count());
    if (event == KeyEvent::Keystroke) kept_.push_back(std::move(reply));
  }
  deadline_.reset();
  return event;
}

KeyEvent KeyReader::Read(std::span<const int> wake, std::string& bytes, int timeoutMs) {
  bytes.clear();
  deadlinePassed_ = false;
  char first = 0;
  switch (NextByte(wake, timeoutMs, first)) {
    case Byte::Got:
      break;
    case Byte::Woken:
      return KeyEvent::Woken;
    case Byte::Timeout:
      return KeyEvent::Timeout;
    case Byte::Gone:
      return KeyEvent::Gone;
  }
  if (!ReadRest(first, bytes, false)) return KeyEvent::Gone;
  if (std::exchange(deadlinePassed_, false) && bytes[0] == Escape) {
    // A reply cut off by the deadline: read again, with its rest, and dropped, whenever it goes on.
    Unread(bytes);
    dropping_ = true;
    return KeyEvent::Timeout;
  }
  if (std::exchange(dropping_, false)) return KeyEvent::Reply;
  return IsReply(bytes) ? KeyEvent::Reply : KeyEvent::Keystroke;
}

bool KeyReader::ReadRest(char first, std::string& bytes, bool afterEscape) {
  bytes += first;
  if (first != Escape) return ReadUtf8Tail(static_cast<unsigned char>(first), bytes);
  char second = 0;
  const Byte got = NextByte({}, PauseMs, second);
  if (got == Byte::Timeout) return true;  // the Esc key alone
  if (got != Byte::Got) return false;
  if (second == '[' || second == 'O') {
    bytes += second;
    return ReadSequence(bytes);
  }
  // The strings replies come in: kitty graphics ("Esc _ G"), the terminal's name ("Esc P >"),
  if (second == sequences::GraphicsCommand[1]) {
    bytes += second;
    return ReadStringReply(bytes, sequences::GraphicsCommand[2]);
  }
  if (second == sequences::TerminalNameReplyStart[1]) {
    bytes += second;
    return ReadStringReply(bytes, sequences::TerminalNameReplyStart[2]);
  }
  // And the colours ("Esc ] 1"), which may end with BEL as xterm's own do.
  if (second == sequences::ForegroundReplyStart[1]) {
    bytes += second;
    return ReadStringReply(bytes, sequences::ForegroundReplyStart[2], true);
  }
  // Alt with a key sends Esc before it; Esc Esc may still lead a sequence (Alt with an arrow).
  if (second == Escape && !afterEscape) {
    std::string rest;
    if (!ReadRest(second, rest, true)) return false;
    // The Esc key pressed just before a reply came: the reply is read again on its own.
    if (IsReply(rest)) {
      Unread(rest);
    } else {
      bytes += rest;
    }
    return true;
  }
  bytes += second;
  return second == Escape || ReadUtf8Tail(static_cast<unsigned char>(second), bytes);
}

// After "Esc [" or "Esc O": parameters and intermediates up to the final byte, however many. The
// Linux console's function keys, "Esc [ [ A", carry one more letter.
bool KeyReader::ReadSequence(std::string& bytes) {
  while (true) {
    char byte = 0;
    const Byte got = NextByte({}, PauseMs, byte);
    if (got == Byte::Timeout) return true;  // cut short: take what came
    if (got != Byte::Got) return false;
    if (byte < 0x20 || byte > 0x7E) {
      Unread({&byte, 1});  // broken off here: the byte is the next input's
      return true;
    }
    bytes += byte;
    const bool consoleFunctionKey = bytes.size() == 3 && bytes[1] == '[' && byte == '[';
    if (!consoleFunctionKey && !IsParameterOrIntermediate(byte)) return true;
  }
}

// After "Esc _", "Esc P" or "Esc ]": a reply string that starts with `lead` and ends with
// "Esc \" (or with BEL, given `bellEnds`), else Alt with "_", "P" or "]".
bool KeyReader::ReadStringReply(std::string& bytes, char lead, bool bellEnds) {
  const std::size_t start = bytes.size();
  while (true) {
    char byte = 0;
    const Byte got = NextByte({}, PauseMs, byte);
    if (got == Byte::Timeout) return true;  // a reply cut short is still a reply
    if (got != Byte::Got) return false;
    if (bytes.size() == start && byte != lead) {
      Unread({&byte, 1});
      return true;
    }
    if (bellEnds && byte == sequences::Bell) {
      bytes += byte;
      return true;
    }
    if (byte != Escape) {
      bytes += byte;
      continue;
    }
    char after = 0;
    const Byte next = NextByte({}, PauseMs, after);
    if (next != Byte::Got && next != Byte::Timeout) return false;
    if (next == Byte::Got && after == sequences::StringTerminator.back()) {
      bytes += byte;
      bytes += after;
      return true;
    }
    // Broken off by an Esc that starts something else: that is the next input.
    std::string rest(1, byte);
    if (next == Byte::Got) rest += after;
    Unread(rest);
    return true;
  }
}

bool KeyReader::ReadUtf8Tail(unsigned char lead, std::string& bytes) {
  const int tail = lead >= 0xF8 ? 0 : lead >= 0xF0 ? 3 : lead >= 0xE0 ? 2 : lead >= 0xC0 ? 1 : 0;
  for (int i = 0; i < tail; ++i) {
    char byte = 0;
    const Byte got = NextByte({}, PauseMs, byte);
    if (got == Byte::Timeout) return true;
    if (got != Byte::Got) return false;
    if ((static_cast<unsigned char>(byte) & 0xC0) != 0x80) {
      Unread({&byte, 1});  // broken off here: the byte is the next input's
      return true;
    }
    bytes += byte;
  }
  return true;
}

}  // namespace terminal
