#include <gtest/gtest.h>

#include <new>
#include <thread>

#include "platform/os/out_of_memory.h"

namespace {

// What the demo does with an allocation that fails where nothing catches it, in any thread: one
// line naming what was being made, status 1, no abort.
TEST(OutOfMemoryTest, UncaughtAnywhereIsOneLineAndStatusOne) {
  // No exception may leave a death test's statement: the failures end in std::terminate.
  const auto failIn = [](bool ownThread) {
    os::EndOnOutOfMemory();
    const os::Making making("the test's picture");
    const auto fail = []() noexcept(false) { throw std::bad_alloc(); };
    if (ownThread) std::thread([&]() noexcept { fail(); }).join();
    [&]() noexcept { fail(); }();
  };
  EXPECT_EXIT(failIn(false), ::testing::ExitedWithCode(1),
              "^[^\n]*: out of memory \\(the test's picture\\)\n$");
  EXPECT_EXIT(failIn(true), ::testing::ExitedWithCode(1), "^[^\n]*: out of memory \\(.*\\)\n$");
}

}  // namespace
