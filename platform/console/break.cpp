#include "platform/console/break.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <csignal>

#include "platform/os/signal_handlers.h"

namespace console {
namespace {

volatile std::sig_atomic_t breakPending = 0;
int wakePipe[2] = {-1, -1};

void OnInterrupt(int) {
  breakPending = 1;
  const char byte = 1;
  // Only async-signal-safe calls here; a full pipe already wakes the reader.
  [[maybe_unused]] const ssize_t ignored = write(wakePipe[1], &byte, 1);
}

}  // namespace

void InstallBreakHandler() {
  if (wakePipe[0] >= 0) return;
  if (pipe2(wakePipe, O_CLOEXEC | O_NONBLOCK) != 0) return;
  // Ignored on entry (a background job of a script): the user asked for no breaks. Kept for the
  // rest of the program.
  static os::SignalHandlers handler;
  sigset_t held;
  sigemptyset(&held);
  handler.Install(SIGINT, OnInterrupt, held);
}

bool BreakPending() {
  return breakPending != 0;
}

int BreakWakeDescriptor() {
  return wakePipe[0];
}

}  // namespace console
