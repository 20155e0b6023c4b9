#include <array>

#include "platform/devices/terminal/symbol_sets.h"

namespace terminal {
namespace {

// Bits: 1 upper left, 2 upper right, 4 lower left, 8 lower right.
constexpr std::array<std::string_view, 16> Blocks = {
    " ",      "\u2598", "\u259D", "\u2580", "\u2596", "\u258C", "\u259E", "\u259B",
    "\u2597", "\u259A", "\u2590", "\u259C", "\u2584", "\u2599", "\u259F", "\u2588",
};

std::string_view Block(unsigned mask) {
  return Blocks[mask & 15];
}

}  // namespace

const SymbolShapes& BlockShapes() {
  static constexpr SymbolShapes shapes{2, 2, Block};
  return shapes;
}

}  // namespace terminal
