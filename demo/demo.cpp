/*
 * Runs the demo screen from mode set to exit; InitDisplay must precede LoadGreyRamp, which finds
 * its registers in the PaletteMap filled there.
 */
#include "demo/demo.h"

#include "display/display.h"
#include "font/glyph_font.h"
#include "platform/bgi/bgi.h"
#include "platform/console/system.h"

void LoadGreyRamp() {
  for (int step = 0; step <= 14; ++step) {
    // Step 0 puts level 63 behind index 15, step 14 level 14 behind index 1.
    const std::uint8_t level = GreyRamp(step);
    SetDacRegister(PaletteMap[static_cast<std::size_t>(GreyRampColour(step))], level, level, level);
  }
}

void DrawSampleLines() {
  for (const SampleLine& line : SampleLines) {
    DrawGlyphText(line.text, line.x, line.y, line.colour, SampleSpacing);
  }
}

void RunDemo() {
  InitDisplay();
  LoadGreyRamp();
  DrawSampleLines();
  WaitForKeystroke();
  CloseGraph();
  ExitProgram(0);
}
