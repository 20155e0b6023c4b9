/*
 * Feeds bytes to terminal::KeyReader through a pseudo-terminal and checks how it cuts them into
 * keystrokes. The first test types from a second thread while the reader waits, because pauses
 * decide where a lone Esc ends. The second fixes the order of events: a wake comes before keys,
 * kept keys before newly typed ones, and a hang-up ends the wait.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <span>
#include <string>
#include <thread>
#include <vector>

#include "platform/devices/terminal/keys.h"
#include "tests/support/pty.h"

namespace {

using namespace std::chrono_literals;
using test::Pty;

TEST(KeyReaderTest, TakesWholeKeystrokesGivesBackWhereTheyBreakAndDropsReplies) {
  struct Case {
    const char* name;
    std::vector<std::string> typed;  // pieces a little apart
    std::vector<std::string> keys;
  };
  const std::string longKey = "\x1b[1;2;3;4;5;6;7;8;9;10;11;12;13;14;15;16~";
  // Replies yield no keystroke, so those cases type a "q" after them to give the reader something
  // to return. A sequence that breaks off is handed over as far as it got, and the byte that broke
  // it starts the next keystroke.
  const std::vector<Case> cases = {
      {"letter", {"a"}, {"a"}},
      {"Ctrl-C", {"\x03"}, {"\x03"}},
      {"Up", {"\x1b[A"}, {"\x1b[A"}},
      {"Up in application mode", {"\x1bOA"}, {"\x1bOA"}},
      {"F1", {"\x1bOP"}, {"\x1bOP"}},
      {"F5", {"\x1b[15~"}, {"\x1b[15~"}},
      {"Shift-F5", {"\x1b[15;2~"}, {"\x1b[15;2~"}},
      {"Ctrl-Right", {"\x1b[1;5C"}, {"\x1b[1;5C"}},
      {"console F1", {"\x1b[[A"}, {"\x1b[[A"}},
      {"Alt-x", {"\x1bx"}, {"\x1bx"}},
      {"Alt-Up", {"\x1b\x1b[A"}, {"\x1b\x1b[A"}},
      {"sequence split up", {"\x1b", "[1;", "5D"}, {"\x1b[1;5D"}},
      {"two-byte character", {"\xc3\xa9"}, {"\xc3\xa9"}},
      {"four-byte character", {"\xf0\x9f\x98", "\x80"}, {"\xf0\x9f\x98\x80"}},
      {"Esc alone", {"\x1b"}, {"\x1b"}},
      {"sequence of 40 bytes", {longKey}, {longKey}},
      {"UTF-8 lead byte then z", {"\xc3z"}, {"\xc3", "z"}},
      {"sequence broken by CR", {"\x1b[1\r"}, {"\x1b[1", "\r"}},
      {"sequence broken by Esc", {"\x1b[1\x1b[B"}, {"\x1b[1", "\x1b[B"}},
      {"Alt-_", {"\x1b_x"}, {"\x1b_", "x"}},
      {"graphics reply", {"\x1b_Gi=31;OK\x1b\\", "q"}, {"q"}},
      {"Alt-P", {"\x1bPx"}, {"\x1bP", "x"}},
      {"terminal name reply", {"\x1bP>|XTerm(379)\x1b\\", "q"}, {"q"}},
      {"graphics reply broken by a key", {"\x1b_Gi=31;O\x1b[A"}, {"\x1b[A"}},
      {"attributes and window replies", {"\x1b[?62;4c\x1b[6;20;10t\x1b[4;480;800t", "q"}, {"q"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Pty pty;
    std::thread typist([&] {
      for (const std::string& piece : c.typed) {
        pty.Type(piece);
        // Has to stay shorter than EscapePause, or the sequence typed in three pieces would come
        // out as a lone Esc and loose characters.
        std::this_thread::sleep_for(20ms);
      }
      // The next key, after the pause that makes a lone Esc.
      std::this_thread::sleep_for(terminal::EscapePause + 50ms);
      pty.Type("n");
    });
    terminal::KeyReader keys(pty.program());
    std::vector<std::string> taken;
    std::string key;
    // The count is tested first: one more call to Next would wait for the "n" and take it.
    while (taken.size() < c.keys.size() && keys.Next({}, key) == terminal::KeyEvent::Keystroke) {
      taken.push_back(key);
    }
    // Joined before the check below, so that the "n" has been typed by then.
    typist.join();
    EXPECT_EQ(taken, c.keys);
    // The "n" must still be in the terminal, which shows that the reader took nothing beyond the
    // keystrokes it returned.
    EXPECT_EQ(pty.Unread(), "n");
  }
}

TEST(KeyReaderTest, KeptKeysComeFirstAWakeWinsOverAnyKeyAndHangUpEndsTheWait) {
  Pty pty;
  // The Down key arrives ahead of the reply, so NextReply has to read past it and keep it for a
  // later Next.
  pty.Type("\x1b[B\x1b[?62c");
  terminal::KeyReader keys(pty.program());
  std::string reply;
  ASSERT_EQ(keys.NextReply(reply, 1000ms), terminal::KeyEvent::Reply);
  EXPECT_EQ(reply, "\x1b[?62c");

  int wake[2];
  ASSERT_EQ(pipe(wake), 0);
  std::string key;
  // A wake (the console's break) that came with keys, read already or not, comes first.
  pty.Type("q");
  ASSERT_EQ(write(wake[1], "w", 1), 1);
  EXPECT_EQ(keys.Next(std::span(wake, 1), key), terminal::KeyEvent::Woken);
  char drained = 0;
  // The wake byte stays in the pipe until the test reads it; left there, the following Next would
  // report Woken again.
  ASSERT_EQ(read(wake[0], &drained, 1), 1);
  ASSERT_EQ(keys.Next(std::span(wake, 1), key), terminal::KeyEvent::Keystroke);
  EXPECT_EQ(key, "\x1b[B");
  // Now the kept Down key is gone and "q" is what waits; the wake must still come first.
  ASSERT_EQ(write(wake[1], "w", 1), 1);
  EXPECT_EQ(keys.Next(std::span(wake, 1), key), terminal::KeyEvent::Woken);
  ASSERT_EQ(read(wake[0], &drained, 1), 1);
  ASSERT_EQ(keys.Next(std::span(wake, 1), key), terminal::KeyEvent::Keystroke);
  EXPECT_EQ(key, "q");
  close(wake[0]);
  close(wake[1]);

  // Both typed keys have been taken, so there is nothing left to return before Gone.
  pty.HangUp();
  EXPECT_EQ(keys.Next({}, key), terminal::KeyEvent::Gone);
}

}  // namespace
