// Values the fuzz targets draw from their input, shaped so that the interesting ranges come up as
// often as any value at all.
#pragma once

#include <fuzzer/FuzzedDataProvider.h>

#include <cstdint>

namespace fuzzed {

// A colour code: each of the three ranges with its surroundings, or any 16-bit value.
inline std::int16_t ColourCode(FuzzedDataProvider& input) {
  switch (input.ConsumeIntegralInRange(0, 3)) {
    case 0:
      return static_cast<std::int16_t>(input.ConsumeIntegralInRange(-2, 258));
    case 1:
      return static_cast<std::int16_t>(input.ConsumeIntegralInRange(998, 1258));
    case 2:
      return static_cast<std::int16_t>(input.ConsumeIntegralInRange(1998, 2258));
    default:
      return input.ConsumeIntegral<std::int16_t>();
  }
}

}  // namespace fuzzed
