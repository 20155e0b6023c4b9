#include "platform/devices/terminal/probe.h"

#include <algorithm>
#include <charconv>
#include <string>
#include <vector>

#include "platform/devices/terminal/sequences.h"
#include "platform/output_file.h"

namespace terminal {
namespace {

using Clock = std::chrono::steady_clock;

// The numbers between `start` and the final byte of `reply` (an empty one is 0), or nothing when
// any is no number.
std::vector<int> Parameters(std::string_view reply, std::string_view start) {
  std::string_view text = reply.substr(start.size(), reply.size() - start.size() - 1);
  std::vector<int> numbers;
  while (true) {
    const std::size_t end = std::min(text.find(';'), text.size());
    int value = 0;
    const auto [stop, error] = std::from_chars(text.data(), text.data() + end, value);
    if (end > 0 && (error != std::errc{} || stop != text.data() + end)) return {};
    numbers.push_back(value);
    if (end == text.size()) return numbers;
    text.remove_prefix(end + 1);
  }
}

bool Is(std::string_view reply, std::string_view start, char end) {
  return reply.size() > start.size() && reply.substr(0, start.size()) == start &&
         reply.back() == end;
}

}  // namespace

ProbeReplies ProbeTerminal(KeyReader& keys, int output, ProbeQueries queries,
                           std::chrono::milliseconds timeout) {
  ProbeReplies replies;
  if (queries == ProbeQueries::None) return replies;
  const auto outer = [&](std::string_view query) {
    return queries == ProbeQueries::Passthrough ? sequences::TmuxPassthrough(query)
                                                : std::string(query);
  };
  const bool all = queries != ProbeQueries::SizesOnly;
  std::string asked;
  if (all) asked = outer(sequences::KittyQuery);
  asked += std::string(sequences::CellSizeQuery) + std::string(sequences::TextAreaQuery);
  if (all) asked += outer(sequences::TerminalNameQuery);
  asked += outer(sequences::PrimaryDeviceAttributes);
  const auto* bytes = reinterpret_cast<const std::uint8_t*>(asked.data());
  if (!output::WriteAll(output, {bytes, asked.size()})) return replies;
  const std::string kittyAcknowledged =
      std::string(sequences::KittyQueryReply) + std::string(sequences::StringTerminator);
  const Clock::time_point deadline = Clock::now() + timeout;
  std::string reply;
  while (true) {
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now());
    if (left.count() <= 0 || keys.NextReply(reply, left) != KeyEvent::Reply) break;
    if (reply == kittyAcknowledged) {
      replies.kitty = true;
    } else if (Is(reply, sequences::TerminalNameReplyStart, sequences::StringTerminator.back())) {
      replies.name = reply.substr(sequences::TerminalNameReplyStart.size(),
                                  reply.size() - sequences::TerminalNameReplyStart.size() -
                                      sequences::StringTerminator.size());
    } else if (Is(reply, sequences::CellSizeReplyStart, sequences::WindowReportEnd)) {
      const std::vector<int> size = Parameters(reply, sequences::CellSizeReplyStart);
      if (size.size() == 2 && size[0] > 0 && size[1] > 0) {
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
      for (const int attribute : Parameters(reply, sequences::AttributesReplyStart)) {
        if (attribute == 4) replies.sixel = true;
      }
      break;
    }
  }
  return replies;
}

}  // namespace terminal
