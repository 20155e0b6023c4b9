#include "platform/devices/terminal/modes.h"

#include <cstdlib>

namespace terminal {
namespace {

std::string Variable(const char* name) {
  const char* value = std::getenv(name);
  return value ? value : "";
}

}  // namespace

bool KnownToHaveSextants(const TerminalEnvironment& environment) {
  // Inside tmux, the terminal it is attached to draws them.
  const std::string_view term =
      environment.tmuxClient ? environment.tmuxClient->term : environment.term;
  return term == "xterm-kitty" || term == "foot" || term.starts_with("foot-") ||
         term == "wezterm" || environment.termProgram == "WezTerm" ||
         environment.termProgram == "kitty";
}

std::optional<TerminalMode> ParseTerminalMode(std::string_view name) {
  for (const ModeFacts& facts : TerminalModes) {
    if (facts.name == name) return facts.mode;
  }
  return std::nullopt;
}

std::string TerminalModeNames() {
  std::string names;
  for (std::size_t i = 0; i < TerminalModes.size(); ++i) {
    if (i > 0) names += i + 1 == TerminalModes.size() ? " or " : ", ";
    names += TerminalModes[i].name;
  }
  return names;
}

TerminalEnvironment EnvironmentOfProcess() {
  return {.term = Variable("TERM"),
          .colorterm = Variable("COLORTERM"),
          .termProgram = Variable("TERM_PROGRAM"),
          .lcTerminal = Variable("LC_TERMINAL"),
          .tmux = std::getenv("TMUX") != nullptr,
          .screen = std::getenv("STY") != nullptr};
}

ColourDepth ColourDepthOf(const TerminalEnvironment& environment) {
  const std::string_view term = environment.term;
  // GNU screen before 5.0 reads 24-bit colours as other attributes (38;2;r;g;b as dim, then r, g
  // and b as colours of their own), and COLORTERM is the outer terminal's, inherited. tmux's
  // default TERM is screen's too: there TMUX tells them apart.
  const bool screen = environment.screen || (!environment.tmux && term.starts_with("screen"));
  const bool direct = environment.colorterm == "truecolor" || environment.colorterm == "24bit" ||
                      term.ends_with("-direct");
  return direct && !screen ? ColourDepth::Direct : ColourDepth::Indexed256;
}

bool InMultiplexer(const TerminalEnvironment& environment) {
  return MultiplexerOf(environment, {}) != Multiplexer::None;
}

Multiplexer MultiplexerOf(const TerminalEnvironment& environment, const ProbeReplies& replies) {
  // GNU screen run inside tmux has TMUX too; tmux's default TERM is screen's.
  const std::string_view term = environment.term;
  if (environment.screen) return Multiplexer::Screen;
  if (environment.tmux || term == "tmux" || term.starts_with("tmux-")) return Multiplexer::Tmux;
  if (term == "screen" || term.starts_with("screen.") || term.starts_with("screen-")) {
    return Multiplexer::Screen;
  }
  return MultiplexerNamed(replies);
}

bool PassesThrough(const TerminalEnvironment& environment) {
  if (!environment.tmuxClient || !environment.tmuxClient->passthrough || environment.screen) {
    return false;
  }
  // Another multiplexer outside would need a wrapping of its own.
  TerminalEnvironment outer;
  outer.term = environment.tmuxClient->term;
  return !InMultiplexer(outer);
}

ProbeQueries QueriesFor(const TerminalEnvironment& environment,
                        std::optional<TerminalMode> forced) {
  const std::string_view term = environment.term;
  if (forced == TerminalMode::Ascii || term.empty() || term == "dumb" || term == "linux") {
    return ProbeQueries::None;
  }
  if (!InMultiplexer(environment)) return ProbeQueries::Everything;
  return PassesThrough(environment) ? ProbeQueries::Passthrough : ProbeQueries::SizesOnly;
}

Capabilities ResolveCapabilities(const TerminalEnvironment& environment,
                                 std::optional<TerminalMode> forced, const ProbeReplies& replies,
                                 const WindowSize& window) {
  Capabilities capabilities;
  capabilities.depth = ColourDepthOf(environment);
  if (!forced && environment.term == "dumb") forced = TerminalMode::Ascii;

  // Cells are whole pixels; what the window reports beyond them is its border (xterm counts it).
  if (window.columns > 0 && window.rows > 0 && window.pixelWidth >= window.columns &&
      window.pixelHeight >= window.rows) {
    capabilities.cellWidth = window.pixelWidth / window.columns;
    capabilities.cellHeight = window.pixelHeight / window.rows;
  } else if (replies.cellWidth > 0 && replies.cellHeight > 0) {
    capabilities.cellWidth = replies.cellWidth;
    capabilities.cellHeight = replies.cellHeight;
  } else if (window.columns > 0 && window.rows > 0 && replies.areaWidth >= window.columns &&
             replies.areaHeight >= window.rows) {
    capabilities.cellWidth = replies.areaWidth / window.columns;
    capabilities.cellHeight = replies.areaHeight / window.rows;
  }

  // A multiplexer would take the images' strings for a title; its cells take symbols, unless
  // tmux passes the strings on. Its own name reply tells it where the environment does not.
  capabilities.multiplexer = MultiplexerOf(environment, replies);
  capabilities.foreground = replies.foreground;
  const bool multiplexer = capabilities.multiplexer != Multiplexer::None;
  const bool passthrough = multiplexer && PassesThrough(environment);
  const auto drawable = [&](const ModeFacts& facts) {
    return !multiplexer || passthrough || !facts.pixels;
  };
  TerminalMode mode = TerminalMode::Blocks;
  if (forced) {
    if (drawable(FactsOf(*forced))) mode = *forced;
  } else {
    for (const ModeFacts& facts : TerminalModes) {
      if (drawable(facts) && facts.offered(environment, replies)) {
        mode = facts.mode;
        break;
      }
    }
  }
  capabilities.mode = mode;
  if (multiplexer && environment.tmuxClient && !environment.screen) {
    capabilities.passthrough = passthrough ? Passthrough::On : Passthrough::Off;
  }
  capabilities.symbols = FactsOf(mode).symbols;
  // The Linux console's font has no quadrants.
  if (capabilities.symbols == SymbolSet::Blocks && environment.term == "linux") {
    capabilities.symbols = SymbolSet::Halves;
  }
  if (capabilities.multiplexer == Multiplexer::Screen &&
      capabilities.depth == ColourDepth::Direct) {
    capabilities.depth = ColourDepth::Indexed256;
  }
  return capabilities;
}

}  // namespace terminal
