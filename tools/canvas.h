// The emulated screen the commands draw on, held in memory.
#pragma once

namespace tools {

// Enters graphics mode through the demo's display setup on a fresh headless canvas of this size:
// every pixel 0, the mode's standard colours, current colour 15.
void OpenCanvas(int width, int height);

}  // namespace tools
