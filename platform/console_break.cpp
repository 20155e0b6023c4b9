#include "platform/console_break.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <csignal>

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
  // Ignored on entry (a background job of a script): the user asked for no breaks.
  struct sigaction current {};
  if (sigaction(SIGINT, nullptr, &current) != 0 || current.sa_handler == SIG_IGN) return;
  struct sigaction action {};
  action.sa_handler = OnInterrupt;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  sigaction(SIGINT, &action, nullptr);
}

bool BreakPending() {
  return breakPending != 0;
}

int BreakWakeDescriptor() {
  return wakePipe[0];
}

}  // namespace console
