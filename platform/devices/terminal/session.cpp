#include "platform/devices/terminal/session.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstring>

#include "platform/devices/terminal/sequences.h"
#include "platform/output_file.h"

namespace terminal {
namespace {

// What the signal handlers need, set before they are installed. Only one session at a time.
struct TakenOver {
  int input = -1;
  int output = -1;
  termios found{};
  termios raw{};
  bool hideCursor = false;
  int redrawPipe[2] = {-1, -1};
};

TakenOver taken;
volatile std::sig_atomic_t rawWanted = 0;   // the session is open
volatile std::sig_atomic_t rawApplied = 0;  // the terminal is in raw mode now

constexpr int FatalSignals[] = {SIGTERM, SIGHUP, SIGQUIT, SIGINT};
constexpr int OtherSignals[] = {SIGTSTP, SIGCONT, SIGWINCH};
constexpr std::size_t SignalCount = std::size(FatalSignals) + std::size(OtherSignals);
struct sigaction previous[SignalCount];
bool installed[SignalCount];

// The handlers' part: async-signal-safe calls only.
void WriteRaw(std::string_view bytes) {
  [[maybe_unused]] const ssize_t ignored = write(taken.output, bytes.data(), bytes.size());
}

void RestoreSettings() {
  if (!rawApplied) return;
  tcsetattr(taken.input, TCSANOW, &taken.found);
  if (taken.hideCursor) WriteRaw(sequences::ShowCursor);
  rawApplied = 0;
}

void ApplyRaw() {
  if (!rawWanted || rawApplied) return;
  tcsetattr(taken.input, TCSANOW, &taken.raw);
  if (taken.hideCursor) WriteRaw(sequences::HideCursor);
  rawApplied = 1;
}

void AskForRedraw() {
  const char byte = 1;
  [[maybe_unused]] const ssize_t ignored = write(taken.redrawPipe[1], &byte, 1);
}

void OnFatal(int signalNumber) {
  const int saved = errno;
  RestoreSettings();
  // Delivered again, with its default action, as soon as this handler returns.
  std::signal(signalNumber, SIG_DFL);
  raise(signalNumber);
  errno = saved;
}

void OnStop(int) {
  const int saved = errno;
  RestoreSettings();
  raise(SIGSTOP);
  ApplyRaw();  // going on again
  AskForRedraw();
  errno = saved;
}

void OnContinue(int) {
  const int saved = errno;
  ApplyRaw();
  AskForRedraw();
  errno = saved;
}

void OnResize(int) {
  const int saved = errno;
  AskForRedraw();
  errno = saved;
}

sigset_t OurSignals() {
  sigset_t set;
  sigemptyset(&set);
  for (const int s : FatalSignals) sigaddset(&set, s);
  for (const int s : OtherSignals) sigaddset(&set, s);
  return set;
}

void Install(std::size_t slot, int signalNumber, void (*handler)(int)) {
  struct sigaction action {};
  action.sa_handler = handler;
  action.sa_mask = OurSignals();
  if (signalNumber == SIGTSTP) sigdelset(&action.sa_mask, SIGCONT);
  action.sa_flags = SA_RESTART;
  installed[slot] = sigaction(signalNumber, &action, &previous[slot]) == 0;
}

int SignalAt(std::size_t slot) {
  return slot < std::size(FatalSignals) ? FatalSignals[slot]
                                        : OtherSignals[slot - std::size(FatalSignals)];
}

}  // namespace

std::unique_ptr<Session> Session::Open(const Options& options, std::string& reason) {
  if (rawWanted) {
    reason = "the terminal is in use already";
    return nullptr;
  }
  if (!isatty(STDOUT_FILENO)) {
    reason = "standard output is not a terminal";
    return nullptr;
  }
  int input = STDIN_FILENO;
  const bool ownsInput = !isatty(STDIN_FILENO);
  if (ownsInput) {
    input = open("/dev/tty", O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (input < 0) {
      reason = std::string("no terminal to read keys from: /dev/tty: ") + std::strerror(errno);
      return nullptr;
    }
  }
  termios found{};
  if (tcgetattr(input, &found) != 0) {
    reason = std::string("cannot read the terminal's settings: ") + std::strerror(errno);
    if (ownsInput) close(input);
    return nullptr;
  }
  if (pipe2(taken.redrawPipe, O_CLOEXEC | O_NONBLOCK) != 0) {
    reason = std::string("cannot create a pipe: ") + std::strerror(errno);
    if (ownsInput) close(input);
    return nullptr;
  }

  taken.input = input;
  taken.output = STDOUT_FILENO;
  taken.found = found;
  taken.raw = found;
  taken.raw.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO | ISIG | IEXTEN);
  taken.raw.c_iflag &= ~static_cast<tcflag_t>(IXON);
  taken.raw.c_cc[VMIN] = 1;
  taken.raw.c_cc[VTIME] = 0;
  taken.hideCursor = options.hideCursor;

  // Handlers first, so that no signal finds the terminal changed without one.
  for (std::size_t slot = 0; slot < SignalCount; ++slot) {
    const int signalNumber = SignalAt(slot);
    installed[slot] = false;
    if (signalNumber == SIGINT && !options.interruptRestores) continue;
    Install(slot, signalNumber,
            signalNumber == SIGTSTP    ? OnStop
            : signalNumber == SIGCONT  ? OnContinue
            : signalNumber == SIGWINCH ? OnResize
                                       : OnFatal);
  }
  // Drained first, so output already written goes out as before; input typed stays.
  const sigset_t ours = OurSignals();
  sigset_t before;
  sigprocmask(SIG_BLOCK, &ours, &before);
  rawWanted = 1;
  tcsetattr(input, TCSADRAIN, &taken.raw);
  if (taken.hideCursor) WriteRaw(sequences::HideCursor);
  rawApplied = 1;
  sigprocmask(SIG_SETMASK, &before, nullptr);
  return std::make_unique<Session>(Key{}, input, ownsInput, STDOUT_FILENO);
}

Session::Session(Key, int input, bool ownsInput, int output)
    : input_(input), ownsInput_(ownsInput), output_(output) {}

Session::~Session() {
  const sigset_t ours = OurSignals();
  sigset_t before;
  sigprocmask(SIG_BLOCK, &ours, &before);
  rawWanted = 0;
  if (rawApplied) {
    tcsetattr(input_, TCSADRAIN, &taken.found);
    if (taken.hideCursor && !gone_) WriteRaw(sequences::ShowCursor);
    rawApplied = 0;
  }
  for (std::size_t slot = 0; slot < SignalCount; ++slot) {
    if (installed[slot]) sigaction(SignalAt(slot), &previous[slot], nullptr);
    installed[slot] = false;
  }
  close(taken.redrawPipe[0]);
  close(taken.redrawPipe[1]);
  taken.redrawPipe[0] = taken.redrawPipe[1] = -1;
  sigprocmask(SIG_SETMASK, &before, nullptr);
  if (ownsInput_) close(input_);
}

int Session::redrawDescriptor() const {
  return taken.redrawPipe[0];
}

bool Session::TakeRedraw() {
  bool asked = false;
  char bytes[64];
  while (read(taken.redrawPipe[0], bytes, sizeof bytes) > 0) asked = true;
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
  gone_ = !output::WriteAll(output_, {data, bytes.size()});
  return !gone_;
}

}  // namespace terminal
