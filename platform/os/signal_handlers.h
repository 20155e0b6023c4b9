// One way to take signals over and give them back, and the one list of the signals that end the
// program by default.
#pragma once

#include <signal.h>

#include <span>
#include <utility>
#include <vector>

namespace os {

// Every signal whose default action ends the program and that a handler can catch: the classic
// ones from SIGHUP to SIGSYS and SIGRTMIN to SIGRTMAX.
std::span<const int> FatalSignals();

// The fatal signals that can be held back (os::SignalsHeld) while a change must not be seen half
// made: all but those the thread raises itself, by a fault or a call (SIGILL, SIGTRAP, SIGABRT,
// SIGBUS, SIGFPE, SIGSEGV, SIGSYS), which cannot wait.
sigset_t HeldFatalSignals();

// Handlers installed for as long as this lives, the previous actions put back when it ends. The
// one rule: a signal ignored when installing stays ignored (nohup, a script's background job
// asked for that); any other action is replaced while this lives.
class SignalHandlers {
 public:
  SignalHandlers() = default;
  ~SignalHandlers() { Restore(); }
  SignalHandlers(const SignalHandlers&) = delete;
  SignalHandlers& operator=(const SignalHandlers&) = delete;

  // Installs `handler` for `signalNumber`, with `held` blocked while it runs; false when the
  // signal is left as it is.
  bool Install(int signalNumber, void (*handler)(int), const sigset_t& held);
  // Puts back every action installed here, newest first.
  void Restore();

 private:
  std::vector<std::pair<int, struct sigaction>> previous_;
};

// Ends the program by `signalNumber` with its default action once the calling handler returns.
// For a handler that has cleaned up; async-signal-safe.
void EndBySignal(int signalNumber);

}  // namespace os
