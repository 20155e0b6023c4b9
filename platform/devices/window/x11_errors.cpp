#include "platform/devices/window/x11_errors.h"

#include <X11/Xlib.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

namespace device {
namespace {

// Xlib keeps one handler of each kind for the whole process, so this state is global too.
XErrorHandler previousHandler = nullptr;
XIOErrorHandler previousIoHandler = nullptr;
XID watchedWindow = 0;

int FilterError(Display* connection, XErrorEvent* error) {
  const bool windowGone = error->error_code == BadWindow || error->error_code == BadDrawable;
  if (windowGone && watchedWindow != 0 && error->resourceid == watchedWindow) return 0;
  return previousHandler(connection, error);
}

// Xlib ends the program when this returns, so it never does; it may run on any thread.
int ConnectionLost(Display*) {
  std::fflush(nullptr);
  std::fprintf(stderr, "%s: the desktop went away\n", program_invocation_short_name);
  _exit(0);
}

}  // namespace

X11ErrorFilter::X11ErrorFilter() {
  previousHandler = XSetErrorHandler(FilterError);
  previousIoHandler = XSetIOErrorHandler(ConnectionLost);
}

X11ErrorFilter::~X11ErrorFilter() {
  XSetIOErrorHandler(previousIoHandler);
  XSetErrorHandler(previousHandler);
  watchedWindow = 0;
}

void X11ErrorFilter::SetWindow(unsigned long window) {
  watchedWindow = window;
}

}  // namespace device
