#include <array>
#include <string>

#include "platform/devices/terminal/symbol_sets.h"

namespace terminal {
namespace {

constexpr unsigned LeftColumn = 1 | 4 | 16;
constexpr unsigned RightColumn = 2 | 8 | 32;
constexpr unsigned Full = 63;

// Unicode numbers the sextants by their inked sub-cells as a binary number (sub-cell 1 the upper
// left, 6 the lower right) and leaves out the four that other blocks already are.
std::string SextantBytes(unsigned mask) {
  if (mask == 0) return " ";
  if (mask == LeftColumn) return "\u258C";
  if (mask == RightColumn) return "\u2590";
  if (mask == Full) return "\u2588";
  const unsigned code =
      0x1FB00 + mask - 1 - (mask > LeftColumn ? 1 : 0) - (mask > RightColumn ? 1 : 0);
  return {static_cast<char>(0xF0 | code >> 18), static_cast<char>(0x80 | (code >> 12 & 0x3F)),
          static_cast<char>(0x80 | (code >> 6 & 0x3F)), static_cast<char>(0x80 | (code & 0x3F))};
}

std::string_view Sextant(unsigned mask) {
  static const std::array<std::string, 64> sextants = [] {
    std::array<std::string, 64> all;
    for (unsigned m = 0; m < all.size(); ++m) all[m] = SextantBytes(m);
    return all;
  }();
  return sextants[mask & Full];
}

}  // namespace

const SymbolShapes& SextantShapes() {
  static constexpr SymbolShapes shapes{2, 3, Sextant};
  return shapes;
}

}  // namespace terminal
