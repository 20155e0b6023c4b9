/*
 * Runs the terminal probe against a pseudo-terminal and checks the questions it writes, the
 * replies it decodes and the keys it leaves behind. In the table-driven test a second thread plays
 * the terminal: it reads a round of questions up to the closing attributes question, types the
 * case's replies and, where the case has a second round, does so again. The probe runs meanwhile
 * on the main thread with the same KeyReader that is drained afterwards, so a key swallowed or
 * reordered during the probe shows up. Joining the thread comes before any check, as it fills the
 * strings being compared. The last test covers the mode in which nothing is asked.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <map>
#include <optional>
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
  // The zero wait means only input that has already arrived is taken, so callers must have typed
  // everything before this runs. Any event other than a keystroke ends the loop.
  std::string key;
  while (keys.Next({}, key, 0ms) == terminal::KeyEvent::Keystroke) taken.push_back(key);
  return taken;
}

// An absent colour reads "none", which keeps it distinct from a reported black, "0,0,0".
std::string Colour(const std::optional<vga::Rgb8>& c) {
  return c ? std::to_string(c->red) + "," + std::to_string(c->green) + "," + std::to_string(c->blue)
           : "none";
}

// Replies are compared through this text, so a failure prints every field in it. A field added to
// ProbeReplies goes unchecked until it is added here too.
std::string Described(const terminal::ProbeReplies& r) {
  return "kitty " + std::to_string(r.kitty) + " sixel " + std::to_string(r.sixel) + " cell " +
         std::to_string(r.cellWidth) + "x" + std::to_string(r.cellHeight) + " area " +
         std::to_string(r.areaWidth) + "x" + std::to_string(r.areaHeight) + " name \"" + r.name +
         "\" class " + std::to_string(r.deviceClass) + " colours " + Colour(r.foreground) + " on " +
         Colour(r.background);
}

// The first round's questions, and the second's, asked only of a terminal that is no multiplexer:
// nothing that a multiplexer would show as a title goes out before that is known. Inside tmux
// that passes them on, all but the sizes as tmux documents, each Esc doubled.
const std::map<terminal::ProbeQueries, std::string> FirstRound = {
    {terminal::ProbeQueries::Everything, "\x1b[16t\x1b[14t\x1b[>q\x1b[c"},
    {terminal::ProbeQueries::SizesOnly, "\x1b[16t\x1b[14t\x1b[c"},
    {terminal::ProbeQueries::Passthrough,
     "\x1b[16t\x1b[14t\x1bPtmux;\x1b\x1b[>q\x1b\\\x1bPtmux;\x1b\x1b[c\x1b\\"},
};
// There is no SizesOnly entry, because that mode has no second round; looking it up with at()
// would throw.
const std::map<terminal::ProbeQueries, std::string> SecondRound = {
    {terminal::ProbeQueries::Everything,
     "\x1b_Gi=31,s=1,v=1,a=q,t=d,f=24;AAAA\x1b\\\x1b]10;?\x1b\\\x1b]11;?\x1b\\\x1b[c"},
    {terminal::ProbeQueries::Passthrough,
     "\x1bPtmux;\x1b\x1b_Gi=31,s=1,v=1,a=q,t=d,f=24;AAAA\x1b\x1b\\\x1b\\"
     "\x1bPtmux;\x1b\x1b]10;?\x1b\x1b\\\x1b\\\x1bPtmux;\x1b\x1b]11;?\x1b\x1b\\\x1b\\"
     "\x1bPtmux;\x1b\x1b[c\x1b\\"},
};

// Starts from default replies and lets the case set only the fields it expects to change, so all
// others are checked against their defaults.
terminal::ProbeReplies Replies(std::function<void(terminal::ProbeReplies&)> set) {
  terminal::ProbeReplies replies;
  set(replies);
  return replies;
}

TEST(ProbeTest, ReadsEveryReplyAndKeepsEveryKeyTypedAmongThem) {
  using terminal::ProbeQueries;
  using R = terminal::ProbeReplies;
  struct Case {
    const char* name;
    std::vector<std::string> first;                  // replies and keys, in pieces a little apart
    std::optional<std::vector<std::string>> second;  // none: no second round is asked
    terminal::ProbeReplies replies;
    std::vector<std::string> keys;  // what the key wait gets after the probe
    ProbeQueries queries = ProbeQueries::Everything;
  };
  const std::string longKey = "\x1b[1;2;3;4;5;6;7;8;9;10;11;12;13;14;15;16~";
  // Class 62 with an empty parameter and no 4, so it ends a round without reporting sixel.
  const std::string vt220 = "\x1b[?62;c";
  const auto kittyClass = [](R& r) { r.deviceClass = 62; };
  // A second round is expected after class 62 or 63, unless the name is tmux's. Class 1, SizesOnly
  // or silence stops after the first. Sixel counts if either round's attributes list 4: WezTerm
  // reports it only in the first, the refusing kitty only in the second.
  const std::vector<Case> cases = {
      {"kitty",
       {"\x1bP>|kitty(0.26.5)\x1b\\", vt220},
       {{"\x1b_Gi=31;OK\x1b\\", "\x1b]10;rgb:dddd/dddd/dddd\x1b\\",
         "\x1b]11;rgb:0000/0000/0000\x1b\\", vt220}},
       Replies([](R& r) {
         r.kitty = true, r.name = "kitty(0.26.5)", r.deviceClass = 62;
         // Four hex digits scale down to eight bits: dddd becomes dd, which is 221.
         r.foreground = vga::Rgb8{221, 221, 221}, r.background = vga::Rgb8{0, 0, 0};
       }),
       {}},
      {"xterm's colours, BEL-ended, 1 to 4 digits a channel",
       {"\x1bP>|XTerm(379)\x1b\\", "\x1b[?63;1;2;", "4;6;9;15c"},
       {{"\x1b]10;rgb:0/00/000\a", "\x1b]11;rgb:ffff/8/80\a", "\x1b[?63;4c"}},
       Replies([](R& r) {
         r.sixel = true, r.name = "XTerm(379)", r.deviceClass = 63;
         // Each channel is scaled by its own number of digits: ffff gives 255, the single digit 8
         // gives 8 * 255 / 15 = 136, and 80 gives 128.
         r.foreground = vga::Rgb8{0, 0, 0}, r.background = vga::Rgb8{255, 136, 128};
       }),
       {}},
      {"WezTerm's name",
       {"\x1bP>|WezTerm 20230712\x1b\\", "\x1b[?62;4c"},
       {{vt220}},
       Replies([](R& r) { r.sixel = true, r.name = "WezTerm 20230712", r.deviceClass = 62; }),
       {}},
      {"no name, a VT220's attributes", {vt220}, {{vt220}}, Replies(kittyClass), {}},
      {"no sixel", {"\x1b[?62;1;22;44c"}, {{vt220}}, Replies(kittyClass), {}},
      {"kitty refuses",
       {vt220},
       {{"\x1b_Gi=31;ENOTSUPPORTED:no\x1b\\\x1b[?62;4c"}},
       Replies([](R& r) { r.sixel = true, r.deviceClass = 62; }),
       {}},
      {"cell size and text area",
       {"\x1b[6;20;10t", "\x1b[4;480;800t", vt220},
       {{vt220}},
       Replies([](R& r) {
         // The replies put height before width: 6;20;10 is a cell 10 wide and 20 high, 4;480;800
         // an area of 800x480.
         r.cellWidth = 10, r.cellHeight = 20, r.areaWidth = 800, r.areaHeight = 480;
         r.deviceClass = 62;
       }),
       {}},
      {"keys among the replies",
       {"x", "\x1b[A", "\x1b[6;13;6t", "\xc3\xa9", "\x1b[?62;4c"},
       {{"\x1b_Gi=31;OK\x1b\\", "y", vt220}},
       Replies([](R& r) {
         r.kitty = true, r.sixel = true, r.cellWidth = 6, r.cellHeight = 13, r.deviceClass = 62;
       }),
       {"x", "\x1b[A", "\xc3\xa9", "y"}},
      {"Alt with P, ] and _ stay keys",
       {"\x1bP", "\x1b]", "\x1b_", vt220},
       {{vt220}},
       Replies(kittyClass),
       {"\x1bP", "\x1b]", "\x1b_"}},
      {"UTF-8 lead byte then z", {"\xc3z", vt220}, {{vt220}}, Replies(kittyClass), {"\xc3", "z"}},
      {"sequence broken by CR",
       {"\x1b[1\r", vt220},
       {{vt220}},
       Replies(kittyClass),
       {"\x1b[1", "\r"}},
      {"sequence of 40 bytes", {longKey, vt220}, {{vt220}}, Replies(kittyClass), {longKey}},
      {"Esc just before the attributes",
       {"\x1b\x1b[?62;4c"},
       {{vt220}},
       Replies([](R& r) { r.sixel = true, r.deviceClass = 62; }),
       {"\x1b"}},
      {"silence", {}, std::nullopt, {}, {}},
      // tmux and GNU screen answer as a VT100, and tmux names itself even where the
      // environment does not tell.
      {"tmux by its name",
       {"\x1bP>|tmux 3.3a\x1b\\\x1b[?1;2c"},
       std::nullopt,
       Replies([](R& r) { r.name = "tmux 3.3a", r.deviceClass = 1; }),
       {}},
      {"screen by its attributes",
       {"\x1b[?1;2c"},
       std::nullopt,
       Replies([](R& r) { r.deviceClass = 1; }),
       {}},
      {"tmux by its name, with a VT220's attributes",
       {"\x1bP>|tmux 3.4\x1b\\\x1b[?62;4c"},
       std::nullopt,
       Replies([](R& r) { r.name = "tmux 3.4", r.sixel = true, r.deviceClass = 62; }),
       {}},
      {"in a multiplexer",
       {"\x1b[?1;2c"},
       std::nullopt,
       Replies([](R& r) { r.deviceClass = 1; }),
       {},
       ProbeQueries::SizesOnly},
      {"through tmux to kitty",
       {"\x1bP>|kitty(0.26.5)\x1b\\", vt220},
       {{"\x1b_Gi=31;OK\x1b\\", vt220}},
       Replies([](R& r) { r.kitty = true, r.name = "kitty(0.26.5)", r.deviceClass = 62; }),
       {},
       ProbeQueries::Passthrough},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Pty pty;
    std::string first;
    std::string second;
    // A separate thread is needed because ProbeTerminal blocks until replies come or time runs
    // out.
    std::thread fakeTerminal([&] {
      // Through tmux the attributes question is wrapped, so the round ends with the wrapper's own
      // Esc \. Stopping at the bare question would leave those two bytes to be read as part of the
      // next round.
      const std::string end = c.queries == ProbeQueries::Passthrough ? "\x1b[c\x1b\\" : "\x1b[c";
      const auto answer = [&](std::string& asked, const std::vector<std::string>& replies) {
        asked = pty.ReadUntil(end);
        for (const std::string& piece : replies) {
          // The pause makes the pieces likely to arrive in separate reads, so split replies and
          // lone Esc sequences are really exercised.
          std::this_thread::sleep_for(10ms);
          pty.Type(piece);
        }
      };
      answer(first, c.first);
      if (c.second) answer(second, *c.second);
      // In the silent case this arrives while the probe is still waiting, and must survive that
      // too.
      pty.Type("z");  // typed after everything
    });
    // Silence waits for the timeout; any other case ends at the attributes reply.
    const auto timeout = c.first.empty() ? 100ms : 60000ms;
    terminal::KeyReader keys(pty.program());
    const terminal::ProbeReplies replies =
        terminal::ProbeTerminal(keys, pty.program(), c.queries, timeout);
    // After the join, both question strings are complete and the final z has been typed, which
    // RemainingKeys relies on.
    fakeTerminal.join();
    EXPECT_EQ(first, FirstRound.at(c.queries));
    EXPECT_EQ(second, c.second ? SecondRound.at(c.queries) : "");
    EXPECT_EQ(Described(replies), Described(c.replies));
    std::vector<std::string> expected = c.keys;
    expected.push_back("z");
    EXPECT_EQ(RemainingKeys(keys), expected);
    // Catches questions beyond the expected rounds, such as a second round sent to a multiplexer,
    // which the thread never reads.
    EXPECT_EQ(pty.Unread(), "");
  }
}

TEST(ProbeTest, AsksNothingWhenToldNot) {
  Pty pty;
  terminal::KeyReader keys(pty.program());
  const terminal::ProbeReplies replies =
      terminal::ProbeTerminal(keys, pty.program(), terminal::ProbeQueries::None, 1000ms);
  EXPECT_EQ(Described(replies), Described({}));
  // Typed after the probe has returned, so no thread is needed; the key shows that the reader
  // still works afterwards.
  pty.Type("q");
  EXPECT_EQ(pty.ReadUntil("\x1b[c"), "");
  EXPECT_EQ(RemainingKeys(keys), std::vector<std::string>{"q"});
}

}  // namespace
