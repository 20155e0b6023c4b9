// The terminal taken over by this program: keyboard raw, cursor hidden, and put back exactly as
// found on every way out that lets us.
#pragma once

#include <signal.h>

#include <memory>
#include <string>
#include <string_view>

#include "platform/os/file_descriptor.h"
#include "platform/os/signal_handlers.h"
#include "platform/result.h"

namespace terminal {

struct WindowSize {
  int columns = 80;
  int rows = 24;
  int pixelWidth = 0;  // 0 when the terminal does not tell
  int pixelHeight = 0;
};

// The signals the session handles that are sent from outside: every fatal one not raised by a
// fault (os::HeldFatalSignals), the stops SIGTSTP, SIGTTIN and SIGTTOU, SIGCONT and SIGWINCH. Every
// thread but the main one must hold them (os::SignalsHeld while it starts), or a stop and a
// continue could run at once in two threads.
sigset_t SentSignals();

class Session {
 public:
  struct Options {
    bool hideCursor = true;
    bool interruptRestores = false;  // SIGINT too restores the terminal and ends the program
    bool alternateScreen = false;    // draw on the alternate screen, left on every way out
  };

  // Takes over the terminal on standard output, reading keys from standard input or, when that
  // is no terminal, from /dev/tty. Keys become raw: no echo, no line editing, Ctrl-C, Ctrl-Z and
  // Ctrl-S plain bytes; output processing stays on. Input already typed is kept. One line saying
  // why, when there is no such terminal; then nothing has changed.
  static platform::Result<std::unique_ptr<Session>> Open(const Options& options);

  // Restores the settings exactly as they were, shows the cursor again and puts the signal
  // handlers back. Every signal whose default ends the program (os::FatalSignals; SIGINT only
  // with Options::interruptRestores) does the same and then ends the program by that signal;
  // SIGTSTP, SIGTTIN and SIGTTOU restore and stop by that same signal (none in an orphaned
  // process group, where the kernel discards them), and every SIGCONT in the foreground takes the
  // terminal over again (raw mode, the alternate screen, the cursor) and asks for a redraw, in
  // the order they were sent, however close together. A signal ignored when the session opens
  // stays ignored.
  ~Session();
  Session(const Session&) = delete;
  Session& operator=(const Session&) = delete;

  int input() const { return input_; }
  int output() const { return output_; }

  // Becomes readable when the picture must be drawn again: the window changed size, or the
  // program went on after a stop.
  int redrawDescriptor() const;
  // Empties the redraw descriptor; true if a redraw had been asked for.
  bool TakeRedraw();

  WindowSize Size() const;

  // Back to the normal screen for good, before the session ends (no-op when not on the
  // alternate screen).
  void LeaveAlternateScreen();

  // Writes all of `bytes`. After a failed write (the terminal has gone) nothing more is written.
  bool Write(std::string_view bytes);
  bool gone() const { return gone_; }

 private:
  struct Key {
    explicit Key() = default;
  };

 public:
  Session(Key, int input, os::FileDescriptor ownedInput, int output, os::FileDescriptor redrawRead,
          os::FileDescriptor redrawWrite);

 private:
  int input_;
  os::FileDescriptor ownedInput_;  // /dev/tty, when keys come from there
  int output_;
  os::FileDescriptor redrawRead_;
  os::FileDescriptor redrawWrite_;
  os::SignalHandlers handlers_;
  bool gone_ = false;
};

}  // namespace terminal
