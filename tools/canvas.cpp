/*
 * Selects the headless canvas first, then runs the display setup on it.
 */
#include "tools/canvas.h"

#include "display/display.h"
#include "platform/library.h"

namespace tools {

void OpenCanvas(int width, int height) {
  bgi::UseHeadlessCanvas(width, height);
  InitDisplay();
}

}  // namespace tools
