#include "tools/canvas.h"

#include "display/display.h"
#include "platform/backends/chooser.h"
#include "platform/backends/headless.h"
#include "platform/library.h"

namespace tools {

void OpenCanvas(int width, int height) {
  display::SetDisplayCandidates({[] { return display::MakeHeadlessDisplay(); }});
  bgi::SetCanvasSize(width, height);
  InitDisplay();
}

}  // namespace tools
