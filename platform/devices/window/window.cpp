#include "platform/devices/window/window.h"

#include <SDL.h>
#include <SDL_syswm.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "platform/console/break.h"
#include "platform/devices/window/x11_errors.h"
#include "platform/os/file_descriptor.h"
#include "platform/os/signals_held.h"

namespace device {
namespace {

template <auto Destroy>
struct SdlDeleter {
  template <typename T>
  void operator()(T* object) const {
    Destroy(object);
  }
};
using WindowHandle = std::unique_ptr<SDL_Window, SdlDeleter<SDL_DestroyWindow>>;
using RendererHandle = std::unique_ptr<SDL_Renderer, SdlDeleter<SDL_DestroyRenderer>>;
using TextureHandle = std::unique_ptr<SDL_Texture, SdlDeleter<SDL_DestroyTexture>>;

// SDL with its video subsystem, from construction until destruction.
class SdlVideo {
 public:
  SdlVideo() : ready_(SDL_Init(SDL_INIT_VIDEO) == 0) {}
  SdlVideo(const SdlVideo&) = delete;
  SdlVideo& operator=(const SdlVideo&) = delete;
  ~SdlVideo() { SDL_Quit(); }
  bool ready() const { return ready_; }

 private:
  bool ready_;
};

// SDL_WaitEvent goes back to sleep after a signal without returning, so while the program waits,
// a helper thread turns the console's break into an SDL event. It sleeps in poll() on the break
// descriptor and on its own stop pipe; SDL_PushEvent may be called from any thread. It takes no
// asynchronous signal, so that their handlers (the break, job control) run on the main thread
// only.
class BreakWatcher {
 public:
  explicit BreakWatcher(std::uint32_t eventType) : BreakWatcher(eventType, MakePipe()) {}
  BreakWatcher(const BreakWatcher&) = delete;
  BreakWatcher& operator=(const BreakWatcher&) = delete;
  ~BreakWatcher() {
    if (!thread_.joinable()) return;
    const char byte = 0;
    [[maybe_unused]] const ssize_t ignored = write(stopWrite_.get(), &byte, 1);
    thread_.join();
  }

 private:
  BreakWatcher(std::uint32_t eventType, std::array<int, 2> ends)
      : stopRead_(ends[0]), stopWrite_(ends[1]) {
    // Without the pipe there is no watcher; a break is then taken with the next event.
    if (stopRead_.get() < 0) return;
    // A thread starts with its creator's signal mask.
    sigset_t asynchronous;
    sigfillset(&asynchronous);
    for (const int fault : {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGTRAP, SIGABRT, SIGSYS}) {
      sigdelset(&asynchronous, fault);
    }
    const os::SignalsHeld held(asynchronous);
    thread_ = std::thread(Watch, stopRead_.get(), eventType);
  }

  static std::array<int, 2> MakePipe() {
    std::array<int, 2> ends{-1, -1};
    if (pipe2(ends.data(), O_CLOEXEC) != 0) ends = {-1, -1};
    return ends;
  }

  static void Watch(int stopDescriptor, std::uint32_t eventType) {
    pollfd waitFor[2] = {{console::BreakWakeDescriptor(), POLLIN, 0}, {stopDescriptor, POLLIN, 0}};
    while (poll(waitFor, 2, -1) < 0 && errno == EINTR) {
    }
    if ((waitFor[0].revents & POLLIN) == 0) return;
    SDL_Event wake{};
    wake.type = eventType;
    SDL_PushEvent(&wake);
  }

  os::FileDescriptor stopRead_;
  os::FileDescriptor stopWrite_;
  std::thread thread_;
};

// Keys that are no keystroke on their own: the modifiers, GUI and the lock keys. The Menu key is
// a key like any other, as in the browser and the terminal.
bool IsModifierOrLock(SDL_Scancode key) {
  switch (key) {
    case SDL_SCANCODE_LSHIFT:
    case SDL_SCANCODE_RSHIFT:
    case SDL_SCANCODE_LCTRL:
    case SDL_SCANCODE_RCTRL:
    case SDL_SCANCODE_LALT:
    case SDL_SCANCODE_RALT:  // AltGr
    case SDL_SCANCODE_MODE:  // AltGr where it is a mode switch
    case SDL_SCANCODE_LGUI:
    case SDL_SCANCODE_RGUI:
    case SDL_SCANCODE_CAPSLOCK:
    case SDL_SCANCODE_NUMLOCKCLEAR:
    case SDL_SCANCODE_SCROLLLOCK:
      return true;
    default:
      return false;
  }
}

// Ctrl-Break: X11 reports it as Pause with Ctrl held, some systems as Ctrl with Scroll Lock.
bool IsBreak(const SDL_Keysym& key) {
  return (key.mod & KMOD_CTRL) != 0 &&
         (key.scancode == SDL_SCANCODE_PAUSE || key.scancode == SDL_SCANCODE_SCROLLLOCK);
}

bool IsDestroyNotify(const SDL_SysWMmsg& message, unsigned long window) {
  if (message.subsystem != SDL_SYSWM_X11) return false;
  const XEvent& event = message.msg.x11.event;
  return event.type == DestroyNotify && event.xdestroywindow.window == window;
}

// The largest whole-number scale at which the screen fits the usable desktop, at least 1.
int InitialScale() {
  SDL_Rect usable{};
  if (SDL_GetDisplayUsableBounds(0, &usable) != 0) return 1;
  return std::max(1, std::min(usable.w / vga::ScreenWidth, usable.h / vga::ScreenHeight));
}

std::uint32_t Argb(const vga::Rgb8& colour) {
  return 0xFF000000u | static_cast<std::uint32_t>(colour.red) << 16 |
         static_cast<std::uint32_t>(colour.green) << 8 | colour.blue;
}

// Everything that exists while the window is open, released in reverse order.
struct Session {
  X11ErrorFilter x11Errors;  // installed before SDL's own handler, which passes errors on to it
  SdlVideo video;
  WindowHandle window;
  RendererHandle renderer;
  TextureHandle texture;
  std::uint32_t breakEvent = 0;
  unsigned long x11Window = 0;  // the window's XID on X11, for its DestroyNotify
  // What the texture holds, so an unchanged screen is not uploaded again.
  std::optional<vga::ScreenPalette> shownPalette;
  std::vector<std::uint8_t> shownPixels;
  // Framebuffer byte to texture pixel: SDL has no palette textures that every renderer supports.
  std::array<std::uint32_t, 16> colours{};
};

class WindowDevice final : public Device {
 public:
  platform::Result<> Open() override {
    // Only the desktops the environment can reach are tried, and with none, that is said instead
    // of letting SDL probe: libwayland prints a complaint of its own when it has no
    // XDG_RUNTIME_DIR to find a relative WAYLAND_DISPLAY in (or none at all), and Debian's SDL
    // falls back to its offscreen driver. A user's own SDL_VIDEODRIVER beats a hint of default
    // priority.
    std::string drivers = IsSet("DISPLAY") ? "x11" : "";
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    if (IsSet("WAYLAND_DISPLAY") && (wayland[0] == '/' || IsSet("XDG_RUNTIME_DIR"))) {
      drivers += drivers.empty() ? "wayland" : ",wayland";
    }
    if (drivers.empty() && !IsSet("SDL_VIDEODRIVER")) {
      return platform::Error{
          IsSet("WAYLAND_DISPLAY")
              ? "window: no desktop (WAYLAND_DISPLAY is set but XDG_RUNTIME_DIR is not)"
              : "window: no desktop (DISPLAY and WAYLAND_DISPLAY are not set)"};
    }
    SDL_SetHintWithPriority(SDL_HINT_VIDEODRIVER, drivers.c_str(), SDL_HINT_DEFAULT);
    // SIGINT is the console's break; SIGTERM and SIGHUP end the program as usual.
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    SDL_SetHint(SDL_HINT_VIDEO_ALLOW_SCREENSAVER, "1");

    auto session = std::make_unique<Session>();
    if (!session->video.ready()) return Failed();
    const int scale = InitialScale();
    session->window.reset(
        SDL_CreateWindow("VARNOK52", SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED,
                         vga::ScreenWidth * scale, vga::ScreenHeight * scale,
                         SDL_WINDOW_HIDDEN | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI));
    if (!session->window) return Failed();
    session->renderer.reset(SDL_CreateRenderer(session->window.get(), -1, 0));
    if (!session->renderer) return Failed();
    // After the renderer, since creating it can make SDL build the X window anew without the
    // size hints the old one had, and before the window shows, when the window manager reads them.
    SDL_SetWindowMinimumSize(session->window.get(), vga::ScreenWidth, vga::ScreenHeight);
    WatchX11Window(*session);
    SDL_ShowWindow(session->window.get());
    // Whole-number scales only, centred on black, measured on the renderer's output (HiDPI).
    SDL_RenderSetIntegerScale(session->renderer.get(), SDL_TRUE);
    session->breakEvent = SDL_RegisterEvents(1);
    if (session->breakEvent == static_cast<std::uint32_t>(-1)) return Failed();

    session_ = std::move(session);
    return platform::Done{};
  }

  void Present(const vga::Adapter& adapter) override {
    Upload(adapter);
    Redraw();
  }

  WaitResult WaitForKey(const vga::Adapter& adapter) override {
    Present(adapter);
    const BreakWatcher watcher(session_->breakEvent);
    for (SDL_Event event; !console::BreakPending();) {
      const bool woke = SDL_WaitEvent(&event) != 0;
      // Looked at again before the event is taken: a break that came while the wait slept wins
      // over the key that woke it.
      if (console::BreakPending()) break;
      if (!woke) return WaitResult::CloseRequest;  // the desktop is gone
      if (const std::optional<WaitResult> result = Handle(event, adapter)) return *result;
    }
    return WaitResult::Break;
  }

  void Close() override { session_.reset(); }

 private:
  static bool IsSet(const char* name) {
    const char* value = std::getenv(name);
    return value != nullptr && *value != '\0';
  }

  // On X11, a window that someone else destroys sends only its DestroyNotify, which SDL passes on
  // as a window manager event and nothing else.
  static void WatchX11Window(Session& session) {
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!SDL_GetWindowWMInfo(session.window.get(), &info) || info.subsystem != SDL_SYSWM_X11) {
      return;
    }
    session.x11Window = info.info.x11.window;
    session.x11Errors.SetWindow(session.x11Window);
    SDL_EventState(SDL_SYSWMEVENT, SDL_ENABLE);
  }

  static platform::Error Failed() { return {std::string("window: ") + SDL_GetError()}; }

  std::optional<WaitResult> Handle(const SDL_Event& event, const vga::Adapter& adapter) {
    switch (event.type) {
      case SDL_KEYDOWN:
        // Releases and repeats are no keystroke: the Enter release left over from the shell must
        // not end the wait. Ctrl-Break is tested before the lock keys, Scroll Lock among them.
        if (event.key.repeat != 0) return std::nullopt;
        if (IsBreak(event.key.keysym)) return WaitResult::Break;
        if (IsModifierOrLock(event.key.keysym.scancode)) return std::nullopt;
        return WaitResult::Keystroke;
      case SDL_QUIT:
        return WaitResult::CloseRequest;
      case SDL_SYSWMEVENT:
        if (IsDestroyNotify(*event.syswm.msg, session_->x11Window)) {
          return WaitResult::CloseRequest;
        }
        return std::nullopt;
      case SDL_WINDOWEVENT:
        if (event.window.event == SDL_WINDOWEVENT_CLOSE) return WaitResult::CloseRequest;
        if (event.window.event == SDL_WINDOWEVENT_EXPOSED ||
            event.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) {
          Redraw();
        }
        return std::nullopt;
      case SDL_RENDER_TARGETS_RESET:
        Redraw();
        return std::nullopt;
      case SDL_RENDER_DEVICE_RESET:
        // Every texture is gone with the device.
        session_->texture.reset();
        Upload(adapter);
        Redraw();
        return std::nullopt;
      default:
        return std::nullopt;
    }
  }

  // Brings the texture up to date with the screen, when it is not already.
  void Upload(const vga::Adapter& adapter) {
    Session& session = *session_;
    const vga::Framebuffer& framebuffer = adapter.framebuffer;
    int width = 0;
    int height = 0;
    if (session.texture) SDL_QueryTexture(session.texture.get(), nullptr, nullptr, &width, &height);
    if (width != framebuffer.width || height != framebuffer.height) {
      session.texture.reset(SDL_CreateTexture(session.renderer.get(), SDL_PIXELFORMAT_ARGB8888,
                                              SDL_TEXTUREACCESS_STREAMING, framebuffer.width,
                                              framebuffer.height));
      if (!session.texture) return;
      SDL_SetTextureScaleMode(session.texture.get(), SDL_ScaleModeNearest);
      SDL_RenderSetLogicalSize(session.renderer.get(), framebuffer.width, framebuffer.height);
      session.shownPalette.reset();
    }

    const vga::ScreenPalette palette = vga::CurrentScreenPalette(adapter);
    const bool paletteChanged = session.shownPalette != palette;
    if (!paletteChanged && session.shownPixels == framebuffer.pixels) return;
    if (paletteChanged) {
      for (std::size_t value = 0; value < session.colours.size(); ++value) {
        session.colours[value] = Argb(palette[value]);
      }
    }

    void* texels = nullptr;
    int pitch = 0;
    if (SDL_LockTexture(session.texture.get(), nullptr, &texels, &pitch) != 0) return;
    const std::uint8_t* source = framebuffer.pixels.data();
    for (int y = 0; y < framebuffer.height; ++y) {
      auto* row = reinterpret_cast<std::uint32_t*>(static_cast<std::uint8_t*>(texels) +
                                                   static_cast<std::ptrdiff_t>(y) * pitch);
      for (int x = 0; x < framebuffer.width; ++x) row[x] = session.colours[*source++];
    }
    SDL_UnlockTexture(session.texture.get());
    session.shownPalette = palette;
    session.shownPixels = framebuffer.pixels;
  }

  void Redraw() {
    SDL_Renderer* renderer = session_->renderer.get();
    SDL_SetRenderDrawColor(renderer, 0, 0, 0, SDL_ALPHA_OPAQUE);
    SDL_RenderClear(renderer);
    if (session_->texture) SDL_RenderCopy(renderer, session_->texture.get(), nullptr, nullptr);
    SDL_RenderPresent(renderer);
  }

  std::unique_ptr<Session> session_;
};

}  // namespace

std::unique_ptr<Device> MakeWindowDevice() {
  return std::make_unique<WindowDevice>();
}

}  // namespace device
