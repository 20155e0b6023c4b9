#include <gtest/gtest.h>
#include <poll.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/console/break.h"

namespace {

// In the death test's child: each condition that broke is named on standard error, which the
// failure shows.
[[noreturn]] void InterruptAndReport() {
  console::InstallBreakHandler();
  console::InstallBreakHandler();
  std::string broken;
  if (console::BreakPending()) broken += "a break pending before any interrupt\n";
  std::raise(SIGINT);
  pollfd wake{console::BreakWakeDescriptor(), POLLIN, 0};
  if (poll(&wake, 1, 1000) != 1) broken += "the interrupt did not wake poll\n";
  if (!console::BreakPending()) broken += "the interrupt was not remembered\n";
  std::fputs(broken.c_str(), stderr);
  std::exit(broken.empty() ? 0 : 3);
}

TEST(ConsoleBreakTest, InterruptIsRememberedAndWakesPoll) {
  EXPECT_EXIT(InterruptAndReport(), ::testing::ExitedWithCode(0), "");
}

}  // namespace
