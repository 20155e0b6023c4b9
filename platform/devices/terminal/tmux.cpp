#include "platform/devices/terminal/tmux.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <string_view>
#include <vector>

#include "platform/os/file_descriptor.h"

extern char** environ;

namespace terminal {
namespace {

using Clock = std::chrono::steady_clock;
constexpr std::chrono::milliseconds AnswerTimeout{1000};

// posix_spawn's attributes and file actions, released on every path.
struct SpawnSetup {
  posix_spawnattr_t attributes{};
  posix_spawn_file_actions_t actions{};
  SpawnSetup() {
    posix_spawnattr_init(&attributes);
    posix_spawn_file_actions_init(&actions);
  }
  ~SpawnSetup() {
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
  }
  SpawnSetup(const SpawnSetup&) = delete;
  SpawnSetup& operator=(const SpawnSetup&) = delete;
};

// What `argv` writes on its standard output within the timeout; nothing when it cannot be run,
// fails or takes longer (it is then ended).
std::optional<std::string> Output(std::vector<std::string> argv) {
  int ends[2];
  if (pipe2(ends, O_CLOEXEC) != 0) return std::nullopt;
  os::FileDescriptor reading(ends[0]);
  os::FileDescriptor writing(ends[1]);
  SpawnSetup setup;
  // The child starts with no signal blocked and every signal at its default action, whatever
  // this program holds while it owns the terminal.
  sigset_t none;
  sigset_t all;
  sigemptyset(&none);
  sigfillset(&all);
  posix_spawnattr_setsigmask(&setup.attributes, &none);
  posix_spawnattr_setsigdefault(&setup.attributes, &all);
  posix_spawnattr_setflags(&setup.attributes, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
  posix_spawn_file_actions_addopen(&setup.actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_adddup2(&setup.actions, writing.get(), STDOUT_FILENO);
  posix_spawn_file_actions_addopen(&setup.actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
  std::vector<char*> arguments;
  for (std::string& argument : argv) arguments.push_back(argument.data());
  arguments.push_back(nullptr);
  pid_t child = 0;
  if (posix_spawnp(&child, arguments[0], &setup.actions, &setup.attributes, arguments.data(),
                   environ) != 0) {
    return std::nullopt;
  }
  writing.Close();
  std::string output;
  const Clock::time_point deadline = Clock::now() + AnswerTimeout;
  bool ended = false;
  while (true) {
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now());
    pollfd readable{reading.get(), POLLIN, 0};
    if (left.count() <= 0 || poll(&readable, 1, static_cast<int>(left.count())) == 0) break;
    char buffer[512];
    const ssize_t got = read(reading.get(), buffer, sizeof buffer);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) {
      ended = true;
      break;
    }
    output.append(buffer, static_cast<std::size_t>(got));
  }
  if (!ended) kill(child, SIGKILL);
  int status = 0;
  while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
  }
  if (!ended || !WIFEXITED(status) || WEXITSTATUS(status) != 0) return std::nullopt;
  return output;
}

}  // namespace

std::optional<TmuxClient> AskTmux() {
  std::vector<std::string> argv = {"tmux", "display-message", "-p"};
  // The pane the program runs in, not whichever one is current.
  if (const char* pane = std::getenv("TMUX_PANE"); pane && *pane) {
    argv.insert(argv.end(), {"-t", pane});
  }
  argv.emplace_back("#{allow-passthrough} #{client_termname}");
  const std::optional<std::string> answer = Output(std::move(argv));
  if (!answer) return std::nullopt;
  std::string_view line = *answer;
  line = line.substr(0, line.find('\n'));
  const std::size_t space = line.find(' ');
  if (space == std::string_view::npos) return std::nullopt;
  // A flag reads 1 or 0; tmux 3.4 has "all" as well as "on".
  const std::string_view passthrough = line.substr(0, space);
  return TmuxClient{
      .passthrough = passthrough == "1" || passthrough == "on" || passthrough == "all",
      .term = std::string(line.substr(space + 1))};
}

}  // namespace terminal
