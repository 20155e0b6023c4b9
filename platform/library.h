// Library state the platform's own parts and tools reach; the program modules never include this.
#pragma once

#include <cstdint>
#include <functional>

#include "platform/backends/display.h"

namespace bgi {

// The display graphics mode is on, or null outside graphics mode.
display::Display* ActiveDisplay();

// The current colour as SetColor left it (its low byte).
std::uint8_t CurrentColour();

// Makes the next InitGraph set up a canvas of this size instead of the mode's 640x480; the
// drawing rules and the clipping are the same, at the canvas edges.
void SetCanvasSize(int width, int height);

// Every I/O port write is reported here first (tracing and tests); an empty function stops it.
void SetPortTrace(std::function<void(std::uint16_t port, std::uint8_t value)> trace);

}  // namespace bgi
