// `varnok52 screenshot`: the demo's screen, as it stands when the demo waits for its key, as a
// palette PNG.
#pragma once

#include "tools/cli/command_parser.h"

namespace commands {

// The `screenshot` command of the command line.
cli::Command ScreenshotCommand();

}  // namespace commands
