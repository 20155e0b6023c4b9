// Keeps one harmless X11 error from ending the program while the window device is open.
#pragma once

namespace device {

// SDL wakes its own event wait by sending an event to its window over a second X connection. The
// server can take that request only after the window has closed, and Xlib's default handler ends
// the program with status 1 on the BadWindow that follows. While this object lives, that error
// (BadWindow on SendEvent) is let pass; every other X error goes on to the handler before it.
class LateWakeupFilter {
 public:
  LateWakeupFilter();
  LateWakeupFilter(const LateWakeupFilter&) = delete;
  LateWakeupFilter& operator=(const LateWakeupFilter&) = delete;
  ~LateWakeupFilter();
};

}  // namespace device
