#include "tests/support/process.h"

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <stdexcept>

namespace test {
namespace {

// Feeds `input` to inFd (closing it when all is written, or at once when it is -1) while
// collecting what comes out of the other two.
void Exchange(int inFd, const std::string& input, int outFd, int errFd, ProcessResult& result) {
  pollfd fds[3] = {{outFd, POLLIN, 0}, {errFd, POLLIN, 0}, {inFd, POLLOUT, 0}};
  std::string* sinks[2] = {&result.out, &result.err};
  std::size_t written = 0;
  if (inFd >= 0 && input.empty()) {
    close(inFd);
    fds[2].fd = -1;
  }
  int open = 2;
  while (open > 0) {
    if (poll(fds, 3, -1) < 0) continue;
    if (fds[2].fd >= 0 && fds[2].revents != 0) {
      // No more than the pipe takes at once: a longer write would wait for the program to read,
      // while it may wait for its output to be read.
      const ssize_t put = write(fds[2].fd, input.data() + written,
                                std::min<std::size_t>(input.size() - written, PIPE_BUF));
      if (put > 0) written += static_cast<std::size_t>(put);
      if (put <= 0 || written == input.size()) {
        close(fds[2].fd);
        fds[2].fd = -1;
      }
    }
    for (int i = 0; i < 2; ++i) {
      if (fds[i].fd < 0 || fds[i].revents == 0) continue;
      char buffer[65536];
      const ssize_t got = read(fds[i].fd, buffer, sizeof buffer);
      if (got > 0) {
        sinks[i]->append(buffer, static_cast<std::size_t>(got));
      } else {
        close(fds[i].fd);
        fds[i].fd = -1;
        --open;
      }
    }
  }
  if (fds[2].fd >= 0) close(fds[2].fd);
}

// Runs `argv` with standard input `input` through a pipe (none: /dev/null) and, when
// `terminal` names one, that standard stream on a pseudo-terminal instead.
ProcessResult Run(const std::vector<std::string>& argv,
                  const std::vector<std::string>& unsetEnvironment,
                  const std::optional<std::string>& input, std::optional<int> terminal) {
  int outPipe[2];
  int errPipe[2];
  int inPipe[2] = {-1, -1};
  int master = -1;
  int slave = -1;
  if (pipe(outPipe) != 0 || pipe(errPipe) != 0) throw std::runtime_error("pipe");
  if (input && pipe2(inPipe, O_CLOEXEC) != 0) throw std::runtime_error("pipe");
  if (terminal && openpty(&master, &slave, nullptr, nullptr, nullptr) != 0) {
    throw std::runtime_error("openpty");
  }
  const pid_t child = fork();
  if (child == 0) {
    setsid();
    const int in = input ? inPipe[0] : open("/dev/null", O_RDONLY);
    dup2(in, STDIN_FILENO);
    dup2(outPipe[1], STDOUT_FILENO);
    dup2(errPipe[1], STDERR_FILENO);
    if (terminal) dup2(slave, *terminal);
    close(outPipe[0]);
    close(errPipe[0]);
    for (const std::string& name : unsetEnvironment) unsetenv(name.c_str());
    std::vector<char*> args;
    for (const std::string& arg : argv) args.push_back(const_cast<char*>(arg.c_str()));
    args.push_back(nullptr);
    execv(args[0], args.data());
    _exit(127);
  }
  close(outPipe[1]);
  close(errPipe[1]);
  if (input) close(inPipe[0]);
  if (terminal) close(slave);
  ProcessResult result;
  // What the program writes to a terminal standard output counts as its output.
  const bool outputOnTerminal = terminal == STDOUT_FILENO;
  Exchange(inPipe[1], input.value_or(""), outputOnTerminal ? master : outPipe[0], errPipe[0],
           result);
  if (outputOnTerminal) close(outPipe[0]);
  if (terminal && !outputOnTerminal) close(master);
  int status = 0;
  waitpid(child, &status, 0);
  if (WIFEXITED(status)) result.exitStatus = WEXITSTATUS(status);
  if (WIFSIGNALED(status)) result.signal = WTERMSIG(status);
  return result;
}

}  // namespace

ProcessResult RunProcess(const std::vector<std::string>& argv,
                         const std::vector<std::string>& unsetEnvironment) {
  return Run(argv, unsetEnvironment, std::nullopt, std::nullopt);
}

ProcessResult RunToolWithInput(const std::vector<std::string>& args, const std::string& input) {
  // A tool that ends before reading all of it must not take the test down with SIGPIPE.
  std::signal(SIGPIPE, SIG_IGN);
  std::vector<std::string> argv{ToolPath()};
  argv.insert(argv.end(), args.begin(), args.end());
  return Run(argv, {}, input, std::nullopt);
}

ProcessResult RunToolOnTerminal(const std::vector<std::string>& args, int stream) {
  std::vector<std::string> argv{ToolPath()};
  argv.insert(argv.end(), args.begin(), args.end());
  return Run(argv, {}, std::nullopt, stream);
}

ProcessResult RunTool(const std::vector<std::string>& args) {
  std::vector<std::string> argv{ToolPath()};
  argv.insert(argv.end(), args.begin(), args.end());
  return RunProcess(argv);
}

std::string ToolPath() {
  return VARNOK52_TOOL;
}
std::string DemoPath() {
  return VARNOK52_DEMO;
}
std::string DamagedDriverDemoPath() {
  return VARNOK52_DAMAGED_DRIVER_DEMO;
}

TemporaryDirectory::TemporaryDirectory() {
  std::string pattern = std::filesystem::temp_directory_path() / "varnok52-test-XXXXXX";
  if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp");
  path_ = pattern;
}

TemporaryDirectory::~TemporaryDirectory() {
  std::error_code ignored;
  std::filesystem::remove_all(path_, ignored);
}

std::vector<std::string> TemporaryDirectory::Entries() const {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(path_)) {
    names.push_back(entry.path().filename());
  }
  return names;
}

}  // namespace test
