#include "platform/devices/terminal/terminal.h"

#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <optional>
#include <string_view>

#include "platform/console/break.h"
#include "platform/devices/terminal/keys.h"
#include "platform/devices/terminal/picture.h"
#include "platform/devices/terminal/probe.h"
#include "platform/devices/terminal/sequences.h"
#include "platform/devices/terminal/session.h"

namespace terminal {
namespace {

// The demo's picture keeps one id, so that a redraw replaces it and text mode can remove it.
constexpr std::uint32_t ScreenImageId = 52;

// What to draw with: the environment, the probe's answers and the user's choice, resolved in one
// place. Keys typed while the terminal answers stay in `keys`.
Capabilities Ask(const Session& session, std::optional<TerminalMode> mode, KeyReader& keys) {
  TerminalEnvironment environment = EnvironmentOfProcess();
  // Only tmux itself can tell whether it passes pictures on.
  if (environment.tmux && InMultiplexer(environment)) environment.tmuxClient = AskTmux();
  const ProbeReplies replies = ProbeTerminal(keys, session.output(), QueriesFor(environment, mode));
  return ResolveCapabilities(environment, mode, replies, session.Size());
}

bool Plain(const Capabilities& capabilities) {
  return FactsOf(capabilities.mode).plainText;
}

// Plain text mode without a session's screen changes: asked for, or all a dumb terminal takes.
bool PlainText(std::optional<TerminalMode> mode) {
  return Plain(ResolveCapabilities(EnvironmentOfProcess(), mode, {}, {}));
}

// What takes the picture off the screen, cursor home.
std::string Clear(const Capabilities& capabilities) {
  const ModeFacts& facts = FactsOf(capabilities.mode);
  if (facts.plainText) return {};
  std::string removed = facts.pixels ? facts.pixels->remove(ScreenImageId) : std::string();
  if (!removed.empty() && capabilities.passthrough == Passthrough::On) {
    removed = sequences::TmuxPassthrough(removed);
  }
  return removed + std::string(sequences::ClearScreen);
}

// The line the free last row shows when symbols shrink the screen past reading: why, and what
// would show it whole.
std::string_view TooSmallHint(const Capabilities& capabilities) {
  // Where tmux would pass pixel graphics on if it were let.
  if (capabilities.passthrough == Passthrough::Off) {
    return "Shrunk to fit: with tmux's allow-passthrough on, sixel or kitty shows it whole";
  }
  switch (capabilities.multiplexer) {
    case Multiplexer::Tmux:
      return "Shrunk to fit: tmux passes no sixel or kitty images; run outside it or enlarge";
    case Multiplexer::Screen:
      return "Shrunk to fit: screen passes no sixel or kitty images; run outside it or enlarge";
    case Multiplexer::None:
      break;
  }
  return "Shrunk to fit: a larger window, or sixel or kitty graphics, shows it whole";
}

// The picture drawn at the cursor's line on the normal screen, scrolling up as far as it must,
// with the cursor on the line below it afterwards.
std::string InlineFrame(const Capabilities& capabilities, const TerminalPicture& picture) {
  if (!FactsOf(capabilities.mode).pixels) {
    // Symbols end every row with a line break of their own; plain text takes nothing else.
    return Plain(capabilities) ? picture.bytes : "\r" + picture.bytes;
  }
  // Room first (scrolling if need be), then the picture from the top of it, then the cursor
  // below it wherever the terminal left it.
  const int rows = picture.rows;
  return "\r" + std::string(static_cast<std::size_t>(rows), '\n') + sequences::CursorUp(rows) +
         std::string(sequences::SaveCursor) + picture.bytes +
         std::string(sequences::RestoreCursor) + sequences::CursorDown(rows);
}

class TerminalDevice final : public device::Device {
 public:
  platform::Result<> Open() override {
    std::optional<TerminalMode> mode;
    if (const char* set = std::getenv(TerminalModeVariable); set && *set) {
      const std::string_view name = set;
      mode = ParseTerminalMode(name);
      if (!mode) {
        return platform::Error{"terminal: " + std::string(TerminalModeVariable) + ": expected " +
                               TerminalModeNames() + ", got \"" + std::string(name) + "\""};
      }
    }
    // Before the terminal changes: from now on SIGINT is the console's break.
    console::InstallBreakHandler();
    const bool plain = PlainText(mode);
    platform::Result<std::unique_ptr<Session>> session = Session::Open(
        {.hideCursor = !plain, .interruptRestores = false, .alternateScreen = !plain});
    if (!session) return platform::Error{"terminal: " + session.error()};
    session_ = std::move(*session);
    keys_.emplace(session_->input());
    capabilities_ = Ask(*session_, mode, *keys_);
    return platform::Done{};
  }

  // One write per frame: cleared screen, picture from the top-left, cursor below it. Plain text
  // can only be written again below what is there.
  void Present(const vga::Adapter& adapter) override {
    if (!session_) return;
    const platform::Result<TerminalPicture> picture = Draw(adapter);
    if (!picture) return;
    const WindowSize window = session_->Size();
    const std::string hint =
        picture->tooSmallToRead
            ? std::string(TooSmallHint(capabilities_)
                              .substr(0, static_cast<std::size_t>(std::max(0, window.columns))))
            : std::string();
    if (Plain(capabilities_)) {
      session_->Write(picture->bytes + hint + (hint.empty() ? "" : "\r\n"));
      return;
    }
    std::string frame = Clear(capabilities_);
    frame += picture->bytes;
    if (!hint.empty()) frame += sequences::CursorTo(window.rows) + hint;
    frame += sequences::CursorTo(picture->rows + 1);
    session_->Write(frame);
  }

  device::WaitResult WaitForKey(const vga::Adapter& adapter) override {
    Present(adapter);
    const int wake[] = {console::BreakWakeDescriptor(), session_->redrawDescriptor()};
    std::string key;
    while (true) {
      if (console::BreakPending()) {
        ShowOnNormalScreen(adapter);
        return device::WaitResult::Break;
      }
      // A terminal that has gone away ends the wait like a closed window.
      if (session_->gone()) return device::WaitResult::CloseRequest;
      switch (keys_->Next(wake, key)) {
        case KeyEvent::Keystroke:
          return device::WaitResult::Keystroke;
        case KeyEvent::Woken:
          if (session_->TakeRedraw()) Present(adapter);
          break;
        case KeyEvent::Gone:
        case KeyEvent::Timeout:  // none without a timeout
        case KeyEvent::Reply:    // replies are dropped
          return device::WaitResult::CloseRequest;
      }
    }
  }

  // Text mode: the picture goes; the session's end restores the settings, the cursor and the
  // normal screen.
  void Close() override {
    if (!session_) return;
    if (!Plain(capabilities_)) session_->Write(Clear(capabilities_));
    keys_.reset();
    session_.reset();
  }

  // Without Close (the program ends on a break): the picture stays, the terminal is restored.
  ~TerminalDevice() override = default;

 private:
  platform::Result<TerminalPicture> Draw(const vga::Adapter& adapter) {
    return PictureFor(capabilities_, session_->Size(), adapter.framebuffer,
                      vga::CurrentScreenPalette(adapter), ScreenImageId,
                      /*transparentBackground=*/false);
  }

  // A break ends the program with the picture left standing: once more on the normal screen,
  // where it stays when the alternate one goes.
  void ShowOnNormalScreen(const vga::Adapter& adapter) {
    if (Plain(capabilities_)) return;
    session_->Write(Clear(capabilities_));
    session_->LeaveAlternateScreen();
    if (const platform::Result<TerminalPicture> picture = Draw(adapter)) {
      session_->Write(InlineFrame(capabilities_, *picture));
    }
  }

  std::unique_ptr<Session> session_;
  Capabilities capabilities_;
  std::optional<KeyReader> keys_;
};

}  // namespace

std::optional<int> TerminalColumns() {
  if (!isatty(STDOUT_FILENO)) return std::nullopt;
  winsize window{};
  if (ioctl(STDOUT_FILENO, TIOCGWINSZ, &window) != 0 || window.ws_col == 0) return 80;
  return window.ws_col;
}

platform::Result<> ShowPictureInTerminal(const vga::Framebuffer& framebuffer,
                                         const vga::ScreenPalette& palette,
                                         std::optional<TerminalMode> mode,
                                         std::optional<ColourDepth> colours,
                                         bool transparentBackground, PictureSize size,
                                         bool terminalColours) {
  const platform::Result<std::unique_ptr<Session>> opened =
      Session::Open({.hideCursor = false, .interruptRestores = true});
  if (!opened) return platform::Error{opened.error()};
  Session* const session = opened->get();
  // Keys typed meanwhile go back to the terminal for the shell when `keys` ends.
  KeyReader keys(session->input());
  Capabilities capabilities = Ask(*session, mode, keys);
  if (colours) capabilities.depth = *colours;
  // A banner taller than the window goes on below itself, picture after picture, scrolling.
  const WindowSize window = session->Size();
  const int bandRows = BannerBandRows(capabilities, window, framebuffer, size);
  std::string frames;
  for (int top = 0; top < framebuffer.height; top += bandRows) {
    const bool whole = bandRows >= framebuffer.height;
    const vga::Framebuffer band = whole ? vga::Framebuffer{} : Band(framebuffer, top, bandRows);
    const platform::Result<TerminalPicture> picture =
        PictureFor(capabilities, window, whole ? framebuffer : band, palette, 0,
                   transparentBackground, size, terminalColours);
    if (!picture) return platform::Error{picture.error()};
    frames += InlineFrame(capabilities, *picture);
  }
  if (!session->Write(frames)) return platform::Error{"the terminal went away"};
  return platform::Done{};
}

}  // namespace terminal

namespace device {

std::unique_ptr<Device> MakeTerminalDevice() {
  return std::make_unique<terminal::TerminalDevice>();
}

}  // namespace device
