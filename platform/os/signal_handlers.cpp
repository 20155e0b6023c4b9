#include "platform/os/signal_handlers.h"

#include <algorithm>
#include <array>

namespace os {
namespace {

constexpr std::array FaultSignals = {SIGILL, SIGTRAP, SIGABRT, SIGBUS, SIGFPE, SIGSEGV, SIGSYS};

// Trivially destructible, so that handlers put back while the program exits still find it.
struct SignalList {
  std::array<int, 128> numbers{};
  std::size_t count = 0;
  void Add(int number) { numbers.at(count++) = number; }
};

SignalList ListFatalSignals() {
  SignalList list;
  for (const int number : {SIGHUP,  SIGINT,  SIGQUIT,   SIGILL,  SIGTRAP, SIGABRT, SIGBUS,
                           SIGFPE,  SIGUSR1, SIGSEGV,   SIGUSR2, SIGPIPE, SIGALRM, SIGTERM,
                           SIGXCPU, SIGXFSZ, SIGVTALRM, SIGPROF, SIGIO,   SIGPWR,  SIGSYS}) {
    list.Add(number);
  }
#ifdef SIGSTKFLT
  list.Add(SIGSTKFLT);
#endif
  // Real-time signals are numbered at run time: the C library keeps the lowest for itself.
  for (int number = SIGRTMIN; number <= SIGRTMAX; ++number) list.Add(number);
  return list;
}

// The signals the thread raises itself, by a fault or a call: they cannot wait.
bool RaisedByFault(int signalNumber) {
  return std::find(FaultSignals.begin(), FaultSignals.end(), signalNumber) != FaultSignals.end();
}

}  // namespace

std::span<const int> FatalSignals() {
  static const SignalList list = ListFatalSignals();
  return {list.numbers.data(), list.count};
}

sigset_t HeldFatalSignals() {
  sigset_t set;
  sigemptyset(&set);
  for (const int number : FatalSignals()) {
    if (!RaisedByFault(number)) sigaddset(&set, number);
  }
  return set;
}

bool SignalHandlers::Install(int signalNumber, void (*handler)(int), const sigset_t& held) {
  struct sigaction current {};
  if (::sigaction(signalNumber, nullptr, &current) != 0) return false;
  if ((current.sa_flags & SA_SIGINFO) == 0 && current.sa_handler == SIG_IGN) return false;
  struct sigaction action {};
  action.sa_handler = handler;
  action.sa_mask = held;
  action.sa_flags = SA_RESTART;
  if (::sigaction(signalNumber, &action, &current) != 0) return false;
  previous_.emplace_back(signalNumber, current);
  return true;
}

void SignalHandlers::Restore() {
  for (auto entry = previous_.rbegin(); entry != previous_.rend(); ++entry) {
    ::sigaction(entry->first, &entry->second, nullptr);
  }
  previous_.clear();
}

void EndBySignal(int signalNumber) {
  struct sigaction fallback {};
  fallback.sa_handler = SIG_DFL;
  sigemptyset(&fallback.sa_mask);
  ::sigaction(signalNumber, &fallback, nullptr);
  // Pending while the handler runs (a handler holds its own signal), delivered when it returns;
  // a fault comes back by itself when its instruction runs again.
  ::raise(signalNumber);
}

}  // namespace os
