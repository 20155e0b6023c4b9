// Signals held back in the calling thread while one of these lives; they take effect when it
// ends. A thread started meanwhile keeps them held for good, as a thread starts with its
// creator's signal mask.
#pragma once

#include <signal.h>

namespace os {

class SignalsHeld {
 public:
  explicit SignalsHeld(const sigset_t& signals) {
    pthread_sigmask(SIG_BLOCK, &signals, &previous_);
  }
  ~SignalsHeld() { pthread_sigmask(SIG_SETMASK, &previous_, nullptr); }
  SignalsHeld(const SignalsHeld&) = delete;
  SignalsHeld& operator=(const SignalsHeld&) = delete;

 private:
  sigset_t previous_{};
};

}  // namespace os
