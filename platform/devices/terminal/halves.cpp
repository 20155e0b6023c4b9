#include "platform/devices/terminal/cell_writer.h"
#include "platform/devices/terminal/symbol_sets.h"

namespace terminal {
namespace {

// Bits: 1 upper half, 2 lower half.
std::string_view Half(unsigned mask) {
  return HalfBlock(mask & 1, mask & 2);
}

}  // namespace

const SymbolShapes& HalfShapes() {
  static constexpr SymbolShapes shapes{1, 2, Half};
  return shapes;
}

}  // namespace terminal
