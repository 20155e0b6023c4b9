// The interface of every device the screen can be shown on. The emulated VGA owns the framebuffer,
// the attribute palette and the DAC; a device only reads them.
#pragma once

#include <memory>

#include "platform/result.h"
#include "platform/vga/vga.h"

namespace device {

enum class WaitResult {
  Keystroke,     // one keystroke was taken
  Break,         // Ctrl-Break (or the console's interrupt): the program ends with status 255
  CloseRequest,  // the user closed the window or page: ends the wait like a keystroke
};

class Device {
 public:
  virtual ~Device() = default;

  // Enters graphics mode on this device; one line saying why, when it cannot: then nothing of the
  // device has changed.
  virtual platform::Result<> Open() = 0;

  // Shows the framebuffer through the attribute palette and the DAC as they are now.
  virtual void Present(const vga::Adapter& adapter) = 0;

  // Presents, then blocks until one keystroke, a break or a close request, and says which.
  // Keystrokes that arrived before the call count.
  virtual WaitResult WaitForKey(const vga::Adapter& adapter) = 0;

  // Back to text mode: everything the device had before Open restored.
  virtual void Close() = 0;
};

}  // namespace device
