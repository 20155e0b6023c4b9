#include <algorithm>
#include <cmath>
#include <string_view>

#include "platform/devices/terminal/symbol_sets.h"

namespace terminal {

char AsciiShade(const Colour& colour) {
  // From no ink to the most, in even steps of brightness.
  static constexpr std::string_view Ramp = " .:-=+*#%@";
  const double luminance =
      (0.2126 * colour.red + 0.7152 * colour.green + 0.0722 * colour.blue) / 255.0;
  const auto step = static_cast<std::size_t>(std::lround(luminance * double(Ramp.size() - 1)));
  return Ramp[std::min(step, Ramp.size() - 1)];
}

}  // namespace terminal
