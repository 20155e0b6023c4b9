// Library state the platform's own parts and tools reach; the program modules never include this.
#pragma once

#include <cstdint>
#include <functional>

#include "platform/devices/device.h"

namespace bgi {

// The device graphics mode is on, or null outside graphics mode.
device::Device* ActiveDevice();

// The current colour as SetColor left it (its low byte).
std::uint8_t CurrentColour();

// Makes the next InitGraph open a device held in memory with a canvas of this size instead of
// the mode's 640x480 on a real device; the drawing rules and the clipping are the same, at the
// canvas edges. `onWait` sees the screen when the program waits for its key, and the wait then
// returns as if a key had been pressed. CloseGraph undoes this.
void UseHeadlessCanvas(int width, int height, std::function<void(const vga::Adapter&)> onWait = {});

// Every I/O port write is reported here first (tracing and tests); an empty function stops it.
void SetPortTrace(std::function<void(std::uint16_t port, std::uint8_t value)> trace);

}  // namespace bgi
