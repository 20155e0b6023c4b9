#include "platform/backends/chooser.h"

#include <utility>

#ifdef __EMSCRIPTEN__
#include "platform/backends/web.h"
#else
#include "platform/backends/terminal.h"
#endif
#ifdef VARNOK52_HAVE_WINDOW
#include "platform/backends/window_sdl.h"
#endif

namespace display {
namespace {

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

std::vector<DisplayFactory>& Candidates() {
  static std::vector<DisplayFactory> candidates = InteractiveDisplays();
  return candidates;
}

}  // namespace

void SetDisplayCandidates(std::vector<DisplayFactory> candidates) {
  Candidates() = std::move(candidates);
}

std::unique_ptr<Display> OpenFirstDisplay(std::string& reason) {
  reason.clear();
  for (const DisplayFactory& make : Candidates()) {
    std::unique_ptr<Display> candidate = make();
    std::string why;
    if (candidate && candidate->Open(why)) return candidate;
    reason += (reason.empty() ? "" : "; ") + why;
  }
  if (reason.empty()) reason = "this build has no interactive display";
  return nullptr;
}

}  // namespace display
