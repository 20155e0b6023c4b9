#include "platform/console/wait.h"

#include <unistd.h>

#include <cerrno>

namespace console {

// Without a device the keyboard is standard input: one byte, or its end, is the keystroke.
device::WaitResult WaitForConsoleKey() {
  char byte = 0;
  while (read(STDIN_FILENO, &byte, 1) < 0 && errno == EINTR) {
  }
  return device::WaitResult::Keystroke;
}

}  // namespace console
