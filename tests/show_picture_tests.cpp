#include <gtest/gtest.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "platform/devices/terminal/terminal.h"
#include "tests/support/pty.h"
#include "tests/support/terminal_decoders.h"

namespace {

using test::DemoScreen;
using test::Pty;

// Runs in a child with standard input and output on a pseudo-terminal of 80x24 cells of 10x20
// pixels whose other side answers the probe with `reply`; exits 0 when the picture came out as
// `expected` says, the cursor ended below it and the settings were as before.
[[noreturn]] void ShowPictureOnPty(const std::string& reply, int width, int height,
                                   const std::string& expected) {
  // Terminals are only asked what they can show when TERM names one; CI may have none set.
  setenv("TERM", "xterm-256color", 1);
  Pty pty;
  const winsize window{24, 80, 800, 480};
  ioctl(pty.program(), TIOCSWINSZ, &window);
  termios before{};
  tcgetattr(pty.program(), &before);
  std::string shown;
  std::thread fakeTerminal([&] {
    pty.ReadUntil("\x1b[c");
    pty.Type(reply);
    // A sanitizer build on a loaded machine can take seconds to shrink 8192x8192 to the window.
    shown = pty.ReadUntil("END", 20000);
  });
  dup2(pty.program(), STDIN_FILENO);
  dup2(pty.program(), STDOUT_FILENO);
  vga::Framebuffer canvas;
  vga::ResetFramebuffer(canvas, width, height);
  vga::FillSpan(canvas, 0, width - 1, height / 2, 15);
  const auto shownResult = terminal::ShowPictureInTerminal(
      canvas, DemoScreen().palette, std::nullopt, std::nullopt, false, {}, false);
  const bool ok = static_cast<bool>(shownResult);
  const std::string error = ok ? "" : shownResult.error();
  termios after{};
  tcgetattr(STDIN_FILENO, &after);
  ASSERT_EQ(write(STDOUT_FILENO, "END", 3), 3);
  fakeTerminal.join();
  const bool same = std::memcmp(&before, &after, sizeof before) == 0;
  const bool found = shown.find(expected) != std::string::npos;
  std::fprintf(stderr, "%s %d %d %d", error.c_str(), ok, same, found);
  std::exit(ok && same && found ? 0 : 3);
}

TEST(ShowPictureTest, PrintsOnceInTheBestModeScaledToFitAndLeavesTheTerminalAsItWas) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  struct Case {
    const char* name;
    std::string reply;
    int width, height;
    std::string expected;
  };
  // 23 free rows of 20 pixels: 460 pixels high at most, 456 in whole sixel bands, and the
  // cursor 23 rows down after.
  const std::vector<Case> cases = {
      {"sixel 1:1", "\x1b[?62;4c", 500, 300, "q\"1;1;500;300#"},
      {"sixel twice", "\x1b[?62;4c", 320, 200, "q\"1;1;640;400#"},
      {"sixel scaled", "\x1b[?62;4c", 8192, 8192, "q\"1;1;456;456#"},
      {"sixel cursor below", "\x1b[?62;4c", 8192, 8192,
       "\x1b"
       "8\x1b[23B"},
      {"kitty scaled", "\x1b_Gi=31;OK\x1b\\\x1b[?62c", 1600, 1200, "\x1b_Ga=T,f=100,C=1,m="},
      {"symbols", "\x1b[?62c", 8192, 8192, "\x1b[0m\r\nEND"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EXIT(ShowPictureOnPty(c.reply, c.width, c.height, c.expected),
                ::testing::ExitedWithCode(0), "");
  }
}

[[noreturn]] void ShowPictureOnAPipe() {
  int sink[2];
  if (pipe(sink) != 0) std::exit(4);
  dup2(sink[1], STDOUT_FILENO);
  const auto shown = terminal::ShowPictureInTerminal(DemoScreen().framebuffer, DemoScreen().palette,
                                                     std::nullopt, std::nullopt, false, {}, false);
  std::exit(!shown && shown.error() == "standard output is not a terminal" ? 0 : 3);
}

TEST(ShowPictureTest, FailsWithOneLineWhenStandardOutputIsNoTerminal) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(ShowPictureOnAPipe(), ::testing::ExitedWithCode(0), "");
}

}  // namespace
