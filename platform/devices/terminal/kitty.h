// The kitty graphics protocol: a PNG sent inline, base64 in chunks, shown at the cursor.
#pragma once

#include <cstdint>
#include <span>
#include <string>

namespace terminal {

// Payload bytes of one chunk at most; a multiple of 4, as the protocol wants for all but the last.
inline constexpr std::size_t KittyChunkSize = 4096;

struct KittyPlacement {
  std::uint32_t imageId = 0;  // 0: none, the terminal numbers it
  int columns = 0;  // with rows, the cell box the picture is scaled into; 0 and 0 keep 1:1
  int rows = 0;
  bool moveCursor = false;  // false leaves the cursor where the picture starts
};

// Transmits `png` and shows it at the cursor. Replies are suppressed, so nothing comes back on
// the keyboard side.
std::string KittyImage(std::span<const std::uint8_t> png, const KittyPlacement& placement);

// Removes the image with this id from the screen and frees its data in the terminal.
std::string KittyDelete(std::uint32_t imageId);

// Standard base64 with padding.
std::string Base64(std::span<const std::uint8_t> bytes);

}  // namespace terminal
