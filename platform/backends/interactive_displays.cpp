// The displays an interactive program of this build tries, best first. Linked only into the
// programs that show the demo to a user, so the others do not load SDL at start-up.
#include "platform/backends/chooser.h"

#ifdef __EMSCRIPTEN__
#include "platform/backends/web.h"
#else
#include "platform/backends/terminal.h"
#endif
#ifdef VARNOK52_HAVE_WINDOW
#include "platform/backends/window_sdl.h"
#endif

namespace display {

std::vector<DisplayFactory> InteractiveDisplays() {
#ifdef __EMSCRIPTEN__
  return {MakeWebDisplay};  // in a browser the page's canvas is the only screen
#else
  std::vector<DisplayFactory> displays;
#ifdef VARNOK52_HAVE_WINDOW
  displays.emplace_back(MakeWindowDisplay);
#endif
  displays.emplace_back(MakeTerminalDisplay);
  return displays;
#endif
}

}  // namespace display
