// The devices an interactive program of this build tries, best first. Linked only into the
// programs that show the demo to a user, so the others do not load SDL at start-up.
#include "platform/devices/chooser.h"

#ifdef __EMSCRIPTEN__
#include "platform/devices/web/web.h"
#else
#include "platform/devices/terminal/terminal.h"
#endif
#ifdef VARNOK52_HAVE_WINDOW
#include "platform/devices/window/window.h"
#endif

namespace device {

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
