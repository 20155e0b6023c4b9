// Keeps Xlib from ending the program its own way while the window device is open.
#pragma once

namespace device {

// Xlib's default handlers end the program with status 1 and raw messages. While this object
// lives:
// - errors that say the window no longer exists (BadWindow or BadDrawable naming it) are let
//   pass. Someone else destroyed it (xdotool windowclose; the wait ends on its DestroyNotify),
//   or SDL's wakeup, sent to the window over a second connection, reached the server after the
//   window had closed. Every other X error goes on to the handler before.
// - a lost connection (the X server gone, or this client killed) ends the program at once, as
//   closing the window would: one line on standard error, status 0. Nothing else may run then:
//   SDL's teardown, in a destructor at exit, would wait on the dead connection for ever. SIGPIPE
//   is ignored meanwhile (where it was at its default), so that writing to a connection the
//   server has dropped fails and reaches that handler instead of killing the program.
class X11ErrorFilter {
 public:
  X11ErrorFilter();
  X11ErrorFilter(const X11ErrorFilter&) = delete;
  X11ErrorFilter& operator=(const X11ErrorFilter&) = delete;
  ~X11ErrorFilter();

  // The X window (its XID) whose disappearance is no error.
  void SetWindow(unsigned long window);
};

}  // namespace device
