#include <gtest/gtest.h>
#include <poll.h>

#include <csignal>
#include <cstdlib>

#include "platform/console_break.h"

namespace {

[[noreturn]] void InterruptAndReport() {
  console::InstallBreakHandler();
  console::InstallBreakHandler();
  const bool quietBefore = !console::BreakPending();
  std::raise(SIGINT);
  pollfd wake{console::BreakWakeDescriptor(), POLLIN, 0};
  const bool woke = poll(&wake, 1, 1000) == 1;
  std::exit(quietBefore && console::BreakPending() && woke ? 0 : 3);
}

TEST(ConsoleBreakTest, InterruptIsRememberedAndWakesPoll) {
  EXPECT_EXIT(InterruptAndReport(), ::testing::ExitedWithCode(0), "");
}

}  // namespace
