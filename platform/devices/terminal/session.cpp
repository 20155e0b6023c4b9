#include "platform/devices/terminal/session.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <cerrno>
#include <cstring>

#include "platform/devices/terminal/sequences.h"
#include "platform/os/output_file.h"
#include "platform/os/signal_handlers.h"
#include "platform/os/signals_held.h"

namespace terminal {
namespace {

// What the signal handlers need, set before they are installed. Only one session at a time.
struct TakenOver {
  int input = -1;
  int output = -1;
  termios found{};
  termios raw{};
  // Written on taking the terminal over and on giving it back: fixed bytes, so that the signal
  // handlers can write them too.
  std::string_view enter;
  std::string_view leave;
  // The alternate screen's, written before `enter` and `leave`; empty once left for good.
  std::string_view enterScreen;
  std::string_view leaveScreen;
  int redraw = -1;  // the redraw pipe's writing end
};

TakenOver taken;
// The stops a program may catch: Ctrl-Z's, and a background job's read from or write to its
// terminal. SIGSTOP cannot be caught; the SIGCONT after it takes the terminal again.
constexpr std::array StopSignals = {SIGTSTP, SIGTTIN, SIGTTOU};
// The handlers may run in any thread: the flags are lock-free atomics, safe in signal handlers.
static_assert(std::atomic<bool>::is_always_lock_free);
std::atomic<bool> rawWanted{false};   // the session is open
std::atomic<bool> rawApplied{false};  // the terminal is in raw mode now

// The handlers' part: async-signal-safe calls only. Each change happens once however many
// signals ask for it.
void WriteRaw(std::string_view bytes) {
  [[maybe_unused]] const ssize_t ignored = write(taken.output, bytes.data(), bytes.size());
}

void GiveBackTerminal() {
  if (!rawApplied.exchange(false)) return;
  tcsetattr(taken.input, TCSANOW, &taken.found);
  WriteRaw(taken.leaveScreen);
  WriteRaw(taken.leave);
}

// Whatever was done to the terminal while this program was stopped (a shell puts back its own
// settings, and nothing at all is restored on SIGSTOP), raw mode and the screen are applied again.
void TakeTerminal() {
  if (!rawWanted.load()) return;
  rawApplied = true;
  tcsetattr(taken.input, TCSANOW, &taken.raw);
  WriteRaw(taken.enterScreen);
  WriteRaw(taken.enter);
}

void AskForRedraw() {
  const char byte = 1;
  [[maybe_unused]] const ssize_t ignored = write(taken.redraw, &byte, 1);
}

void OnFatal(int signalNumber) {
  const int saved = errno;
  GiveBackTerminal();
  os::EndBySignal(signalNumber);
  errno = saved;
}

bool Pending(int signalNumber) {
  sigset_t pending;
  return sigpending(&pending) == 0 && sigismember(&pending, signalNumber) == 1;
}

// Stops by `signalNumber` itself, so that the shell learns which stop it was; in an orphaned
// process group the kernel discards it and this returns at once, as it would have without us.
void StopBySignal(int signalNumber) {
  struct sigaction fallback {};
  fallback.sa_handler = SIG_DFL;
  sigemptyset(&fallback.sa_mask);
  struct sigaction handler {};
  sigaction(signalNumber, &fallback, &handler);
  raise(signalNumber);
  sigset_t only;
  sigemptyset(&only);
  sigaddset(&only, signalNumber);
  pthread_sigmask(SIG_UNBLOCK, &only, nullptr);  // delivered here: stopped until continued
  pthread_sigmask(SIG_BLOCK, &only, nullptr);
  sigaction(signalNumber, &handler, nullptr);
}

// SIGCONT is held in here: one sent since this stop arrived is pending, and the stop is skipped
// instead of outlasting it (a stop would discard it); that continue takes the terminal again
// when the handler returns. Without one, the stop was discarded or SIGCONT is ignored.
void OnStop(int signalNumber) {
  const int saved = errno;
  GiveBackTerminal();
  if (!Pending(SIGCONT)) StopBySignal(signalNumber);
  if (!Pending(SIGCONT)) {
    TakeTerminal();
    AskForRedraw();
  }
  errno = saved;
}

// The terminal is ours to change only while our process group is its foreground one (or it is
// not our controlling terminal, which has no such rule).
bool InForeground() {
  const pid_t foreground = tcgetpgrp(taken.input);
  return foreground < 0 || foreground == getpgrp();
}

// Continued in the background (`bg`), the shell keeps the terminal: it is taken again when a
// read stops the program and `fg` continues it.
void OnContinue(int) {
  const int saved = errno;
  if (InForeground()) {
    TakeTerminal();
    AskForRedraw();
  }
  errno = saved;
}

void OnResize(int) {
  const int saved = errno;
  AskForRedraw();
  errno = saved;
}

}  // namespace

// Blocked in every handler, so that no two of them interleave in one thread, and around every
// change the main thread makes. Faults are not: they cannot wait.
sigset_t SentSignals() {
  sigset_t set = os::HeldFatalSignals();
  for (const int s : StopSignals) sigaddset(&set, s);
  for (const int s : {SIGCONT, SIGWINCH}) sigaddset(&set, s);
  return set;
}

platform::Result<std::unique_ptr<Session>> Session::Open(const Options& options) {
  if (rawWanted.load()) {
    return platform::Error{"the terminal is in use already"};
  }
  if (!isatty(STDOUT_FILENO)) {
    return platform::Error{"standard output is not a terminal"};
  }
  const bool keysFromTty = !isatty(STDIN_FILENO);
  os::FileDescriptor ownedInput(keysFromTty ? open("/dev/tty", O_RDWR | O_NOCTTY | O_CLOEXEC) : -1);
  if (keysFromTty && ownedInput.get() < 0) {
    return platform::Error{std::string("no terminal to read keys from: /dev/tty: ") +
                           std::strerror(errno)};
  }
  const int input = keysFromTty ? ownedInput.get() : STDIN_FILENO;
  termios found{};
  if (tcgetattr(input, &found) != 0) {
    return platform::Error{std::string("cannot read the terminal's settings: ") +
                           std::strerror(errno)};
  }
  std::array<int, 2> ends{};
  if (pipe2(ends.data(), O_CLOEXEC | O_NONBLOCK) != 0) {
    return platform::Error{std::string("cannot create a pipe: ") + std::strerror(errno)};
  }
  auto session =
      std::make_unique<Session>(Key{}, input, std::move(ownedInput), STDOUT_FILENO,
                                os::FileDescriptor(ends[0]), os::FileDescriptor(ends[1]));

  taken.input = input;
  taken.output = STDOUT_FILENO;
  taken.found = found;
  taken.raw = found;
  taken.raw.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO | ISIG | IEXTEN);
  taken.raw.c_iflag &= ~static_cast<tcflag_t>(IXON);
  taken.raw.c_cc[VMIN] = 1;
  taken.raw.c_cc[VTIME] = 0;
  taken.enter = options.hideCursor ? sequences::HideCursor : "";
  taken.leave = options.hideCursor ? sequences::ShowCursor : "";
  taken.enterScreen = options.alternateScreen ? sequences::EnterAlternateScreen : "";
  taken.leaveScreen = options.alternateScreen ? sequences::LeaveAlternateScreen : "";
  taken.redraw = ends[1];

  // Handlers first, so that no signal finds the terminal changed without one.
  const sigset_t held = SentSignals();
  for (const int fatal : os::FatalSignals()) {
    if (fatal != SIGINT || options.interruptRestores)
      session->handlers_.Install(fatal, OnFatal, held);
  }
  for (const int stop : StopSignals) session->handlers_.Install(stop, OnStop, held);
  session->handlers_.Install(SIGCONT, OnContinue, held);
  session->handlers_.Install(SIGWINCH, OnResize, held);
  // Started in the background: stopped as the kernel stops a background job that changes its
  // terminal, until `fg` (the held signals below would let the change through).
  if (!InForeground()) raise(SIGTTOU);
  // Drained first, so output already written goes out as before; input typed stays.
  const os::SignalsHeld holding(held);
  rawWanted = true;
  tcsetattr(input, TCSADRAIN, &taken.raw);
  WriteRaw(taken.enterScreen);
  WriteRaw(taken.enter);
  rawApplied = true;
  return session;
}

Session::Session(Key, int input, os::FileDescriptor ownedInput, int output,
                 os::FileDescriptor redrawRead, os::FileDescriptor redrawWrite)
    : input_(input),
      ownedInput_(std::move(ownedInput)),
      output_(output),
      redrawRead_(std::move(redrawRead)),
      redrawWrite_(std::move(redrawWrite)) {}

Session::~Session() {
  const os::SignalsHeld held(SentSignals());
  rawWanted = false;
  if (rawApplied.exchange(false)) {
    tcsetattr(input_, TCSADRAIN, &taken.found);
    if (!gone_) {
      WriteRaw(taken.leaveScreen);
      WriteRaw(taken.leave);
    }
  }
  handlers_.Restore();
  taken.redraw = -1;
}

void Session::LeaveAlternateScreen() {
  const os::SignalsHeld held(SentSignals());
  if (rawApplied.load() && !gone_) WriteRaw(taken.leaveScreen);
  taken.enterScreen = taken.leaveScreen = "";
}

int Session::redrawDescriptor() const {
  return redrawRead_.get();
}

bool Session::TakeRedraw() {
  bool asked = false;
  char bytes[64];
  while (read(redrawRead_.get(), bytes, sizeof bytes) > 0) asked = true;
  return asked;
}

WindowSize Session::Size() const {
  WindowSize size;
  winsize window{};
  if (ioctl(output_, TIOCGWINSZ, &window) == 0 || ioctl(input_, TIOCGWINSZ, &window) == 0) {
    if (window.ws_col > 0) size.columns = window.ws_col;
    if (window.ws_row > 0) size.rows = window.ws_row;
    size.pixelWidth = window.ws_xpixel;
    size.pixelHeight = window.ws_ypixel;
  }
  return size;
}

bool Session::Write(std::string_view bytes) {
  if (gone_) return false;
  const auto* data = reinterpret_cast<const std::uint8_t*>(bytes.data());
  gone_ = !os::WriteAll(output_, {data, bytes.size()});
  return !gone_;
}

}  // namespace terminal
