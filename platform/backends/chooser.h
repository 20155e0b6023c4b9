// The one place that decides which display graphics mode goes to.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/backends/display.h"

namespace display {

using DisplayFactory = std::function<std::unique_ptr<Display>()>;

// The displays to try, best first. Unless a tool sets its own, these are the interactive ones
// this build has (window, terminal); headless is only used when asked for.
void SetDisplayCandidates(std::vector<DisplayFactory> candidates);

// Opens the first candidate that works. Null when none does, with `reason` naming why each
// failed ("no displays" when there are none).
std::unique_ptr<Display> OpenFirstDisplay(std::string& reason);

}  // namespace display
