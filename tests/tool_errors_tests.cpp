#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/process.h"

namespace {

struct ErrorCase {
  std::vector<std::string> args;  // "OUT" stands for a file in a fresh directory
  int status;
  std::string message;  // the whole line without "varnok52: ", or empty to check only its form
};

TEST(ToolErrorTest, EachIsOneLineWithTheRightStatusAndLeavesNoFile) {
  const std::string manyGlyphs(500, 'W');  // 9500 pixels wide at spacing 1
  const std::vector<ErrorCase> cases = {
      {{}, 2, "no command given (try 'varnok52 --help')"},
      {{"paint"}, 2, "unknown command \"paint\" (try 'varnok52 --help')"},
      {{"--frobnicate"}, 2, ""},
      {{"screenshot"}, 2, ""},
      {{"screenshot", "OUT", "OUT"}, 2, ""},
      {{"screenshot", "--quality=9", "OUT"}, 2, ""},
      {{"render", "--frobnicate", "-o", "OUT", "HI"}, 2, ""},
      {{"render", "-x", "-o", "OUT", "HI"}, 2, ""},
      {{"render", "-o", "OUT"}, 2, "TEXT is required (put -- before TEXT that starts with '-')"},
      {{"render", "-o", "OUT", "HI", "THERE"}, 2, ""},
      {{"render", "--colour", "32768", "-o", "OUT", "HI"},
       2,
       "--colour: expected a whole number from -32768 to 32767, got \"32768\""},
      {{"render", "--color", "12a", "-o", "OUT", "HI"}, 2, ""},
      {{"render", "--spacing", "-32769", "-o", "OUT", "HI"}, 2, ""},
      {{"render", "--spacing", "", "-o", "OUT", "HI"}, 2, ""},
      {{"render", "--at", "1", "-o", "OUT", "HI"}, 2, ""},
      {{"render", "--at", "1,2,3", "-o", "OUT", "HI"}, 2, ""},
      {{"render", "--at", "40000,0", "-o", "OUT", "HI"}, 2, ""},
      {{"render", "--at", "0,-40000", "-o", "OUT", "HI"}, 2, ""},
      {{"render", "--size", "10", "-o", "OUT", "HI"}, 2, "--size: expected WxH, got \"10\""},
      {{"render", "--size", "-1x10", "-o", "OUT", "HI"}, 2, ""},
      {{"render", "--size", "0x10", "-o", "OUT", "HI"},
       2,
       "--size: width and height must be 1 to 8192, got \"0x10\""},
      {{"render", "--size", "10x0", "-o", "OUT", "HI"}, 2, ""},
      {{"render", "--size", "8193x1", "-o", "OUT", "HI"}, 2, ""},
      {{"render", "--size", "1x99999999999", "-o", "OUT", "HI"}, 2, ""},
      {{"render", "-o", "OUT", manyGlyphs},
       2,
       "the text needs a canvas of 9500x15, more than 8192x8192 (give --size to clip it)"},
      {{"render", "--at", "0,8180", "-o", "OUT", "HI"}, 2, ""},
      {{"render", "--palette", "sepia", "-o", "OUT", "HI"}, 2, ""},
      {{"render", "HI"},
       2,
       "standard output is not a terminal: give -o FILE, or -o - for the PNG there"},
      {{"render", "-o", "", "HI"}, 2, ""},
      {{"export", "--format", "svg", "-o", "OUT"},
       2,
       "--format: expected bdf, pcf, otb, ttf or woff2, got \"svg\""},
      {{"export", "--frobnicate"}, 2, ""},
      {{"export", "-o", "OUT", "extra"}, 2, ""},
      {{"render", "-o", "MISSING/x.png", "HI"}, 1, ""},
      {{"render", "-o", "/dev/full", "HI"}, 1, "cannot write /dev/full: No space left on device"},
      {{"export", "-o", "MISSING/x.bdf"}, 1, ""},
      {{"export", "-o", "/dev/full"}, 1, "cannot write /dev/full: No space left on device"},
      {{"export", "--format", "woff2", "-o", "MISSING/x.woff2"}, 1, ""},
      {{"export", "--format", "ttf", "-o", "/dev/full"}, 1, ""},
      {{"sheet", "extra", "-o", "OUT"}, 2, ""},
      {{"sheet", "-o", ""}, 2, "-o: expected a file name"},
      {{"sheet"}, 2, "standard output is not a terminal: give -o FILE, or -o - for the PNG there"},
      {{"sheet", "-o", "MISSING/x.png"}, 1, ""},
      {{"sheet", "-o", "/dev/full"}, 1, "cannot write /dev/full: No space left on device"},
  };
  for (const ErrorCase& c : cases) {
    test::TemporaryDirectory directory;
    std::vector<std::string> argv = {test::ToolPath()};
    std::string shown;
    for (const std::string& arg : c.args) {
      if (arg == "OUT")
        argv.push_back(directory.path() + "/out");
      else if (arg.starts_with("MISSING/"))
        argv.push_back(directory.path() + "/missing/x");
      else
        argv.push_back(arg);
      shown += " " + arg.substr(0, 20);
    }
    const test::ProcessResult result = test::RunProcess(argv);
    EXPECT_EQ(result.exitStatus, c.status) << shown;
    EXPECT_EQ(result.out, "") << shown;
    ASSERT_FALSE(result.err.empty()) << shown;
    EXPECT_EQ(result.err.rfind("varnok52: ", 0), 0u) << shown << ": " << result.err;
    EXPECT_EQ(result.err.find('\n'), result.err.size() - 1) << shown << ": " << result.err;
    if (!c.message.empty()) {
      EXPECT_EQ(result.err, "varnok52: " + c.message + "\n") << shown;
    }
    EXPECT_TRUE(directory.Entries().empty()) << shown;
  }
}

TEST(ToolErrorTest, HelpAndVersionGoToStandardOutput) {
  const std::vector<std::vector<std::string>> helps = {
      {"--help"},          {"render", "--help"}, {"export", "--help"}, {"screenshot", "--help"},
      {"sheet", "--help"}, {"render", "-h"}};
  for (const std::vector<std::string>& args : helps) {
    const std::string command = args.size() > 1 ? args[0] : "";
    const test::ProcessResult result = test::RunTool(args);
    EXPECT_EQ(result.exitStatus, 0) << command;
    EXPECT_EQ(result.err, "") << command;
    const std::string usage = "Usage: varnok52" + (command.empty() ? "" : " " + command);
    EXPECT_NE(result.out.find(usage), std::string::npos) << result.out;
  }
  EXPECT_NE(test::RunTool({"render", "--help"}).out.find("--colour,--color"), std::string::npos);

  const test::ProcessResult version = test::RunTool({"--version"});
  EXPECT_EQ(version.exitStatus, 0);
  EXPECT_EQ(version.out, "varnok52 " VARNOK52_VERSION "\n");
}

}  // namespace
