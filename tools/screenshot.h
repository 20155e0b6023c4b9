// `varnok52 screenshot`: the demo's screen, as it stands when the demo waits for its key, as a
// palette PNG.
#pragma once

#include "tools/command_parser.h"

namespace tools {

// The `screenshot` command of the command line.
Command ScreenshotCommand();

}  // namespace tools
