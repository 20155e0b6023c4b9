#include <array>

#include "platform/devices/terminal/symbol_sets.h"

namespace terminal {
namespace {

// Bits: 1 upper half, 2 lower half.
constexpr std::array<std::string_view, 4> Halves = {" ", "\u2580", "\u2584", "\u2588"};

std::string_view Half(unsigned mask) {
  return Halves[mask & 3];
}

}  // namespace

const SymbolShapes& HalfShapes() {
  static constexpr SymbolShapes shapes{1, 2, Half};
  return shapes;
}

}  // namespace terminal
