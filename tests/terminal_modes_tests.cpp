/*
 * Runs made-up environments, forced modes, probe replies and window sizes through the mode
 * resolver and compares the outcome with tables written out by hand. Each row of the first test
 * checks the queries, which depend on the environment and forced mode alone, and then the
 * capabilities, which also need replies and window. Colour depth has its own test, because the
 * string that compares capabilities leaves it out. The last two tests hold the mode table to what
 * each mode encodes and is offered for, and the help text, completions and manual pages to the
 * table's names and order.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "platform/devices/terminal/modes.h"

namespace {

using terminal::Passthrough;
using terminal::ProbeQueries;
using terminal::SymbolSet;
using terminal::TerminalMode;

// A row of the table may stop after the symbols: a cell of 0 x 0 then says that neither the window
// nor the replies gave a size, and Passthrough::None that no tmux client was described. Off is a
// different answer from None, given where a tmux client is known but strings cannot pass through
// it.
struct Chosen {
  TerminalMode mode;
  SymbolSet symbols;
  int cellWidth = 0;
  int cellHeight = 0;
  terminal::Passthrough passthrough = terminal::Passthrough::None;
};

// Fields not named here, such as lcTerminal and tmuxClient, keep their defaults; LcTerminal and
// InTmux fill those in afterwards.
terminal::TerminalEnvironment Environment(std::string term, std::string colorterm = "",
                                          std::string program = "", bool tmux = false,
                                          bool screen = false) {
  return {.term = std::move(term),
          .colorterm = std::move(colorterm),
          .termProgram = std::move(program),
          .tmux = tmux,
          .screen = screen};
}

// Works on its own copy, so an environment shared by many rows, such as xterm, can be passed in
// and stays as it was.
terminal::TerminalEnvironment LcTerminal(terminal::TerminalEnvironment environment,
                                         std::string lcTerminal) {
  environment.lcTerminal = std::move(lcTerminal);
  return environment;
}

// Inside tmux, attached to a terminal of this TERM, passing strings on or not.
terminal::TerminalEnvironment InTmux(bool passthrough, std::string outer) {
  // TERM inside tmux is tmux's own, so the outer terminal's TERM goes into the client record
  // instead; that is where a row like "sextants for kitty" gets its answer from.
  terminal::TerminalEnvironment environment = Environment("tmux-256color", "", "tmux", true);
  environment.tmuxClient = terminal::TmuxClient{.passthrough = passthrough, .term = outer};
  return environment;
}

// Both sides of a comparison go through this one string, so a failure prints all the compared
// fields at once. The enums appear as their numbers. The depth is not part of it, so a wrong depth
// goes unnoticed here.
std::string Described(const terminal::Capabilities& c) {
  return std::string(terminal::FactsOf(c.mode).name) + "/" +
         std::to_string(static_cast<int>(c.symbols)) + " cell " + std::to_string(c.cellWidth) +
         "x" + std::to_string(c.cellHeight) + " passthrough " +
         std::to_string(static_cast<int>(c.passthrough));
}

// The environment, the forced mode and the replies decide the mode and the cell size, and
// nothing a multiplexer would take for a title is asked or drawn inside one.
TEST(TerminalModesTest, ResolvesTheModeAndCellSizeFromTheEnvironmentAndTheReplies) {
  // The fields environment to window are the input; queries and chosen are what must come out. An
  // empty `forced` leaves the choice to the resolver.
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
  // With no pixel size in the window, the cell can come only from the replies.
  const terminal::WindowSize plain{80, 24, 0, 0};
  // 484 / 80 and 316 / 24 leave remainders of 4, so whole division gives 6 x 13 and drops the
  // border.
  const terminal::WindowSize pixels{80, 24, 484, 316};  // 6x13 cells and a border
  // The cell size is told outright here, so rows using this reply expect 9 x 18 unchanged.
  const terminal::ProbeReplies kitty{.kitty = true, .cellWidth = 9, .cellHeight = 18};
  // Only the text area is told here: 800 / 80 columns and 480 / 24 rows make a cell of 10 x 20.
  const terminal::ProbeReplies sixel{.sixel = true, .areaWidth = 800, .areaHeight = 480};
  // Mode and cell size are settled apart from each other: forced ascii still reports the 9 x 18 of
  // the kitty reply, and tmux reduced to blocks still reports 10 x 20. The two rows where a
  // multiplexer shows itself only by its reply expect Everything to be asked, as the environment
  // gives no hint, and then blocks, even with kitty forced.
  const std::vector<Case> cases = {
      {"xterm without graphics",
       xterm,
       {},
       {},
       plain,
       ProbeQueries::Everything,
       {TerminalMode::Blocks, SymbolSet::Blocks}},
      {"sixel, cell from the text area",
       xterm,
       {},
       sixel,
       plain,
       ProbeQueries::Everything,
       {TerminalMode::Sixel, SymbolSet::Blocks, 10, 20}},
      {"the window's pixels first",
       xterm,
       {},
       sixel,
       pixels,
       ProbeQueries::Everything,
       {TerminalMode::Sixel, SymbolSet::Blocks, 6, 13}},
      {"kitty wins over sixel",
       Environment("xterm-kitty"),
       {},
       {.kitty = true, .sixel = true, .cellWidth = 9, .cellHeight = 18},
       plain,
       ProbeQueries::Everything,
       {TerminalMode::Kitty, SymbolSet::Blocks, 9, 18}},
      {"tmux that the environment hides (sudo, env -u TMUX) names itself",
       xterm,
       {},
       {.sixel = true, .name = "tmux 3.3a"},
       plain,
       ProbeQueries::Everything,
       {TerminalMode::Blocks, SymbolSet::Blocks}},
      {"GNU screen's name likewise",
       xterm,
       TerminalMode::Kitty,
       {.kitty = true, .name = "screen 5.0.0"},
       plain,
       ProbeQueries::Everything,
       {TerminalMode::Blocks, SymbolSet::Blocks}},
      {"VS Code: inline images, over sixel",
       Environment("xterm-256color", "", "vscode"),
       {},
       sixel,
       plain,
       ProbeQueries::Everything,
       {TerminalMode::Iterm2, SymbolSet::Blocks, 10, 20}},
      {"VS Code without its image add-on: blocks",
       Environment("xterm-256color", "", "vscode"),
       {},
       {},
       plain,
       ProbeQueries::Everything,
       {TerminalMode::Blocks, SymbolSet::Blocks}},
      {"iTerm2 by LC_TERMINAL, as ssh passes it on",
       LcTerminal(xterm, "iTerm2"),
       {},
       {},
       plain,
       ProbeQueries::Everything,
       {TerminalMode::Iterm2, SymbolSet::Blocks}},
      {"mintty by its name",
       xterm,
       {},
       {.name = "mintty 3.6.4"},
       plain,
       ProbeQueries::Everything,
       {TerminalMode::Iterm2, SymbolSet::Blocks}},
      {"kitty over inline images",
       Environment("xterm-kitty", "", "WezTerm"),
       {},
       kitty,
       plain,
       ProbeQueries::Everything,
       {TerminalMode::Kitty, SymbolSet::Blocks, 9, 18}},
      {"forced iterm2",
       xterm,
       TerminalMode::Iterm2,
       {},
       plain,
       ProbeQueries::Everything,
       {TerminalMode::Iterm2, SymbolSet::Blocks}},
      {"tmux: inline images are symbols",
       LcTerminal(tmux, "iTerm2"),
       TerminalMode::Iterm2,
       {},
       plain,
       ProbeQueries::SizesOnly,
       {TerminalMode::Blocks, SymbolSet::Blocks}},
      {"WezTerm's TERM: sextants",
       Environment("wezterm"),
       {},
       {},
       plain,
       ProbeQueries::Everything,
       {TerminalMode::Sextants, SymbolSet::Sextants}},
      {"foot has sextants",
       Environment("foot-extra"),
       {},
       {},
       plain,
       ProbeQueries::Everything,
       {TerminalMode::Sextants, SymbolSet::Sextants}},
      {"the Linux console: halves, no questions",
       Environment("linux"),
       {},
       {},
       plain,
       ProbeQueries::None,
       {TerminalMode::Blocks, SymbolSet::Halves}},
      {"dumb: plain text",
       Environment("dumb"),
       {},
       {},
       plain,
       ProbeQueries::None,
       {TerminalMode::Ascii, SymbolSet::Ascii}},
      {"no TERM: not asked",
       {},
       {},
       {},
       plain,
       ProbeQueries::None,
       {TerminalMode::Blocks, SymbolSet::Blocks}},
      {"forced ascii",
       xterm,
       TerminalMode::Ascii,
       kitty,
       plain,
       ProbeQueries::None,
       {TerminalMode::Ascii, SymbolSet::Ascii, 9, 18}},
      {"forced sixel over kitty",
       xterm,
       TerminalMode::Sixel,
       kitty,
       plain,
       ProbeQueries::Everything,
       {TerminalMode::Sixel, SymbolSet::Blocks, 9, 18}},
      {"forced sextants",
       xterm,
       TerminalMode::Sextants,
       {},
       plain,
       ProbeQueries::Everything,
       {TerminalMode::Sextants, SymbolSet::Sextants}},
      {"forced blocks in kitty",
       Environment("xterm-kitty"),
       TerminalMode::Blocks,
       kitty,
       plain,
       ProbeQueries::Everything,
       {TerminalMode::Blocks, SymbolSet::Blocks, 9, 18}},
      {"tmux passes sixel on",
       InTmux(true, "xterm"),
       {},
       sixel,
       pixels,
       ProbeQueries::Passthrough,
       {TerminalMode::Sixel, SymbolSet::Blocks, 6, 13, Passthrough::On}},
      {"tmux passes kitty on, sextants for kitty",
       InTmux(true, "xterm-kitty"),
       {},
       {},
       plain,
       ProbeQueries::Passthrough,
       {TerminalMode::Sextants, SymbolSet::Sextants, 0, 0, Passthrough::On}},
      {"tmux passes on, nothing answers: blocks",
       InTmux(true, "xterm"),
       {},
       {},
       plain,
       ProbeQueries::Passthrough,
       {TerminalMode::Blocks, SymbolSet::Blocks, 0, 0, Passthrough::On}},
      {"tmux passes on: forced kitty, wrapped",
       InTmux(true, "xterm"),
       TerminalMode::Kitty,
       {},
       plain,
       ProbeQueries::Passthrough,
       {TerminalMode::Kitty, SymbolSet::Blocks, 0, 0, Passthrough::On}},
      {"tmux with passthrough off: told so",
       InTmux(false, "xterm-kitty"),
       TerminalMode::Kitty,
       kitty,
       plain,
       ProbeQueries::SizesOnly,
       {TerminalMode::Blocks, SymbolSet::Blocks, 9, 18, Passthrough::Off}},
      {"tmux inside screen passes nothing on",
       InTmux(true, "screen.xterm-256color"),
       {},
       sixel,
       plain,
       ProbeQueries::SizesOnly,
       {TerminalMode::Blocks, SymbolSet::Blocks, 10, 20, Passthrough::Off}},
      {"tmux: symbols, whatever answers",
       tmux,
       {},
       kitty,
       plain,
       ProbeQueries::SizesOnly,
       {TerminalMode::Blocks, SymbolSet::Blocks, 9, 18}},
      {"tmux: forced kitty is symbols",
       tmux,
       TerminalMode::Kitty,
       {},
       plain,
       ProbeQueries::SizesOnly,
       {TerminalMode::Blocks, SymbolSet::Blocks}},
      {"tmux: forced sixel is symbols",
       tmux,
       TerminalMode::Sixel,
       sixel,
       plain,
       ProbeQueries::SizesOnly,
       {TerminalMode::Blocks, SymbolSet::Blocks, 10, 20}},
      {"screen by STY",
       screen,
       {},
       sixel,
       plain,
       ProbeQueries::SizesOnly,
       {TerminalMode::Blocks, SymbolSet::Blocks, 10, 20}},
      {"screen by TERM alone",
       Environment("screen"),
       TerminalMode::Kitty,
       {},
       plain,
       ProbeQueries::SizesOnly,
       {TerminalMode::Blocks, SymbolSet::Blocks}},
      {"tmux by TERM alone",
       Environment("tmux-256color"),
       {},
       sixel,
       plain,
       ProbeQueries::SizesOnly,
       {TerminalMode::Blocks, SymbolSet::Blocks, 10, 20}},
  };
  // The row's name goes into each failure message, since the rows share the same two checks.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Replies are not passed in: this decision comes before anything has been asked.
    EXPECT_EQ(terminal::QueriesFor(c.environment, c.forced), c.queries);
    const terminal::Capabilities got =
        terminal::ResolveCapabilities(c.environment, c.forced, c.replies, c.window);
    // Designated initializers must follow the order in which the struct declares its fields, which
    // is why passthrough stands before the cell size here though Chosen has it last.
    const terminal::Capabilities expected{.mode = c.chosen.mode,
                                          .symbols = c.chosen.symbols,
                                          .passthrough = c.chosen.passthrough,
                                          .cellWidth = c.chosen.cellWidth,
                                          .cellHeight = c.chosen.cellHeight};
    EXPECT_EQ(Described(got), Described(expected));
  }
}

// Forced mode, replies and window are all left empty, so the environment alone can account for the
// depth. The pair to watch is TERM "screen" with COLORTERM "truecolor": 256 colours as it stands,
// 24-bit once the tmux flag is set.
TEST(TerminalModesTest, ColourDepthComesFromTheEnvironment) {
  // TERM alone can be enough, as "xterm-direct" shows with no COLORTERM; "xterm-256color" without
  // COLORTERM stays at 256 colours.
  const struct {
    terminal::TerminalEnvironment environment;
    terminal::ColourDepth depth;
  } cases[] = {
      // GNU screen before 5.0 has no 24-bit colour, whatever the outer terminal put in
      // COLORTERM; tmux (whose default TERM is screen's) has.
      {Environment("screen", "truecolor"), terminal::ColourDepth::Indexed256},
      {Environment("screen.xterm-256color", "truecolor"), terminal::ColourDepth::Indexed256},
      {Environment("xterm-256color", "truecolor", "", false, true),
       terminal::ColourDepth::Indexed256},
      {Environment("screen", "truecolor", "", true), terminal::ColourDepth::Direct},
      {Environment("tmux-256color", "truecolor", "", true), terminal::ColourDepth::Direct},
      {Environment("xterm", "24bit"), terminal::ColourDepth::Direct},
      {Environment("xterm-direct"), terminal::ColourDepth::Direct},
      {Environment("xterm-256color"), terminal::ColourDepth::Indexed256},
  };
  // The failure message adds TERM, but several rows share one, so the printed depths help to tell
  // them apart.
  for (const auto& c : cases) {
    EXPECT_EQ(terminal::ResolveCapabilities(c.environment, {}, {}, {}).depth, c.depth)
        << c.environment.term;
  }
}

// What each row does: what removes its picture, the rows a picture takes, how its bytes begin,
// and what makes a terminal offer it.
TEST(TerminalModesTest, EachRowCarriesWhatItsModeDoes) {
  // An empty rowsForHeight marks a mode without pixel graphics; `removes` and `starts` are then
  // not looked at. offeredBy and offeredIn hold the least that makes the mode available: one reply
  // or one TERM, or nothing at all.
  struct Case {
    TerminalMode mode;
    const char* removes;  // beyond the erased screen
    bool plainText;
    SymbolSet symbols;
    std::vector<std::pair<int, int>> rowsForHeight;  // in cells 13 pixels tall; none: no pixels
    const char* starts;                              // the encoded picture's first bytes
    terminal::ProbeReplies offeredBy;
    terminal::TerminalEnvironment offeredIn;
  };
  // Rows are the height divided by 13 and rounded up: 26 gives 2, 27 gives 3. Sixel heights are
  // first rounded up to a multiple of six, so 13 becomes 18 and takes 2 rows, and 25 becomes 30
  // and takes 3.
  const Case cases[] = {
      {TerminalMode::Kitty,
       "\x1b_Ga=d,d=I,q=2,i=52\x1b\\",
       false,
       SymbolSet::Blocks,
       {{1, 1}, {13, 1}, {14, 2}, {26, 2}, {27, 3}},
       "\x1b_Ga=T,f=100,i=52,",
       {.kitty = true},
       {}},
      {TerminalMode::Iterm2,
       "",
       false,
       SymbolSet::Blocks,
       {{1, 1}, {13, 1}, {14, 2}, {26, 2}, {27, 3}},
       // A PNG, whose first bytes are "\x89PNG\r\n\x1a\n" in base64.
       "\x1b]1337;File=inline=1;size=",
       {.name = "iTerm2 3.5.0"},
       {}},
      {TerminalMode::Sixel,
       "",
       false,
       SymbolSet::Blocks,
       {{1, 1}, {12, 1}, {13, 2}, {24, 2}, {25, 3}},  // whole bands of six: 13 covers 18
       "\x1bP",
       {.sixel = true},
       {}},
      {TerminalMode::Sextants, "", false, SymbolSet::Sextants, {}, "", {}, Environment("foot")},
      {TerminalMode::Blocks, "", false, SymbolSet::Blocks, {}, "", {}, {}},
      {TerminalMode::Ascii, "", true, SymbolSet::Ascii, {}, "", {}, {}},
  };
  // A mode added to the table fails here until it gets a row of its own above.
  ASSERT_EQ(std::size(cases), terminal::TerminalModes.size());
  // The content does not matter, as only the first bytes of the encoded picture are compared; a
  // small picture is enough.
  vga::Framebuffer pixels;
  vga::ResetFramebuffer(pixels, 4, 4);
  const vga::ScreenPalette palette = vga::StandardScreenPalette();
  for (const Case& c : cases) {
    const terminal::ModeFacts& facts = terminal::FactsOf(c.mode);
    SCOPED_TRACE(std::string(facts.name));
    EXPECT_EQ(facts.mode, c.mode);
    EXPECT_EQ(facts.plainText, c.plainText);
    EXPECT_EQ(facts.symbols, c.symbols);
    // A mode that gains or loses pixel graphics without a matching change in its row fails here,
    // rather than slipping past the block below.
    EXPECT_EQ(facts.pixels.has_value(), !c.rowsForHeight.empty());
    if (facts.pixels) {
      // 52 is the image number written as i=52 in kitty's expected strings; the same number is
      // passed to encode, so drawing and removing must name the same image.
      EXPECT_EQ(facts.pixels->remove(52), c.removes);
      for (const auto& [height, rows] : c.rowsForHeight) {
        EXPECT_EQ(facts.pixels->rowsFor(height, 13), rows) << height;
      }
      const auto bytes =
          facts.pixels->encode({.pixels = pixels, .palette = palette, .imageId = 52});
      // An assertion that stops the test, because the next line reads the bytes, which are not
      // there after an error.
      ASSERT_TRUE(bytes) << bytes.error();
      EXPECT_TRUE(bytes->starts_with(c.starts)) << *bytes;
    }
    // Blocks is offered everywhere, ascii only where asked for; the others by what they name.
    EXPECT_EQ(facts.offered(c.offeredIn, c.offeredBy), c.mode != TerminalMode::Ascii);
    // The counterpart of the check above: with a bare xterm and no replies, every mode but Blocks
    // must be refused, so a mode cannot pass by offering itself everywhere.
    EXPECT_EQ(facts.offered(Environment("xterm"), {}), c.mode == TerminalMode::Blocks);
  }
}

// A file that cannot be opened is recorded as a failure and read as empty text, so the searches in
// it fail too. It has to be EXPECT: gtest's ASSERT macros return without a value and do not
// compile in a function that returns a string.
std::string FileText(const std::string& path) {
  std::ifstream file(path);
  EXPECT_TRUE(file) << path;
  std::stringstream text;
  text << file.rdbuf();
  return text.str();
}

// Every list of the modes a user reads or completes is the table's, in its order.
TEST(TerminalModesTest, EveryListOfModesIsTheTables) {
  // Both directories are macros from the build. The completions one must be a string literal,
  // since it is joined to "/" by literal concatenation.
  const std::string source = VARNOK52_SOURCE_DIR;
  EXPECT_EQ(terminal::TerminalModeNames(), "kitty, iterm2, sixel, sextants, blocks or ascii");
  // Going by the order expected above, these become "kitty iterm2 sixel sextants blocks ascii" and
  // the same names joined by "|".
  std::string spaced;
  std::string manual;
  for (const terminal::ModeFacts& facts : terminal::TerminalModes) {
    EXPECT_EQ(terminal::ParseTerminalMode(facts.name), facts.mode);
    spaced += (spaced.empty() ? "" : " ") + std::string(facts.name);
    manual += (manual.empty() ? "" : "|") + std::string(facts.name);
  }
  // Names are matched by exact case, and a symbol set's name such as "halves" is not a mode.
  EXPECT_EQ(terminal::ParseTerminalMode("Kitty"), std::nullopt);
  EXPECT_EQ(terminal::ParseTerminalMode("halves"), std::nullopt);
  // The whole list is searched for as one string, so a completion that reorders the names, splits
  // them over lines or lacks one fails.
  for (const char* completion : {"varnok52.bash", "_varnok52", "varnok52.fish"}) {
    EXPECT_NE(FileText(std::string(VARNOK52_COMPLETIONS_DIR "/") + completion).find(spaced),
              std::string::npos)
        << completion;
  }
  // The page source is roff, where "\-" is a literal minus sign; each backslash is doubled again
  // for C++.
  EXPECT_NE(
      FileText(source + "/tools/commands/varnok52.1.in").find("\\-\\-terminal\\-mode \" " + manual),
      std::string::npos);
  // The demo's page names each mode in bold, in the table's order.
  const std::string demo = FileText(source + "/demo/varnok52-demo.1.in");
  // The search starts at the variable's name, so mode names mentioned earlier on the page do not
  // count.
  std::size_t at = demo.find("VARNOK52_TERMINAL");
  for (const terminal::ModeFacts& facts : terminal::TerminalModes) {
    // Each search goes on from the previous hit, which enforces the order while allowing any text
    // in between. After one miss `at` is npos, so the names that follow are reported missing as
    // well; the first failure is the one to look at.
    at = demo.find(std::string(facts.name), at);
    EXPECT_NE(at, std::string::npos) << facts.name;
  }
}

}  // namespace
