// What tmux itself tells of the pane the program runs in, which nothing inside the pane can.
#pragma once

#include <optional>
#include <string>

namespace terminal {

struct TmuxClient {
  bool passthrough = false;  // the pane's allow-passthrough is on
  std::string term{};        // the TERM of the terminal tmux is attached to (client_termname)
};

// Asks the tmux server that TMUX names, through the `tmux` command, within a second; nothing
// when it cannot be asked or does not answer.
std::optional<TmuxClient> AskTmux();

}  // namespace terminal
