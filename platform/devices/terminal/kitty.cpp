/*
 * Builds escape strings that show or delete a PNG and only returns them; writing them out is left
 * to the caller. The PNG is turned into base64 whole, then cut into chunks, each a graphics
 * command of its own.
 */
#include "platform/devices/terminal/kitty.h"

#include <algorithm>

#include "platform/devices/terminal/sequences.h"

namespace terminal {

std::string Base64(std::span<const std::uint8_t> bytes) {
  static constexpr char Alphabet[] =
      "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string text;
  text.reserve((bytes.size() + 2) / 3 * 4);
  std::size_t i = 0;
  for (; i + 3 <= bytes.size(); i += 3) {
    const std::uint32_t group =
        static_cast<std::uint32_t>(bytes[i] << 16 | bytes[i + 1] << 8 | bytes[i + 2]);
    // No mask is needed: the group has 24 bits, so this leaves six.
    text += Alphabet[group >> 18];
    text += Alphabet[(group >> 12) & 63];
    text += Alphabet[(group >> 6) & 63];
    text += Alphabet[group & 63];
  }
  // One byte left, 0x4D, gives indices 19 and 16, so "TQ==".
  if (const std::size_t rest = bytes.size() - i; rest > 0) {
    const std::uint32_t group =
        static_cast<std::uint32_t>(bytes[i] << 16 | (rest == 2 ? bytes[i + 1] << 8 : 0));
    text += Alphabet[group >> 18];
    text += Alphabet[(group >> 12) & 63];
    text += rest == 2 ? Alphabet[(group >> 6) & 63] : '=';
    text += '=';
  }
  return text;
}

std::string KittyImage(std::span<const std::uint8_t> png, const KittyPlacement& placement) {
  const std::string payload = Base64(png);
  std::string control = "a=T,f=100";
  if (placement.imageId != 0) control += ",i=" + std::to_string(placement.imageId);
  // One dimension alone is ignored.
  if (placement.columns > 0 && placement.rows > 0) {
    control += ",c=" + std::to_string(placement.columns) + ",r=" + std::to_string(placement.rows);
  }
  if (!placement.moveCursor) control += ",C=1";

  std::string out;
  out.reserve(payload.size() + payload.size() / KittyChunkSize * 12 + 64);
  std::size_t offset = 0;
  // The body runs once even for an empty payload, so a closing m=0 is still sent.
  do {
    const std::size_t size = std::min(KittyChunkSize, payload.size() - offset);
    // A payload of 8192 ends with its second full chunk, with no empty one after it.
    const bool last = offset + size == payload.size();
    out += sequences::GraphicsCommand;
    // Only the first chunk carries the picture's settings.
    if (offset == 0) out += control + ",";
    out += last ? "m=0,q=2;" : "m=1,q=2;";
    out.append(payload, offset, size);
    out += sequences::StringTerminator;
    offset += size;
  } while (offset < payload.size());
  return out;
}

std::string KittyDelete(std::uint32_t imageId) {
  return std::string(sequences::GraphicsCommand) + "a=d,d=I,q=2,i=" + std::to_string(imageId) +
         std::string(sequences::StringTerminator);
}

}  // namespace terminal
