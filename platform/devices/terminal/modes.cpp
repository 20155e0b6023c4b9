#include "platform/devices/terminal/modes.h"

#include <cstdlib>

namespace terminal {
namespace {

std::string Variable(const char* name) {
  const char* value = std::getenv(name);
  return value ? value : "";
}

// Terminals whose own fonts draw the sextants (Unicode 13), by what they put in the environment.
bool KnownToHaveSextants(const TerminalEnvironment& environment) {
  const std::string_view term = environment.term;
  return term == "xterm-kitty" || term == "foot" || term.starts_with("foot-") ||
         term == "wezterm" || environment.termProgram == "WezTerm" ||
         environment.termProgram == "kitty";
}

ColourDepth DepthOf(const TerminalEnvironment& environment) {
  const std::string_view term = environment.term;
  const bool direct = environment.colorterm == "truecolor" || environment.colorterm == "24bit" ||
                      term.ends_with("-direct");
  return direct ? ColourDepth::Direct : ColourDepth::Indexed256;
}

const ModeFacts& FactsOf(TerminalMode mode) {
  for (const ModeFacts& facts : TerminalModes) {
    if (facts.mode == mode) return facts;
  }
  return TerminalModes.back();
}

}  // namespace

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

const ModeFacts& ModeOf(const Capabilities& capabilities) {
  for (const ModeFacts& facts : TerminalModes) {
    if (facts.graphics != capabilities.graphics) continue;
    if (facts.graphics != Graphics::Symbols || facts.symbols == capabilities.symbols) return facts;
  }
  return FactsOf(TerminalMode::Blocks);  // the Linux console's halves
}

TerminalEnvironment EnvironmentOfProcess() {
  return {.term = Variable("TERM"),
          .colorterm = Variable("COLORTERM"),
          .termProgram = Variable("TERM_PROGRAM"),
          .tmux = std::getenv("TMUX") != nullptr,
          .screen = std::getenv("STY") != nullptr};
}

bool InMultiplexer(const TerminalEnvironment& environment) {
  const std::string_view term = environment.term;
  return environment.tmux || environment.screen || term == "screen" ||
         term.starts_with("screen.") || term.starts_with("screen-") || term == "tmux" ||
         term.starts_with("tmux-");
}

ProbeQueries QueriesFor(const TerminalEnvironment& environment,
                        std::optional<TerminalMode> forced) {
  const std::string_view term = environment.term;
  if (forced == TerminalMode::Ascii || term.empty() || term == "dumb" || term == "linux") {
    return ProbeQueries::None;
  }
  return InMultiplexer(environment) ? ProbeQueries::SizesOnly : ProbeQueries::Everything;
}

Capabilities ResolveCapabilities(const TerminalEnvironment& environment,
                                 std::optional<TerminalMode> forced, const ProbeReplies& replies,
                                 const WindowSize& window) {
  Capabilities capabilities;
  capabilities.depth = DepthOf(environment);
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

  // The best the terminal has.
  Graphics best = replies.kitty   ? Graphics::Kitty
                  : replies.sixel ? Graphics::Sixel
                                  : Graphics::Symbols;
  SymbolSet symbols = SymbolSet::Blocks;
  if (KnownToHaveSextants(environment)) {
    symbols = SymbolSet::Sextants;
  } else if (environment.term == "linux") {
    symbols = SymbolSet::Halves;  // its font has no quadrants
  }
  if (forced) {
    const ModeFacts& facts = FactsOf(*forced);
    best = facts.graphics;
    if (facts.graphics == Graphics::Symbols) symbols = facts.symbols;
  }
  // A multiplexer would take the images' strings for a title; its cells take symbols.
  if (InMultiplexer(environment) && best != Graphics::Symbols) best = Graphics::Symbols;
  capabilities.graphics = best;
  capabilities.symbols = symbols;
  return capabilities;
}

}  // namespace terminal
