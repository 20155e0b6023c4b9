#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "platform/devices/terminal/keys.h"
#include "platform/devices/terminal/probe.h"
#include "tests/support/pty.h"

namespace {

using namespace std::chrono_literals;
using test::Pty;

// Every key the reader still has or can read at once, in order.
std::vector<std::string> RemainingKeys(terminal::KeyReader& keys) {
  std::vector<std::string> taken;
  std::string key;
  while (keys.Next({}, key, 0ms) == terminal::KeyEvent::Keystroke) taken.push_back(key);
  return taken;
}

TEST(ProbeTest, PicksTheModeAndCellSizeFromTheRepliesAndKeepsEveryKeyTypedAmongThem) {
  using terminal::Graphics;
  struct Case {
    const char* name;
    std::vector<std::string> typed;  // replies and keys, in pieces a little apart
    Graphics graphics;
    int cellWidth, cellHeight;
    std::vector<std::string> keys;  // what the key wait gets after the probe
  };
  const std::string longKey = "\x1b[1;2;3;4;5;6;7;8;9;10;11;12;13;14;15;16~";
  const std::vector<Case> cases = {
      {"kitty", {"\x1b_Gi=31;OK\x1b\\", "\x1b[?62;c"}, Graphics::Kitty, 0, 0, {}},
      {"sixel", {"\x1b[?63;1;2;", "4;6;9;15c"}, Graphics::Sixel, 0, 0, {}},
      {"no sixel", {"\x1b[?62;1;22;44c"}, Graphics::Symbols, 0, 0, {}},
      {"kitty refuses",
       {"\x1b_Gi=31;ENOTSUPPORTED:no\x1b\\\x1b[?62;4c"},
       Graphics::Sixel,
       0,
       0,
       {}},
      {"cell size before the text area",
       {"\x1b[6;20;10t", "\x1b[4;480;800t", "\x1b[?62c"},
       Graphics::Symbols,
       10,
       20,
       {}},
      {"text area only", {"\x1b[4;312;480t\x1b[?62c"}, Graphics::Symbols, 6, 13, {}},
      {"keys among the replies",
       {"x", "\x1b_Gi=31;OK\x1b\\", "\x1b[A", "\x1b[6;13;6t", "\xc3\xa9", "\x1b[?62;4c"},
       Graphics::Kitty,
       6,
       13,
       {"x", "\x1b[A", "\xc3\xa9"}},
      {"UTF-8 lead byte then z", {"\xc3z", "\x1b[?62c"}, Graphics::Symbols, 0, 0, {"\xc3", "z"}},
      {"sequence broken by CR",
       {"\x1b[1\r", "\x1b[?62c"},
       Graphics::Symbols,
       0,
       0,
       {"\x1b[1", "\r"}},
      {"sequence of 40 bytes", {longKey, "\x1b[?62c"}, Graphics::Symbols, 0, 0, {longKey}},
      {"graphics reply after the attributes",
       {"\x1b[?62;4c", "\x1b_Gi=31;OK\x1b\\"},
       Graphics::Sixel,
       0,
       0,
       {}},
      {"Esc just before the attributes", {"\x1b\x1b[?62;4c"}, Graphics::Sixel, 0, 0, {"\x1b"}},
      {"silence", {}, Graphics::Symbols, 0, 0, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Pty pty;
    std::string queries;
    std::thread fakeTerminal([&] {
      queries = pty.ReadUntil("\x1b[c");
      for (const std::string& piece : c.typed) {
        std::this_thread::sleep_for(10ms);
        pty.Type(piece);
      }
      pty.Type("z");  // typed after everything
    });
    // Silence waits for the timeout; any other case ends at the attributes reply.
    const auto timeout = c.typed.empty() ? 100ms : 60000ms;
    terminal::KeyReader keys(pty.program());
    const terminal::ProbeResult result =
        terminal::ProbeTerminal(keys, pty.program(), 80, 24, timeout);
    fakeTerminal.join();
    EXPECT_EQ(queries, "\x1b_Gi=31,s=1,v=1,a=q,t=d,f=24;AAAA\x1b\\\x1b[16t\x1b[14t\x1b[c");
    EXPECT_EQ(result.graphics, c.graphics);
    EXPECT_EQ(result.cellWidth, c.cellWidth);
    EXPECT_EQ(result.cellHeight, c.cellHeight);
    std::vector<std::string> expected = c.keys;
    expected.push_back("z");
    EXPECT_EQ(RemainingKeys(keys), expected);
    EXPECT_EQ(pty.Unread(), "");
  }
}

TEST(ProbeTest, SkipsDumbTerminalsAndReadsTheColourDepth) {
  EXPECT_FALSE(terminal::WorthProbing("dumb"));
  EXPECT_FALSE(terminal::WorthProbing("linux"));
  EXPECT_FALSE(terminal::WorthProbing(""));
  EXPECT_TRUE(terminal::WorthProbing("xterm-256color"));
  EXPECT_EQ(terminal::ColourDepthFrom("truecolor", "screen"), terminal::ColourDepth::Direct);
  EXPECT_EQ(terminal::ColourDepthFrom("24bit", "xterm"), terminal::ColourDepth::Direct);
  EXPECT_EQ(terminal::ColourDepthFrom("", "xterm-direct"), terminal::ColourDepth::Direct);
  EXPECT_EQ(terminal::ColourDepthFrom("", "xterm-256color"), terminal::ColourDepth::Indexed256);
}

}  // namespace
