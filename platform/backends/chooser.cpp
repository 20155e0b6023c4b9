#include "platform/backends/chooser.h"

#include <utility>

#ifdef VARNOK52_HAVE_WINDOW
#include "platform/backends/window_sdl.h"
#endif

namespace display {
namespace {

std::vector<DisplayFactory> InteractiveDisplays() {
  std::vector<DisplayFactory> displays;
#ifdef VARNOK52_HAVE_WINDOW
  displays.emplace_back(MakeWindowDisplay);
#endif
  return displays;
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
