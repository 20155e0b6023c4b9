// What a platform function that can fail returns: its value, or one line saying why there is
// none. The one error style of the platform's interface; the tool turns a message into its
// exceptions at its command line, the demo into the library's error codes.
#pragma once

#include <string>
#include <utility>
#include <variant>

namespace platform {

// The message of a failure, in the words of the function that failed.
struct Error {
  std::string message;
};

// The value of a function that has nothing to return but may fail: `return Done{};`.
struct Done {};

template <typename T = Done>
class [[nodiscard]] Result {
 public:
  Result(T value) : state_(std::in_place_index<0>, std::move(value)) {}
  Result(Error error) : state_(std::in_place_index<1>, std::move(error)) {}

  explicit operator bool() const { return state_.index() == 0; }

  // The value; only when there is one.
  T& operator*() { return std::get<0>(state_); }
  const T& operator*() const { return std::get<0>(state_); }
  T* operator->() { return &std::get<0>(state_); }
  const T* operator->() const { return &std::get<0>(state_); }

  // Why there is no value; only when there is none.
  const std::string& error() const { return std::get<1>(state_).message; }

 private:
  std::variant<T, Error> state_;
};

}  // namespace platform
