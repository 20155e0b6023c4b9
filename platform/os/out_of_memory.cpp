/*
 * Turns an uncaught std::bad_alloc into one line naming the work in hand, then a failure exit.
 * Making objects set and restore that name, separately in each thread, as scopes nest, and
 * ReportOutOfMemory reads it. EndOnOutOfMemory must run first to install the terminate handler,
 * which passes other failures to the earlier one.
 */
#include "platform/os/out_of_memory.h"

#include <errno.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <new>

#include "platform/bgi/bgi.h"
#include "platform/console/system.h"

namespace os {
namespace {

thread_local std::string_view beingMade;
std::terminate_handler previousHandler = nullptr;

bool OutOfMemory(std::exception_ptr exception) {
  try {
    std::rethrow_exception(exception);
  } catch (const std::bad_alloc&) {
    return true;
  } catch (...) {
    return false;
  }
}

[[noreturn]] void OnTerminate() {
  const std::exception_ptr exception = std::current_exception();
  if (!exception || !OutOfMemory(exception)) {
    previousHandler();
    std::abort();
  }
  try {
    CloseGraph();  // the screen first, so that the line is seen
  } catch (...) {
  }
  ReportOutOfMemory(program_invocation_short_name, "the screen");
  std::fflush(nullptr);
  // Skips destructors and exit handlers, and need not flush streams, hence the fflush before it.
  std::_Exit(FailureStatus);
}

}  // namespace

// The saved count lets an object built during another unwinding (1 then, 1 at its end) still
// restore the name.
Making::Making(std::string_view what)
    : previous_(beingMade), exceptions_(std::uncaught_exceptions()) {
  beingMade = what;
}

Making::~Making() {
  // Unwinding, the name stays for whoever catches the failure.
  if (std::uncaught_exceptions() == exceptions_) beingMade = previous_;
}

void ReportOutOfMemory(std::string_view program, std::string_view fallback) {
  const std::string_view what = beingMade.empty() ? fallback : beingMade;
  std::array<char, 256> line{};
  const int size = std::snprintf(line.data(), line.size(), "%.*s: out of memory (%.*s)\n",
                                 static_cast<int>(program.size()), program.data(),
                                 static_cast<int>(what.size()), what.data());
  if (size <= 0) return;
  // snprintf returns the untruncated length, so 300 is cut to 255, without the terminating null.
  const auto length = std::min<std::size_t>(static_cast<std::size_t>(size), line.size() - 1);
  [[maybe_unused]] const ssize_t written = ::write(STDERR_FILENO, line.data(), length);
}

void EndOnOutOfMemory() {
  // A second call must not save OnTerminate as its own predecessor, which would recurse.
  if (previousHandler == nullptr) previousHandler = std::set_terminate(OnTerminate);
}

}  // namespace os
