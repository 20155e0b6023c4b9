#include "platform/backends/chooser.h"

#include <utility>

namespace display {

// Programs that link interactive_displays.cpp get its list; the others (tools, tests) start with
// none and choose their displays themselves.
[[gnu::weak]] std::vector<DisplayFactory> InteractiveDisplays() {
  return {};
}

namespace {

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
