// The control sequences the terminal device writes, each spelled here once. The fixed ones are
// constant byte strings, so that signal handlers can write them too.
#pragma once

#include <string>
#include <string_view>

namespace terminal::sequences {

inline constexpr std::string_view ControlSequenceIntroducer = "\x1b[";
// Sixel images are device control strings; kitty graphics commands and their replies are
// application program commands starting with "G". Both end with the string terminator.
inline constexpr std::string_view DeviceControlString = "\x1bP";
inline constexpr std::string_view GraphicsCommand = "\x1b_G";
inline constexpr std::string_view StringTerminator = "\x1b\\";

// Cursor home, then the whole screen erased.
inline constexpr std::string_view ClearScreen = "\x1b[H\x1b[2J";
inline constexpr std::string_view ShowCursor = "\x1b[?25h";
inline constexpr std::string_view HideCursor = "\x1b[?25l";
// The alternate screen (the cursor kept on entry and restored on leaving), as full-screen
// programs use it: leaving brings back the screen as it was.
inline constexpr std::string_view EnterAlternateScreen = "\x1b[?1049h";
inline constexpr std::string_view LeaveAlternateScreen = "\x1b[?1049l";
// DECSC and DECRC (ESC 7, ESC 8): the cursor's position kept and gone back to.
inline constexpr std::string_view SaveCursor = "\x1b\x37";
inline constexpr std::string_view RestoreCursor = "\x1b\x38";
// Colours and every other character attribute back to the terminal's defaults.
inline constexpr std::string_view ResetAttributes = "\x1b[0m";

// The default foreground and background colours (OSC 10 and 11), answered "ESC ] 10 ;
// rgb:RRRR/GGGG/BBBB" by xterm, kitty and mlterm, ended by the string terminator (or BEL).
inline constexpr std::string_view ForegroundQuery = "\x1b]10;?\x1b\\";
inline constexpr std::string_view BackgroundQuery = "\x1b]11;?\x1b\\";
inline constexpr std::string_view ForegroundReplyStart = "\x1b]10;";
inline constexpr std::string_view BackgroundReplyStart = "\x1b]11;";
inline constexpr char Bell = '\a';

// The probe's questions: a kitty graphics query for a 1x1 image under the id below (kitty answers
// "ESC _ G i=31;OK ESC \"), the cell and the text area in pixels (XTWINOPS; terminals that do not
// know them stay silent), the terminal's name, and the primary device attributes request, which
// every terminal answers.
inline constexpr std::string_view KittyQueryReply = "\x1b_Gi=31;OK";
inline constexpr std::string_view KittyQuery = "\x1b_Gi=31,s=1,v=1,a=q,t=d,f=24;AAAA\x1b\\";
inline constexpr std::string_view CellSizeQuery = "\x1b[16t";
inline constexpr std::string_view TextAreaQuery = "\x1b[14t";
inline constexpr std::string_view PrimaryDeviceAttributes = "\x1b[c";
// XTVERSION: the terminal's name and version, "ESC P > | name version ESC \", from those that
// tell it.
inline constexpr std::string_view TerminalNameQuery = "\x1b[>q";
inline constexpr std::string_view TerminalNameReplyStart = "\x1bP>|";
// How the replies begin and end: "ESC [ ? n ; ... c" for the attributes, "ESC [ 6 ; height ;
// width t" for the cell and "ESC [ 4 ; height ; width t" for the text area.
inline constexpr std::string_view AttributesReplyStart = "\x1b[?";
inline constexpr char AttributesReplyEnd = 'c';
inline constexpr std::string_view CellSizeReplyStart = "\x1b[6;";
inline constexpr std::string_view TextAreaReplyStart = "\x1b[4;";
inline constexpr char WindowReportEnd = 't';

// A string for the terminal tmux is attached to, passed on by tmux where the pane allows it: a
// device control string for tmux, every Esc inside doubled.
inline std::string TmuxPassthrough(std::string_view string) {
  std::string wrapped = "\x1bPtmux;";
  for (const char c : string) {
    if (c == '\x1b') wrapped += c;
    wrapped += c;
  }
  return wrapped + std::string(StringTerminator);
}

// Row and column count from 1, as the terminal does.
inline std::string CursorTo(int row, int column = 1) {
  return std::string(ControlSequenceIntroducer) + std::to_string(row) + ";" +
         std::to_string(column) + "H";
}
inline std::string CursorUp(int rows) {
  return std::string(ControlSequenceIntroducer) + std::to_string(rows) + "A";
}
inline std::string CursorDown(int rows) {
  return std::string(ControlSequenceIntroducer) + std::to_string(rows) + "B";
}
// The select graphic rendition parameters for the terminal's own text and background colours.
inline constexpr std::string_view DefaultForeground = "39";
inline constexpr std::string_view DefaultBackground = "49";
// Select graphic rendition with `parameters` such as "38;2;255;0;0".
inline std::string SelectGraphicRendition(std::string_view parameters) {
  return std::string(ControlSequenceIntroducer) + std::string(parameters) + "m";
}

}  // namespace terminal::sequences
