/*
 * Runs the command-line tool as a child process and checks its exit status and both output
 * streams, for calls that succeed and for misuse.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/process.h"

namespace {

TEST(ToolCommandLineTest, HelpAndVersionSucceedOnStandardOutput) {
  const test::ProcessResult help = test::RunTool({"--help"});
  EXPECT_EQ(help.exitStatus, 0);
  EXPECT_NE(help.out.find("screenshot"), std::string::npos);

  const test::ProcessResult version = test::RunTool({"--version"});
  EXPECT_EQ(version.exitStatus, 0);
  EXPECT_EQ(version.out, "varnok52 " VARNOK52_VERSION "\n");
}

TEST(ToolCommandLineTest, UsageErrorsGiveOneLineAndStatusTwo) {
  const std::vector<std::vector<std::string>> usages = {
      {},
      {"paint"},
      {"--frobnicate"},
      {"screenshot"},
      {"screenshot", "a.png", "b.png"},
      {"screenshot", "--quality=9", "a.png"},
  };
  for (const std::vector<std::string>& args : usages) {
    const test::ProcessResult result = test::RunTool(args);
    EXPECT_EQ(result.exitStatus, 2) << args.size();
    EXPECT_EQ(result.out, "");
    EXPECT_EQ(result.err.rfind("varnok52: ", 0), 0u) << result.err;
    // The first newline is also the last character, so there is exactly one line. Empty output
    // would pass here, since 0 - 1 equals npos, but fails the prefix check above.
    EXPECT_EQ(result.err.find('\n'), result.err.size() - 1) << result.err;
  }
}

}  // namespace
