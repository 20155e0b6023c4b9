/*
 * Asks a terminal about itself by writing query sequences and sorting the replies that come back
 * through the key reader. ProbeTerminal assembles the queries, and Round sends them and fills one
 * ProbeReplies that both rounds share. The attributes request goes last in each round, because its
 * reply is what ends the reading. The name and device class from the first round decide whether a
 * second is sent, so that order matters. A round that times out keeps whatever was filled in
 * before.
 */
#include "platform/devices/terminal/probe.h"

#include <algorithm>
#include <charconv>
#include <optional>
#include <string>
#include <vector>

#include "platform/devices/terminal/sequences.h"
#include "platform/os/output_file.h"

namespace terminal {
namespace {

using Clock = std::chrono::steady_clock;

// The numbers between `start` and the final byte of `reply` (an empty one is 0), or nothing when
// any is no number.
std::vector<int> Parameters(std::string_view reply, std::string_view start) {
  // Needs a reply that Is has accepted: one no longer than `start` would make this length wrap
  // around. "ESC [ 6 ; 20 ; 10 t" leaves "20;10", which gives 20 and 10.
  std::string_view text = reply.substr(start.size(), reply.size() - start.size() - 1);
  std::vector<int> numbers;
  while (true) {
    const std::size_t end = std::min(text.find(';'), text.size());
    int value = 0;
    const auto [stop, error] = std::from_chars(text.data(), text.data() + end, value);
    // An empty field fails to parse too but leaves `value` at 0, so it is let through; "4x" or a
    // number too large for an int discards the whole list.
    if (end > 0 && (error != std::errc{} || stop != text.data() + end)) return {};
    numbers.push_back(value);
    if (end == text.size()) return numbers;
    text.remove_prefix(end + 1);
  }
}

// Strictly longer than `start`, so that the final byte is never one of the start's own.
bool Is(std::string_view reply, std::string_view start, char end) {
  return reply.size() > start.size() && reply.substr(0, start.size()) == start &&
         reply.back() == end;
}

// "rgb:R/G/B" with 1 to 4 hex digits a channel, as XParseColor reads it, ended by the string
// terminator or BEL.
std::optional<vga::Rgb8> ColourOf(std::string_view reply, std::string_view start) {
  std::string_view text = reply.substr(start.size());
  if (text.ends_with(sequences::StringTerminator)) {
    text.remove_suffix(sequences::StringTerminator.size());
  } else if (text.ends_with(sequences::Bell)) {
    text.remove_suffix(1);
  }
  if (!text.starts_with("rgb:")) return std::nullopt;
  text.remove_prefix(4);
  std::uint8_t channels[3] = {};
  for (int i = 0; i < 3; ++i) {
    // The last channel takes all that is left, so a fourth one makes it too long or leaves a slash
    // that is no hex digit, and the colour is refused.
    const std::size_t end = i < 2 ? text.find('/') : text.size();
    if (end == 0 || end > 4 || end == text.npos) return std::nullopt;
    unsigned value = 0;
    const auto [stop, error] = std::from_chars(text.data(), text.data() + end, value, 16);
    if (error != std::errc{} || stop != text.data() + end) return std::nullopt;
    // The largest value of that many digits, so that full intensity is 255 at any length. One
    // digit "8" gives (8 * 255 + 7) / 15 = 136, rounded to the nearest.
    const unsigned most = (1u << (4 * end)) - 1;
    channels[i] = static_cast<std::uint8_t>((value * 255 + most / 2) / most);
    // No slash follows the last channel, and removing more than is left would be undefined.
    text.remove_prefix(std::min(text.size(), end + 1));
  }
  return vga::Rgb8{channels[0], channels[1], channels[2]};
}

// Writes `asked` and reads replies into `replies` up to the attributes reply or `timeout`; false
// when that reply did not come.
bool Round(KeyReader& keys, int output, const std::string& asked, std::chrono::milliseconds timeout,
           ProbeReplies& replies) {
  const auto* bytes = reinterpret_cast<const std::uint8_t*>(asked.data());
  if (!os::WriteAll(output, {bytes, asked.size()})) return false;
  const std::string kittyAcknowledged =
      std::string(sequences::KittyQueryReply) + std::string(sequences::StringTerminator);
  // One deadline for the whole round, so that a stream of other replies cannot prolong it.
  const Clock::time_point deadline = Clock::now() + timeout;
  std::string reply;
  while (true) {
    // Rounded up, so that a last fraction of a millisecond is still waited for instead of counting
    // as none.
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now());
    if (left.count() <= 0 || keys.NextReply(reply, left) != KeyEvent::Reply) return false;
    if (reply == kittyAcknowledged) {
      replies.kitty = true;
    } else if (Is(reply, sequences::TerminalNameReplyStart, sequences::StringTerminator.back())) {
      replies.name = reply.substr(sequences::TerminalNameReplyStart.size(),
                                  reply.size() - sequences::TerminalNameReplyStart.size() -
                                      sequences::StringTerminator.size());
    } else if (reply.starts_with(sequences::ForegroundReplyStart)) {
      replies.foreground = ColourOf(reply, sequences::ForegroundReplyStart);
    } else if (reply.starts_with(sequences::BackgroundReplyStart)) {
      replies.background = ColourOf(reply, sequences::BackgroundReplyStart);
    } else if (Is(reply, sequences::CellSizeReplyStart, sequences::WindowReportEnd)) {
      const std::vector<int> size = Parameters(reply, sequences::CellSizeReplyStart);
      if (size.size() == 2 && size[0] > 0 && size[1] > 0) {
        // Height comes before width in both size replies.
        replies.cellHeight = size[0];
        replies.cellWidth = size[1];
      }
    } else if (Is(reply, sequences::TextAreaReplyStart, sequences::WindowReportEnd)) {
      const std::vector<int> size = Parameters(reply, sequences::TextAreaReplyStart);
      if (size.size() == 2 && size[0] > 0 && size[1] > 0) {
        replies.areaHeight = size[0];
        replies.areaWidth = size[1];
      }
    } else if (Is(reply, sequences::AttributesReplyStart, sequences::AttributesReplyEnd)) {
      const std::vector<int> attributes = Parameters(reply, sequences::AttributesReplyStart);
      if (!attributes.empty()) replies.deviceClass = attributes.front();
      for (const int attribute : attributes) {
        if (attribute == 4) replies.sixel = true;
      }
      // Ends the round even when the numbers could not be read; the class then stays as it was.
      return true;
    }
  }
}

// The lowest class of the attributes reply that only terminals themselves give: a VT220's.
constexpr int OwnTerminalClass = 62;

}  // namespace

Multiplexer MultiplexerNamed(const ProbeReplies& replies) {
  return replies.name.starts_with("tmux")     ? Multiplexer::Tmux
         : replies.name.starts_with("screen") ? Multiplexer::Screen
                                              : Multiplexer::None;
}

ProbeReplies ProbeTerminal(KeyReader& keys, int output, ProbeQueries queries,
                           std::chrono::milliseconds timeout) {
  ProbeReplies replies;
  if (queries == ProbeQueries::None) return replies;
  const auto outer = [&](std::string_view query) {
    return queries == ProbeQueries::Passthrough ? sequences::TmuxPassthrough(query)
                                                : std::string(query);
  };
  const bool all = queries != ProbeQueries::SizesOnly;
  // The size queries are never wrapped: under Passthrough tmux itself gets them, while the name
  // and attributes requests go to the terminal outside.
  std::string asked = std::string(sequences::CellSizeQuery) + std::string(sequences::TextAreaQuery);
  if (all) asked += outer(sequences::TerminalNameQuery);
  asked += outer(sequences::PrimaryDeviceAttributes);
  if (!Round(keys, output, asked, timeout, replies) || !all) return replies;
  // A name outweighs the class: "tmux 3.3a" stops here whatever its class, while without a name
  // class 62 goes on and class 1 does not.
  const bool itself = replies.name.empty() ? replies.deviceClass >= OwnTerminalClass
                                           : MultiplexerNamed(replies) == Multiplexer::None;
  if (!itself) return replies;
  // The result is not needed, since silence here leaves the first round's answers standing.
  Round(keys, output,
        outer(sequences::KittyQuery) + outer(sequences::ForegroundQuery) +
            outer(sequences::BackgroundQuery) + outer(sequences::PrimaryDeviceAttributes),
        timeout, replies);
  return replies;
}

}  // namespace terminal
