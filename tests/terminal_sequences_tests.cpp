/*
 * Compares the terminal escape sequences, both fixed strings and those built from parameters, with
 * bytes written out by hand, so a changed constant or a misplaced parameter shows as one failing
 * row.
 */
#include <gtest/gtest.h>

#include <string>
#include <utility>

#include "platform/devices/terminal/sequences.h"

namespace {

// The bytes of every sequence, as the terminals' manuals spell them.
TEST(TerminalSequencesTest, AreTheTerminalsOwnBytes) {
  namespace seq = terminal::sequences;
  // The rows for saving and restoring the cursor write the digits 7 and 8 as \x37 and \x38,
  // because a hex escape takes in every hex digit after it: "\x1b7" would be read as one
  // character.
  const std::pair<std::string, std::string> cases[] = {
      {std::string(seq::ClearScreen), "\x1b[H\x1b[2J"},
      {std::string(seq::ShowCursor), "\x1b[?25h"},
      {std::string(seq::HideCursor), "\x1b[?25l"},
      {std::string(seq::EnterAlternateScreen), "\x1b[?1049h"},
      {std::string(seq::LeaveAlternateScreen), "\x1b[?1049l"},
      {std::string(seq::SaveCursor), "\x1b\x37"},
      {std::string(seq::RestoreCursor), "\x1b\x38"},
      {std::string(seq::ResetAttributes), "\x1b[0m"},
      {std::string(seq::PrimaryDeviceAttributes), "\x1b[c"},
      {std::string(seq::CellSizeQuery), "\x1b[16t"},
      {std::string(seq::TextAreaQuery), "\x1b[14t"},
      {std::string(seq::KittyQuery), "\x1b_Gi=31,s=1,v=1,a=q,t=d,f=24;AAAA\x1b\\"},
      {std::string(seq::KittyQueryReply), "\x1b_Gi=31;OK"},
      {seq::CursorTo(7), "\x1b[7;1H"},
      {seq::CursorTo(24, 80), "\x1b[24;80H"},
      {seq::CursorUp(3), "\x1b[3A"},
      {seq::CursorDown(12), "\x1b[12B"},
      {seq::SelectGraphicRendition("38;2;1;2;3"), "\x1b[38;2;1;2;3m"},
  };
  for (const auto& [written, expected] : cases) EXPECT_EQ(written, expected);
}

}  // namespace
