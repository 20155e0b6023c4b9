#include "platform/devices/window/x11_errors.h"

#include <X11/Xlib.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

namespace device {
namespace {

// Xlib keeps one handler of each kind for the whole process, so this state is global too.
XErrorHandler previousHandler = nullptr;
XIOErrorHandler previousIoHandler = nullptr;
XID watchedWindow = 0;
struct sigaction previousPipeAction {};
bool pipeIgnored = false;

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
  struct sigaction ignore {};
  ignore.sa_handler = SIG_IGN;
  sigaction(SIGPIPE, nullptr, &previousPipeAction);
  pipeIgnored = (previousPipeAction.sa_flags & SA_SIGINFO) == 0 &&
                previousPipeAction.sa_handler == SIG_DFL &&
                sigaction(SIGPIPE, &ignore, nullptr) == 0;
}

X11ErrorFilter::~X11ErrorFilter() {
  if (pipeIgnored) sigaction(SIGPIPE, &previousPipeAction, nullptr);
  pipeIgnored = false;
  XSetIOErrorHandler(previousIoHandler);
  XSetErrorHandler(previousHandler);
  watchedWindow = 0;
}

void X11ErrorFilter::SetWindow(unsigned long window) {
  watchedWindow = window;
}

}  // namespace device
