#include <gtest/gtest.h>

#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "platform/devices/terminal/modes.h"

namespace {

using terminal::Graphics;
using terminal::ProbeQueries;
using terminal::SymbolSet;
using terminal::TerminalMode;

struct Chosen {
  Graphics graphics;
  SymbolSet symbols;
  int cellWidth = 0;
  int cellHeight = 0;
};

terminal::TerminalEnvironment Environment(std::string term, std::string colorterm = "",
                                          std::string program = "", bool tmux = false,
                                          bool screen = false) {
  return {std::move(term), std::move(colorterm), std::move(program), tmux, screen};
}

std::string Described(const terminal::Capabilities& c) {
  return std::to_string(static_cast<int>(c.graphics)) + "/" +
         std::to_string(static_cast<int>(c.symbols)) + " cell " + std::to_string(c.cellWidth) +
         "x" + std::to_string(c.cellHeight);
}

// The environment, the forced mode and the replies decide the mode and the cell size, and
// nothing a multiplexer would take for a title is asked or drawn inside one.
TEST(TerminalModesTest, ResolvesTheModeAndCellSizeFromTheEnvironmentAndTheReplies) {
  struct Case {
    const char* name;
    terminal::TerminalEnvironment environment;
    std::optional<TerminalMode> forced;
    terminal::ProbeReplies replies;
    terminal::WindowSize window;
    ProbeQueries queries;
    Chosen chosen;
  };
  const terminal::TerminalEnvironment xterm = Environment("xterm-256color");
  const terminal::TerminalEnvironment tmux = Environment("tmux-256color", "", "", true);
  const terminal::TerminalEnvironment screen =
      Environment("screen.xterm-256color", "", "", false, true);
  const terminal::WindowSize plain{80, 24, 0, 0};
  const terminal::WindowSize pixels{80, 24, 484, 316};  // 6x13 cells and a border
  const terminal::ProbeReplies kitty{.kitty = true, .cellWidth = 9, .cellHeight = 18};
  const terminal::ProbeReplies sixel{.sixel = true, .areaWidth = 800, .areaHeight = 480};
  const std::vector<Case> cases = {
      {"xterm without graphics",
       xterm,
       {},
       {},
       plain,
       ProbeQueries::Everything,
       {Graphics::Symbols, SymbolSet::Blocks}},
      {"sixel, cell from the text area",
       xterm,
       {},
       sixel,
       plain,
       ProbeQueries::Everything,
       {Graphics::Sixel, SymbolSet::Blocks, 10, 20}},
      {"the window's pixels first",
       xterm,
       {},
       sixel,
       pixels,
       ProbeQueries::Everything,
       {Graphics::Sixel, SymbolSet::Blocks, 6, 13}},
      {"kitty wins over sixel",
       Environment("xterm-kitty"),
       {},
       {.kitty = true, .sixel = true, .cellWidth = 9, .cellHeight = 18},
       plain,
       ProbeQueries::Everything,
       {Graphics::Kitty, SymbolSet::Sextants, 9, 18}},
      {"WezTerm has sextants",
       Environment("xterm-256color", "", "WezTerm"),
       {},
       {},
       plain,
       ProbeQueries::Everything,
       {Graphics::Symbols, SymbolSet::Sextants}},
      {"foot has sextants",
       Environment("foot-extra"),
       {},
       {},
       plain,
       ProbeQueries::Everything,
       {Graphics::Symbols, SymbolSet::Sextants}},
      {"the Linux console: halves, no questions",
       Environment("linux"),
       {},
       {},
       plain,
       ProbeQueries::None,
       {Graphics::Symbols, SymbolSet::Halves}},
      {"dumb: plain text",
       Environment("dumb"),
       {},
       {},
       plain,
       ProbeQueries::None,
       {Graphics::Symbols, SymbolSet::Ascii}},
      {"no TERM: not asked",
       {},
       {},
       {},
       plain,
       ProbeQueries::None,
       {Graphics::Symbols, SymbolSet::Blocks}},
      {"forced ascii",
       xterm,
       TerminalMode::Ascii,
       kitty,
       plain,
       ProbeQueries::None,
       {Graphics::Symbols, SymbolSet::Ascii, 9, 18}},
      {"forced sixel over kitty",
       xterm,
       TerminalMode::Sixel,
       kitty,
       plain,
       ProbeQueries::Everything,
       {Graphics::Sixel, SymbolSet::Blocks, 9, 18}},
      {"forced sextants",
       xterm,
       TerminalMode::Sextants,
       {},
       plain,
       ProbeQueries::Everything,
       {Graphics::Symbols, SymbolSet::Sextants}},
      {"forced blocks in kitty",
       Environment("xterm-kitty"),
       TerminalMode::Blocks,
       kitty,
       plain,
       ProbeQueries::Everything,
       {Graphics::Symbols, SymbolSet::Blocks, 9, 18}},
      {"tmux: symbols, whatever answers",
       tmux,
       {},
       kitty,
       plain,
       ProbeQueries::SizesOnly,
       {Graphics::Symbols, SymbolSet::Blocks, 9, 18}},
      {"tmux: forced kitty is symbols",
       tmux,
       TerminalMode::Kitty,
       {},
       plain,
       ProbeQueries::SizesOnly,
       {Graphics::Symbols, SymbolSet::Blocks}},
      {"tmux: forced sixel is symbols",
       tmux,
       TerminalMode::Sixel,
       sixel,
       plain,
       ProbeQueries::SizesOnly,
       {Graphics::Symbols, SymbolSet::Blocks, 10, 20}},
      {"screen by STY",
       screen,
       {},
       sixel,
       plain,
       ProbeQueries::SizesOnly,
       {Graphics::Symbols, SymbolSet::Blocks, 10, 20}},
      {"screen by TERM alone",
       Environment("screen"),
       TerminalMode::Kitty,
       {},
       plain,
       ProbeQueries::SizesOnly,
       {Graphics::Symbols, SymbolSet::Blocks}},
      {"tmux by TERM alone",
       Environment("tmux-256color"),
       {},
       sixel,
       plain,
       ProbeQueries::SizesOnly,
       {Graphics::Symbols, SymbolSet::Blocks, 10, 20}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(terminal::QueriesFor(c.environment, c.forced), c.queries);
    const terminal::Capabilities got =
        terminal::ResolveCapabilities(c.environment, c.forced, c.replies, c.window);
    const terminal::Capabilities expected{.graphics = c.chosen.graphics,
                                          .symbols = c.chosen.symbols,
                                          .cellWidth = c.chosen.cellWidth,
                                          .cellHeight = c.chosen.cellHeight};
    EXPECT_EQ(Described(got), Described(expected));
  }
}

TEST(TerminalModesTest, ColourDepthComesFromTheEnvironment) {
  const struct {
    terminal::TerminalEnvironment environment;
    terminal::ColourDepth depth;
  } cases[] = {
      {Environment("screen", "truecolor"), terminal::ColourDepth::Direct},
      {Environment("xterm", "24bit"), terminal::ColourDepth::Direct},
      {Environment("xterm-direct"), terminal::ColourDepth::Direct},
      {Environment("xterm-256color"), terminal::ColourDepth::Indexed256},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(terminal::ResolveCapabilities(c.environment, {}, {}, {}).depth, c.depth)
        << c.environment.term;
  }
}

std::string FileText(const std::string& path) {
  std::ifstream file(path);
  EXPECT_TRUE(file) << path;
  std::stringstream text;
  text << file.rdbuf();
  return text.str();
}

// Every list of the modes a user reads or completes is the table's, in its order.
TEST(TerminalModesTest, EveryListOfModesIsTheTables) {
  const std::string source = VARNOK52_SOURCE_DIR;
  EXPECT_EQ(terminal::TerminalModeNames(), "kitty, sixel, sextants, blocks or ascii");
  std::string spaced;
  std::string manual;
  for (const terminal::ModeFacts& facts : terminal::TerminalModes) {
    EXPECT_EQ(terminal::ParseTerminalMode(facts.name), facts.mode);
    spaced += (spaced.empty() ? "" : " ") + std::string(facts.name);
    manual += (manual.empty() ? "" : "|") + std::string(facts.name);
  }
  EXPECT_EQ(terminal::ParseTerminalMode("Kitty"), std::nullopt);
  EXPECT_EQ(terminal::ParseTerminalMode("halves"), std::nullopt);
  for (const char* completion : {"varnok52.bash", "_varnok52", "varnok52.fish"}) {
    EXPECT_NE(FileText(source + "/tools/completions/" + completion).find(spaced), std::string::npos)
        << completion;
  }
  EXPECT_NE(FileText(source + "/tools/varnok52.1.in").find("\\-\\-terminal\\-mode \" " + manual),
            std::string::npos);
  // The demo's page names each mode in bold, in the table's order.
  const std::string demo = FileText(source + "/demo/varnok52-demo.1.in");
  std::size_t at = demo.find("VARNOK52_TERMINAL");
  for (const terminal::ModeFacts& facts : terminal::TerminalModes) {
    at = demo.find(std::string(facts.name), at);
    EXPECT_NE(at, std::string::npos) << facts.name;
  }
}

}  // namespace
