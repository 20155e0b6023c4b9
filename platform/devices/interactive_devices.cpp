// The devices an interactive program of this build tries, best first. Linked only into the
// programs that show the demo to a user, so the others do not load SDL at start-up.
#include "platform/devices/chooser.h"

#ifdef __EMSCRIPTEN__
#include "platform/devices/web/web.h"
#else
#include "platform/console/break.h"
#include "platform/devices/terminal/terminal.h"
#include "platform/os/out_of_memory.h"
#endif
#ifdef VARNOK52_HAVE_WINDOW
#include "platform/devices/window/window.h"
#endif

namespace device {

#ifndef __EMSCRIPTEN__
namespace {

// A Ctrl-Break is the console's from the program's start, not only once a device is open: a
// SIGINT while the program sets up is kept for the key wait instead of killing it. (The page's
// keyboard is listened to from the moment the program's script loads.)
const bool breakHandlerInstalled = (console::InstallBreakHandler(), true);
// Out of memory anywhere: the screen is given back before the one line that says so.
const bool outOfMemoryHandled = (os::EndOnOutOfMemory(), true);

}  // namespace
#endif

std::vector<DeviceFactory> InteractiveDevices() {
#ifdef __EMSCRIPTEN__
  return {MakeWebDevice};  // in a browser the page's canvas is the only screen
#else
  std::vector<DeviceFactory> devices;
#ifdef VARNOK52_HAVE_WINDOW
  devices.emplace_back(MakeWindowDevice);
#endif
  devices.emplace_back(MakeTerminalDevice);
  return devices;
#endif
}

}  // namespace device
