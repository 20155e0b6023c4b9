// Running out of memory ends the program with one line naming what was being made, status 1,
// and whatever it had changed put back first (the terminal above all).
#pragma once

#include <string_view>

namespace os {

// Names what the program is making while it lives, for the out-of-memory line ("the PNG").
// Nested ones name the innermost; `what` must outlive it (a literal).
class Making {
 public:
  explicit Making(std::string_view what);
  ~Making();
  Making(const Making&) = delete;
  Making& operator=(const Making&) = delete;

 private:
  std::string_view previous_;
  int exceptions_;
};

// "PROGRAM: out of memory (WHAT)" on standard error, `what` as the innermost Making names it or
// `fallback` when none does; written without allocating.
void ReportOutOfMemory(std::string_view program, std::string_view fallback);

// From here on an allocation failure that nothing catches, in any thread, leaves graphics mode
// (restoring the terminal or closing the window), writes that line and ends with status 1.
// Anything else that ends the program the same way goes on as before.
void EndOnOutOfMemory();

}  // namespace os
