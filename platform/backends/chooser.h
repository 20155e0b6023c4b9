// The one place that decides which display graphics mode goes to.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/backends/display.h"

namespace display {

using DisplayFactory = std::function<std::unique_ptr<Display>()>;

// The displays an interactive program tries first, best first: the window and the terminal (the
// page in a browser), for the programs that link platform_interactive_displays; none otherwise.
std::vector<DisplayFactory> InteractiveDisplays();

// The displays to try, best first, in place of InteractiveDisplays(). Headless is only used
// when a tool asks for it.
void SetDisplayCandidates(std::vector<DisplayFactory> candidates);

// Opens the first candidate that works. Null when none does, with `reason` naming why each
// failed ("no displays" when there are none).
std::unique_ptr<Display> OpenFirstDisplay(std::string& reason);

}  // namespace display
