#include "platform/devices/terminal/terminal.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <optional>
#include <string_view>

#include "platform/console_break.h"
#include "platform/devices/terminal/keys.h"
#include "platform/devices/terminal/kitty.h"
#include "platform/devices/terminal/probe.h"
#include "platform/devices/terminal/sequences.h"
#include "platform/devices/terminal/session.h"
#include "platform/devices/terminal/sixel.h"
#include "platform/devices/terminal/symbols.h"
#include "platform/png/palette_png.h"
#include "platform/signals_held.h"

namespace terminal {
namespace {

// The demo's picture keeps one id, so that a redraw replaces it and text mode can remove it.
constexpr std::uint32_t ScreenImageId = 52;
// Cell size assumed where the terminal gives no pixel size.
constexpr double GuessedCellWidth = 10;
constexpr double GuessedCellHeight = 20;

std::string_view Environment(const char* name) {
  const char* value = std::getenv(name);
  return value ? value : "";
}

// Keys typed while the terminal answers stay in `keys`.
Capabilities Ask(const Session& session, KeyReader& keys) {
  Capabilities capabilities;
  capabilities.depth = ColourDepthFrom(Environment("COLORTERM"), Environment("TERM"));
  if (WorthProbing(Environment("TERM"))) {
    const WindowSize window = session.Size();
    const ProbeResult probe = ProbeTerminal(keys, session.output(), window.columns, window.rows);
    capabilities.graphics = probe.graphics;
    capabilities.cellWidth = probe.cellWidth;
    capabilities.cellHeight = probe.cellHeight;
  }
  return capabilities;
}

// Where the picture goes: its size in pixels and the cells it covers. The window's last row is
// left free for the cursor, so that nothing scrolls.
struct Placement {
  int width = 0;
  int height = 0;
  int columns = 0;
  int rows = 0;
  bool scaled = false;
};

// Pixel graphics: 1:1 where the window has room (or does not tell its size), else the largest
// size of the same shape that fits.
Placement PixelPlacement(const WindowSize& window, int width, int height) {
  const bool known = window.pixelWidth > 0 && window.pixelHeight > 0;
  const double cellWidth = known ? double(window.pixelWidth) / window.columns : GuessedCellWidth;
  const double cellHeight = known ? double(window.pixelHeight) / window.rows : GuessedCellHeight;
  const int freeRows = std::max(1, window.rows - 1);
  Placement placement{width, height, 0, 0, false};
  if (known && (width > window.pixelWidth || height > cellHeight * freeRows)) {
    const double scale =
        std::min(window.pixelWidth / double(width), cellHeight * freeRows / height);
    placement.width = std::max(1, static_cast<int>(width * scale));
    placement.height = std::max(1, static_cast<int>(height * scale));
    placement.scaled = true;
  }
  placement.columns =
      std::clamp(static_cast<int>(std::lround(placement.width / cellWidth)), 1, window.columns);
  placement.rows =
      std::clamp(static_cast<int>(std::ceil(placement.height / cellHeight)), 1, freeRows);
  return placement;
}

// Symbols: as many cells as fit with the picture's shape, cells taken as twice as high as wide
// where the terminal gives no pixel size.
Placement SymbolPlacement(const WindowSize& window, int width, int height) {
  const bool known = window.pixelWidth > 0 && window.pixelHeight > 0;
  const double cellShape = known ? (double(window.pixelHeight) / window.rows) /
                                       (double(window.pixelWidth) / window.columns)
                                 : 2.0;
  const int freeRows = std::max(1, window.rows - 1);
  Placement placement;
  const double columnsForAllRows = freeRows * cellShape * width / height;
  if (columnsForAllRows <= window.columns) {
    placement.columns = std::max(1, static_cast<int>(std::lround(columnsForAllRows)));
    placement.rows = freeRows;
  } else {
    placement.columns = window.columns;
    placement.rows = std::clamp(
        static_cast<int>(std::lround(window.columns * height / (cellShape * width))), 1, freeRows);
  }
  return placement;
}

// The picture drawn from the cursor; `rows` is set to the rows it covers. Empty on failure.
std::string Picture(const Capabilities& capabilities, const vga::Framebuffer& framebuffer,
                    const vga::ScreenPalette& palette, const WindowSize& window,
                    std::uint32_t imageId, int& rows, std::string& error) {
  // Worker threads the encoders start (libchafa's) must leave the session's signals alone.
  const os::SignalsHeld workersLeaveThem(SentSignals());
  switch (capabilities.graphics) {
    case Graphics::Kitty: {
      const Placement placement = PixelPlacement(window, framebuffer.width, framebuffer.height);
      const auto png = png::EncodePalettePng(framebuffer, palette, error);
      if (!png) return {};
      KittyPlacement kitty;
      kitty.imageId = imageId;
      if (placement.scaled) {
        kitty.columns = placement.columns;
        kitty.rows = placement.rows;
      }
      rows = placement.rows;
      return KittyImage(*png, kitty);
    }
    case Graphics::Sixel: {
      const Placement placement = PixelPlacement(window, framebuffer.width, framebuffer.height);
      rows = placement.rows;
      return SixelImage(framebuffer, palette, placement.width, placement.height);
    }
    case Graphics::Symbols:
      break;
  }
  const Placement placement = SymbolPlacement(window, framebuffer.width, framebuffer.height);
  rows = placement.rows;
  return SymbolPicture(framebuffer, palette, placement.columns, placement.rows, capabilities.depth);
}

class TerminalDevice final : public device::Device {
 public:
  bool Open(std::string& reason) override {
    // Before the terminal changes: from now on SIGINT is the console's break.
    console::InstallBreakHandler();
    session_ = Session::Open({.hideCursor = true, .interruptRestores = false}, reason);
    if (!session_) {
      reason = "terminal: " + reason;
      return false;
    }
    keys_.emplace(session_->input());
    capabilities_ = Ask(*session_, *keys_);
    return true;
  }

  // One write per frame: cleared screen, picture from the top-left, cursor below it.
  void Present(const vga::Adapter& adapter) override {
    if (!session_) return;
    int rows = 0;
    std::string error;
    const std::string picture =
        Picture(capabilities_, adapter.framebuffer, vga::CurrentScreenPalette(adapter),
                session_->Size(), ScreenImageId, rows, error);
    std::string frame;
    if (capabilities_.graphics == Graphics::Kitty) frame = KittyDelete(ScreenImageId);
    frame += sequences::ClearScreen;
    frame += picture;
    frame += sequences::CursorTo(rows + 1);
    session_->Write(frame);
  }

  device::WaitResult WaitForKey(const vga::Adapter& adapter) override {
    Present(adapter);
    const int wake[] = {console::BreakWakeDescriptor(), session_->redrawDescriptor()};
    std::string key;
    while (true) {
      if (console::BreakPending()) return device::WaitResult::Break;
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

  // Text mode: the picture goes; the session's end restores the settings and the cursor.
  void Close() override {
    if (!session_) return;
    std::string clear;
    if (capabilities_.graphics == Graphics::Kitty) clear = KittyDelete(ScreenImageId);
    clear += sequences::ClearScreen;
    session_->Write(clear);
    keys_.reset();
    session_.reset();
  }

  // Without Close (the program ends on a break): the picture stays, the terminal is restored.
  ~TerminalDevice() override = default;

 private:
  std::unique_ptr<Session> session_;
  Capabilities capabilities_;
  std::optional<KeyReader> keys_;
};

}  // namespace

bool ShowPictureInTerminal(const vga::Framebuffer& framebuffer, const vga::ScreenPalette& palette,
                           std::string& error) {
  const std::unique_ptr<Session> session =
      Session::Open({.hideCursor = false, .interruptRestores = true}, error);
  if (!session) return false;
  // Keys typed meanwhile go back to the terminal for the shell when `keys` ends.
  KeyReader keys(session->input());
  const Capabilities capabilities = Ask(*session, keys);
  int rows = 0;
  const std::string picture =
      Picture(capabilities, framebuffer, palette, session->Size(), 0, rows, error);
  if (picture.empty()) return false;
  std::string out = "\r";
  if (capabilities.graphics == Graphics::Symbols) {
    out += picture;
  } else {
    // Room first (scrolling if need be), then the picture from the top of it, then the cursor
    // below it wherever the terminal left it.
    out += std::string(static_cast<std::size_t>(rows), '\n') + sequences::CursorUp(rows);
    out += sequences::SaveCursor;
    out += picture;
    out += sequences::RestoreCursor;
    out += sequences::CursorDown(rows);
  }
  if (!session->Write(out)) {
    error = "the terminal went away";
    return false;
  }
  return true;
}

}  // namespace terminal

namespace device {

std::unique_ptr<Device> MakeTerminalDevice() {
  return std::make_unique<terminal::TerminalDevice>();
}

}  // namespace device
