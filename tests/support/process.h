// Runs one of our programs as a real process and collects what it did.
#pragma once

#include <string>
#include <vector>

namespace test {

struct ProcessResult {
  int exitStatus = -1;  // -1 when it ended by a signal
  int signal = 0;
  std::string out;
  std::string err;
};

// Runs `argv` in a new session (no controlling terminal), standard input from /dev/null, with
// `unsetEnvironment` removed from its environment.
ProcessResult RunProcess(const std::vector<std::string>& argv,
                         const std::vector<std::string>& unsetEnvironment = {});

// Runs the varnok52 tool with `args` the same way.
ProcessResult RunTool(const std::vector<std::string>& args);

// Runs the tool the same way, but with standard input a pipe that carries `input` and then ends.
ProcessResult RunToolWithInput(const std::vector<std::string>& args, const std::string& input);

// Runs the tool as RunTool does, but with standard stream `stream` (STDIN_FILENO or
// STDOUT_FILENO) a pseudo-terminal; what it writes there is the result's `out`.
ProcessResult RunToolOnTerminal(const std::vector<std::string>& args, int stream);

// Path of a program of this build, from the directories CMake passes in.
std::string ToolPath();
std::string DemoPath();
std::string DamagedDriverDemoPath();

// A fresh empty directory, removed with its contents when the object goes.
class TemporaryDirectory {
 public:
  TemporaryDirectory();
  ~TemporaryDirectory();
  TemporaryDirectory(const TemporaryDirectory&) = delete;
  TemporaryDirectory& operator=(const TemporaryDirectory&) = delete;
  const std::string& path() const { return path_; }
  std::vector<std::string> Entries() const;

 private:
  std::string path_;
};

}  // namespace test
