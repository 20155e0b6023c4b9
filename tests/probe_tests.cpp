#include <gtest/gtest.h>

#include <chrono>
#include <map>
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

std::string Described(const terminal::ProbeReplies& r) {
  return "kitty " + std::to_string(r.kitty) + " sixel " + std::to_string(r.sixel) + " cell " +
         std::to_string(r.cellWidth) + "x" + std::to_string(r.cellHeight) + " area " +
         std::to_string(r.areaWidth) + "x" + std::to_string(r.areaHeight) + " name " + r.name;
}

TEST(ProbeTest, ReadsEveryReplyAndKeepsEveryKeyTypedAmongThem) {
  using terminal::ProbeQueries;
  struct Case {
    const char* name;
    std::vector<std::string> typed;  // replies and keys, in pieces a little apart
    terminal::ProbeReplies replies;
    std::vector<std::string> keys;  // what the key wait gets after the probe
    ProbeQueries queries = ProbeQueries::Everything;
  };
  const std::string longKey = "\x1b[1;2;3;4;5;6;7;8;9;10;11;12;13;14;15;16~";
  const std::vector<Case> cases = {
      {"kitty", {"\x1b_Gi=31;OK\x1b\\", "\x1b[?62;c"}, {.kitty = true}, {}},
      {"sixel", {"\x1b[?63;1;2;", "4;6;9;15c"}, {.sixel = true}, {}},
      {"no sixel", {"\x1b[?62;1;22;44c"}, {}, {}},
      {"kitty refuses", {"\x1b_Gi=31;ENOTSUPPORTED:no\x1b\\\x1b[?62;4c"}, {.sixel = true}, {}},
      {"cell size and text area",
       {"\x1b[6;20;10t", "\x1b[4;480;800t", "\x1b[?62c"},
       {.cellWidth = 10, .cellHeight = 20, .areaWidth = 800, .areaHeight = 480},
       {}},
      {"the terminal's name",
       {"\x1bP>|WezTerm 20230712\x1b\\", "\x1b[?62;4c"},
       {.sixel = true, .name = "WezTerm 20230712"},
       {}},
      {"Alt with P is a key", {"\x1bPq", "\x1b[?62c"}, {}, {"\x1bP", "q"}},
      {"text area only", {"\x1b[4;312;480t\x1b[?62c"}, {.areaWidth = 480, .areaHeight = 312}, {}},
      {"keys among the replies",
       {"x", "\x1b_Gi=31;OK\x1b\\", "\x1b[A", "\x1b[6;13;6t", "\xc3\xa9", "\x1b[?62;4c"},
       {.kitty = true, .sixel = true, .cellWidth = 6, .cellHeight = 13},
       {"x", "\x1b[A", "\xc3\xa9"}},
      {"UTF-8 lead byte then z", {"\xc3z", "\x1b[?62c"}, {}, {"\xc3", "z"}},
      {"sequence broken by CR", {"\x1b[1\r", "\x1b[?62c"}, {}, {"\x1b[1", "\r"}},
      {"sequence of 40 bytes", {longKey, "\x1b[?62c"}, {}, {longKey}},
      {"graphics reply after the attributes",
       {"\x1b[?62;4c", "\x1b_Gi=31;OK\x1b\\"},
       {.sixel = true},
       {}},
      {"Esc just before the attributes", {"\x1b\x1b[?62;4c"}, {.sixel = true}, {"\x1b"}},
      {"silence", {}, {}, {}},
      {"in a multiplexer", {"\x1b[?1;2c"}, {}, {}, ProbeQueries::SizesOnly},
      {"through tmux to kitty",
       {"\x1b_Gi=31;OK\x1b\\", "\x1bP>|kitty(0.26.5)\x1b\\", "\x1b[?62;c"},
       {.kitty = true, .name = "kitty(0.26.5)"},
       {},
       ProbeQueries::Passthrough},
  };
  // What is asked: the kitty query and the name only where no multiplexer would show them, and
  // inside tmux that passes them on, those and the attributes request as tmux documents, each
  // Esc doubled.
  const std::map<ProbeQueries, std::string> asked = {
      {ProbeQueries::Everything,
       "\x1b_Gi=31,s=1,v=1,a=q,t=d,f=24;AAAA\x1b\\\x1b[16t\x1b[14t\x1b[>q\x1b[c"},
      {ProbeQueries::SizesOnly, "\x1b[16t\x1b[14t\x1b[c"},
      {ProbeQueries::Passthrough,
       "\x1bPtmux;\x1b\x1b_Gi=31,s=1,v=1,a=q,t=d,f=24;AAAA\x1b\x1b\\\x1b\\\x1b[16t\x1b[14t"
       "\x1bPtmux;\x1b\x1b[>q\x1b\\\x1bPtmux;\x1b\x1b[c\x1b\\"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Pty pty;
    std::string queries;
    std::thread fakeTerminal([&] {
      queries = pty.ReadUntil(c.queries == ProbeQueries::Passthrough ? "\x1b[c\x1b\\" : "\x1b[c");
      for (const std::string& piece : c.typed) {
        std::this_thread::sleep_for(10ms);
        pty.Type(piece);
      }
      pty.Type("z");  // typed after everything
    });
    // Silence waits for the timeout; any other case ends at the attributes reply.
    const auto timeout = c.typed.empty() ? 100ms : 60000ms;
    terminal::KeyReader keys(pty.program());
    const terminal::ProbeReplies replies =
        terminal::ProbeTerminal(keys, pty.program(), c.queries, timeout);
    fakeTerminal.join();
    EXPECT_EQ(queries, asked.at(c.queries));
    EXPECT_EQ(Described(replies), Described(c.replies));
    std::vector<std::string> expected = c.keys;
    expected.push_back("z");
    EXPECT_EQ(RemainingKeys(keys), expected);
    EXPECT_EQ(pty.Unread(), "");
  }
}

TEST(ProbeTest, AsksNothingWhenToldNot) {
  Pty pty;
  terminal::KeyReader keys(pty.program());
  const terminal::ProbeReplies replies =
      terminal::ProbeTerminal(keys, pty.program(), terminal::ProbeQueries::None, 1000ms);
  EXPECT_EQ(Described(replies), Described({}));
  pty.Type("q");
  EXPECT_EQ(pty.ReadUntil("\x1b[c"), "");
  EXPECT_EQ(RemainingKeys(keys), std::vector<std::string>{"q"});
}

}  // namespace
