#include "platform/devices/window/x11_errors.h"

#include <X11/Xlib.h>
#include <X11/Xproto.h>

namespace device {
namespace {

// Xlib keeps one error handler for the whole process, so the one it had before is kept here too.
XErrorHandler previousHandler = nullptr;

int FilterError(Display* connection, XErrorEvent* error) {
  if (error->error_code == BadWindow && error->request_code == X_SendEvent) return 0;
  return previousHandler(connection, error);
}

}  // namespace

LateWakeupFilter::LateWakeupFilter() {
  previousHandler = XSetErrorHandler(FilterError);
}

LateWakeupFilter::~LateWakeupFilter() {
  XSetErrorHandler(previousHandler);
}

}  // namespace device
