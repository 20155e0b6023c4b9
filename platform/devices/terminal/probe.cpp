#include "platform/devices/terminal/probe.h"

#include <poll.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <optional>
#include <span>

#include "platform/devices/terminal/sequences.h"
#include "platform/output_file.h"

namespace terminal {
namespace {

using Clock = std::chrono::steady_clock;

struct DeviceAttributes {
  std::size_t start = 0;
  std::size_t size = 0;
  bool sixel = false;
};

// The primary device attributes reply "ESC [ ? n ; n ... c" at the end of `input`, if it is there.
std::optional<DeviceAttributes> AttributesAtEnd(std::string_view input) {
  if (input.empty() || input.back() != 'c') return std::nullopt;
  std::size_t start = input.size() - 1;
  while (start > 0 &&
         (std::isdigit(static_cast<unsigned char>(input[start - 1])) || input[start - 1] == ';')) {
    --start;
  }
  const std::size_t prefix = sequences::AttributesReplyStart.size();
  if (start < prefix || input.substr(start - prefix, prefix) != sequences::AttributesReplyStart) {
    return std::nullopt;
  }
  DeviceAttributes attributes{start - prefix, input.size() - (start - prefix), false};
  std::string_view parameters = input.substr(start, input.size() - 1 - start);
  while (!parameters.empty()) {
    const std::size_t end = std::min(parameters.find(';'), parameters.size());
    if (parameters.substr(0, end) == "4") attributes.sixel = true;
    parameters.remove_prefix(std::min(end + 1, parameters.size()));
  }
  return attributes;
}

}  // namespace

bool WorthProbing(std::string_view term) {
  return !term.empty() && term != "dumb" && term != "linux";
}

ProbeResult ProbeGraphics(int input, int output, std::chrono::milliseconds timeout) {
  ProbeResult result;
  const std::string queries =
      std::string(sequences::KittyQuery) + std::string(sequences::PrimaryDeviceAttributes);
  const auto* bytes = reinterpret_cast<const std::uint8_t*>(queries.data());
  if (!output::WriteAll(output, {bytes, queries.size()})) return result;
  // One byte at a time, so that nothing after the attributes reply is taken from the input.
  std::string received;
  std::optional<DeviceAttributes> attributes;
  const Clock::time_point deadline = Clock::now() + timeout;
  while (!attributes) {
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now()).count();
    if (left <= 0) break;
    pollfd ready{input, POLLIN, 0};
    const int polled = poll(&ready, 1, static_cast<int>(left));
    if (polled < 0 && errno == EINTR) continue;
    if (polled <= 0) break;
    char byte = 0;
    const ssize_t got = read(input, &byte, 1);
    if (got < 0 && (errno == EINTR || errno == EAGAIN)) continue;
    if (got <= 0) break;
    received += byte;
    attributes = AttributesAtEnd(received);
  }

  if (attributes) {
    if (attributes->sixel) result.graphics = Graphics::Sixel;
    received.erase(attributes->start, attributes->size);
  }
  // Every graphics reply is taken out, an error as much as the acknowledgement.
  for (std::size_t reply = received.find(sequences::GraphicsCommand); reply != std::string::npos;
       reply = received.find(sequences::GraphicsCommand, reply)) {
    const std::size_t end = received.find(sequences::StringTerminator, reply);
    if (end == std::string::npos) break;
    if (received.compare(reply, end - reply, sequences::KittyQueryReply) == 0) {
      result.graphics = Graphics::Kitty;
    }
    received.erase(reply, end + sequences::StringTerminator.size() - reply);
  }
  result.typeAhead = std::move(received);
  return result;
}

ColourDepth ColourDepthFrom(std::string_view colorterm, std::string_view term) {
  const bool direct = colorterm == "truecolor" || colorterm == "24bit" ||
                      (term.size() >= 7 && term.substr(term.size() - 7) == "-direct");
  return direct ? ColourDepth::Direct : ColourDepth::Indexed256;
}

}  // namespace terminal
