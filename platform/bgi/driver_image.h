// Layout of a display driver image as the graphics library reads it.
//
//   bytes 0..6   signature "V52DRV" and 0x1A
//   byte  7      image format version
//   byte  8      driver number
//   byte  9      number of mode records, n
//   10 + 6k      mode record k: mode number, width (2 bytes, little-endian), height (2), colours
//   10 + 6n      checksum: makes the sum of all bytes of the image 0 modulo 256
#pragma once

#include <cstdint>
#include <optional>

namespace bgi {

inline constexpr std::uint8_t DriverSignature[] = {'V', '5', '2', 'D', 'R', 'V', 0x1A};
inline constexpr std::uint8_t DriverFormatVersion = 1;

// Error codes the library reports, as negative numbers.
inline constexpr std::int16_t ErrorNotDetected = -2;
inline constexpr std::int16_t ErrorDriverNotFound = -3;
inline constexpr std::int16_t ErrorInvalidDriver = -4;
inline constexpr std::int16_t ErrorInvalidMode = -10;
inline constexpr std::int16_t ErrorInvalidVersion = -18;

struct DriverMode {
  std::uint8_t mode = 0;
  int width = 0;
  int height = 0;
  int colours = 0;
};

// The driver number of a sound image, else ErrorInvalidDriver or ErrorInvalidVersion.
constexpr std::int16_t CheckDriverImage(const std::uint8_t* image) {
  for (std::size_t i = 0; i < sizeof DriverSignature; ++i) {
    if (image[i] != DriverSignature[i]) return ErrorInvalidDriver;
  }
  if (image[7] != DriverFormatVersion) return ErrorInvalidVersion;
  const std::size_t length = 10 + 6 * std::size_t{image[9]} + 1;
  unsigned sum = 0;
  for (std::size_t i = 0; i < length; ++i) sum += image[i];
  if (sum % 256 != 0) return ErrorInvalidDriver;
  return image[8];
}

// The record for `mode` in a sound image.
constexpr std::optional<DriverMode> FindDriverMode(const std::uint8_t* image, int mode) {
  for (std::size_t k = 0; k < image[9]; ++k) {
    const std::uint8_t* record = image + 10 + 6 * k;
    if (record[0] == mode) {
      return DriverMode{record[0], record[1] | record[2] << 8, record[3] | record[4] << 8,
                        record[5]};
    }
  }
  return std::nullopt;
}

}  // namespace bgi
