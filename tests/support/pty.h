// Test helper: a pseudo-terminal whose program side is in raw mode, the other side played by
// the test.
#pragma once

#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <termios.h>
#include <unistd.h>

#include <stdexcept>
#include <string>

namespace test {

class Pty {
 public:
  Pty() {
    termios raw{};
    cfmakeraw(&raw);
    raw.c_oflag |= OPOST;
    if (openpty(&master_, &slave_, nullptr, &raw, nullptr) != 0)
      throw std::runtime_error("openpty");
  }
  ~Pty() {
    if (master_ >= 0) close(master_);
    close(slave_);
  }
  Pty(const Pty&) = delete;
  Pty& operator=(const Pty&) = delete;

  int program() const { return slave_; }
  void Type(const std::string& bytes) const {
    ASSERT_EQ(write(master_, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
  }
  // What the program wrote, up to and including `end`, or up to a silence of `silentMs`.
  std::string ReadUntil(const std::string& end, int silentMs = 2000) const {
    std::string seen;
    while (seen.size() < end.size() || seen.compare(seen.size() - end.size(), end.size(), end)) {
      pollfd ready{master_, POLLIN, 0};
      if (poll(&ready, 1, silentMs) != 1) break;
      char byte = 0;
      if (read(master_, &byte, 1) != 1) break;
      seen += byte;
    }
    return seen;
  }
  // What is still waiting on the program's side after a short while.
  std::string Unread() const {
    std::string left;
    pollfd ready{slave_, POLLIN, 0};
    while (poll(&ready, 1, 50) == 1) {
      char buffer[64];
      const ssize_t got = read(slave_, buffer, sizeof buffer);
      if (got <= 0) break;
      left.append(buffer, static_cast<std::size_t>(got));
    }
    return left;
  }
  void HangUp() {
    close(master_);
    master_ = -1;
  }

 private:
  int master_ = -1;
  int slave_ = -1;
};

}  // namespace test
