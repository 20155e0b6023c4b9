/*
 * Runs the command-line tool as a separate process and checks what a caller sees: exit status,
 * standard output, standard error and the files left behind. The failure cases are rows of one
 * table, run by one loop that fills in temporary paths, checks the general form of the error line
 * and then, where a row gives one, its exact text. The other tests cover runs with a terminal on
 * one of the standard streams, the help texts and the version line. Expected texts are compared
 * byte for byte, so rewording a message in the tool means changing its row here. The tests share
 * no state, and each failure case gets a directory of its own.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/process.h"

namespace {

// One run of the tool that must fail. The arguments leave out the program's own path, which the
// loop puts in front.
struct ErrorCase {
  std::vector<std::string> args;  // "OUT" starts a file's name in a fresh directory
  // In the table below, 2 goes with a command line or picture size that is refused, and 1 with
  // output that could not be written.
  int status;
  std::string message;  // the whole line without "varnok52: ", or empty to check only its form
};

// A new failure case needs only a new row. The EXPECT checks let the loop go on after a mismatch,
// so one run can report several bad rows; the single ASSERT ends the whole test.
TEST(ToolErrorTest, EachIsOneLineWithTheRightStatusAndLeavesNoFile) {
  // That is 19 columns for each W, so 500 of them pass the 8192 column limit while still fitting a
  // 16-bit pen, which the longer string below does not.
  const std::string manyGlyphs(500, 'W');  // 9500 pixels wide at spacing 1
  // 38000 pixels wide: the 16-bit pen wraps after 1725 W's, and the message still gives the need.
  const std::string tooManyForThePen(2000, 'W');
  // Grows to 500 lines one letter wide, so only the height can be over the limit: 499 * 20 + 15 =
  // 9995 rows against 8192. The newlines travel inside a single argument.
  std::string manyLines = "A";
  for (int i = 0; i < 499; ++i) manyLines += "\nA";  // 499 * 20 + 15 rows at gap 5
  // Shared by --spacing and --line-gap. The rows try -32769, one below the range, as well as 40000
  // and an empty value; --at spells out the same range in its own message.
  const std::string int16 = "a whole number from -32768 to 32767";
  // The rows step just outside both ends: 0x10 is refused for its width of 0 and is not read as a
  // hexadecimal number, 8193x1 is one too wide, and 1x99999999999 has a height that does not fit
  // in 32 bits.
  const std::string size = "WxH, each 1 to 8192";
  const std::string file = "a file name, or - for standard output";
  // One wording serves both spellings of the option, --colour and --color, while the start of the
  // message repeats the spelling that was typed.
  const std::string code =
      "a colour code: 0 to 255 (one colour), 1000 to 1255 (a ramp downwards) or 2000 to 2255 (a "
      "ramp upwards)";
  // Used by --ink and, after its two extra words, by --background. Five digits match none of the
  // forms, with the # or without it, and transparent is a value for --background but not for
  // --ink.
  const std::string colour = "a colour: a CSS colour name, #rgb, #rrggbb or rrggbb";
  // Fits render and sheet, which share these picture formats; the export row writes out its own
  // list. Only the last extension counts, so OUT.tar.gz is reported as .gz, and it is echoed in
  // the case it was typed, as with .PDF.
  const std::string extensions = "(the formats are .png, .txt, .ans or .svg, or give --format)";
  // Rows are independent, so their order matters only to the reader. Size limits are met in
  // different ways: --at 0,8180 pushes a short text past row 8192, while scale 16 turns an allowed
  // 8192x8192 canvas into 8192 * 16 = 131072 pixels a side. Writing to /dev/full opens normally
  // and then fails for lack of space, which tests a late failure; a path under MISSING/ fails
  // because its directory does not exist.
  const std::vector<ErrorCase> cases = {
      // The tool and its help.
      {{}, 2, "no command given (try 'varnok52 help')"},
      {{"paint"}, 2, "unknown command \"paint\" (try 'varnok52 help')"},
      {{"--frobnicate"}, 2, "unknown option --frobnicate (try 'varnok52 help')"},
      {{"help", "paint"},
       2,
       "help: unknown command \"paint\" (the commands are screenshot, render, export, sheet, "
       "help)"},
      {{"help", "render", "export"},
       2,
       "help: unexpected argument \"export\" (it takes one COMMAND)"},
      {{"help", "--all"}, 2, "help: unknown option --all (see 'varnok52 help help')"},
      {{"--help", "paint"},
       2,
       "help: unknown command \"paint\" (the commands are screenshot, render, export, sheet, "
       "help)"},
      // A slip of the keyboard names what was meant.
      {{"rendr", "HI"}, 2, "unknown command \"rendr\" (did you mean render?)"},
      {{"Sheet"}, 2, "unknown command \"Sheet\" (did you mean sheet?)"},
      {{"help", "exprot"}, 2, "help: unknown command \"exprot\" (did you mean export?)"},
      {{"--verison"}, 2, "unknown option --verison (did you mean --version?)"},
      {{"render", "--colr", "3", "HI"}, 2, "render: unknown option --colr (did you mean --color?)"},
      {{"render", "--scael=2", "HI"}, 2, "render: unknown option --scael (did you mean --scale?)"},
      {{"render", "--line_gap=3", "HI"},
       2,
       "render: unknown option --line_gap (did you mean --line-gap?)"},
      // screenshot
      {{"screenshot"}, 2, "screenshot: FILE is required"},
      {{"screenshot", "OUT", "extra"},
       2,
       "screenshot: unexpected argument \"extra\" (it takes one FILE)"},
      {{"screenshot", "--quality=9", "OUT"},
       2,
       "screenshot: unknown option --quality (see 'varnok52 help screenshot')"},
      {{"screenshot", ""}, 2, "screenshot: expected a file name for FILE"},
      // render: the command line
      {{"render", "--frobnicate", "-o", "OUT", "HI"},
       2,
       "render: unknown option --frobnicate (see 'varnok52 help render')"},
      {{"render", "-x", "-o", "OUT", "HI"},
       2,
       "render: unknown option -x (put -- before TEXT that starts with '-')"},
      {{"render", "-o", "OUT", "-5"},
       2,
       "render: unknown option -5 (put -- before TEXT that starts with '-')"},
      {{"render", "HI", "-o"}, 2, "-o: expected a file name, or - for standard output"},
      {{"render", "HI", "--colour"}, 2, "--colour: expected " + code},
      {{"render", "HI", "--format"}, 2, "--format: expected png, txt, ansi or svg"},
      {{"render", "--quiet=yes", "-o", "OUT", "HI"}, 2, "--quiet: takes no value, got \"yes\""},
      {{"render", "--scale", "2", "--scale", "3", "-o", "OUT", "HI"},
       2,
       "--scale: given more than once"},
      {{"render", "-o", "", "HI"}, 2, "-o: expected " + file + ", got \"\""},
      {{"render", "--output=", "HI"}, 2, "--output: expected " + file + ", got \"\""},
      // render: the values
      {{"render", "--colour", "32768", "-o", "OUT", "HI"},
       2,
       "--colour: expected " + code + ", got \"32768\""},
      {{"render", "--color", "12a", "-o", "OUT", "HI"},
       2,
       "--color: expected " + code + ", got \"12a\""},
      {{"render", "--colour", "red", "HI"}, 2, "--colour: expected " + code + ", got \"red\""},
      {{"render", "--spacing", "-32769", "-o", "OUT", "HI"},
       2,
       "--spacing: expected " + int16 + ", got \"-32769\""},
      {{"render", "--spacing", "", "-o", "OUT", "HI"},
       2,
       "--spacing: expected " + int16 + ", got \"\""},
      {{"render", "--line-gap", "40000", "-o", "OUT", "HI"},
       2,
       "--line-gap: expected " + int16 + ", got \"40000\""},
      {{"render", "--at", "1", "-o", "OUT", "HI"},
       2,
       "--at: expected X,Y with whole numbers from -32768 to 32767, got \"1\""},
      {{"render", "--at", "1,2,3", "-o", "OUT", "HI"},
       2,
       "--at: expected X,Y with whole numbers from -32768 to 32767, got \"1,2,3\""},
      {{"render", "--at", "40000,0", "-o", "OUT", "HI"},
       2,
       "--at: expected X,Y with whole numbers from -32768 to 32767, got \"40000,0\""},
      {{"render", "--size", "10", "-o", "OUT", "HI"},
       2,
       "--size: expected " + size + ", got \"10\""},
      {{"render", "--size", "-1x10", "-o", "OUT", "HI"},
       2,
       "--size: expected " + size + ", got \"-1x10\""},
      {{"render", "--size", "0x10", "-o", "OUT", "HI"},
       2,
       "--size: expected " + size + ", got \"0x10\""},
      {{"render", "--size", "8193x1", "-o", "OUT", "HI"},
       2,
       "--size: expected " + size + ", got \"8193x1\""},
      {{"render", "--size", "1x99999999999", "-o", "OUT", "HI"},
       2,
       "--size: expected " + size + ", got \"1x99999999999\""},
      {{"render", "--palette", "sepia", "-o", "OUT", "HI"},
       2,
       "--palette: expected grey or vga, got \"sepia\""},
      {{"render", "--format", "gif", "HI"},
       2,
       "--format: expected png, txt, ansi or svg, got \"gif\""},
      {{"render", "--scale", "0", "HI"},
       2,
       "--scale: expected a whole number from 1 to 16, got \"0\""},
      {{"render", "--scale", "17", "HI"},
       2,
       "--scale: expected a whole number from 1 to 16, got \"17\""},
      {{"render", "--scale", "2x", "HI"},
       2,
       "--scale: expected a whole number from 1 to 16, got \"2x\""},
      {{"render", "--ink", "#12345", "HI"}, 2, "--ink: expected " + colour + ", got \"#12345\""},
      {{"render", "--ink", "#12345g", "HI"}, 2, "--ink: expected " + colour + ", got \"#12345g\""},
      {{"render", "--ink", "reddish", "HI"}, 2, "--ink: expected " + colour + ", got \"reddish\""},
      {{"render", "--ink", "##fff", "HI"}, 2, "--ink: expected " + colour + ", got \"##fff\""},
      {{"render", "--ink", "transparent", "HI"},
       2,
       "--ink: expected " + colour + ", got \"transparent\""},
      {{"render", "--terminal-mode", "vt100", "HI"},
       2,
       "--terminal-mode: expected kitty, iterm2, sixel, sextants, blocks or ascii, got \"vt100\""},
      {{"render", "--background", "12345", "HI"},
       2,
       "--background: expected transparent, opaque or " + colour + ", got \"12345\""},
      // The format follows -o's file name, which must name one.
      {{"render", "-o", "OUT.jpg", "HI"}, 2, "OUT.jpg: unknown extension .jpg " + extensions},
      {{"render", "-o", "OUT.tar.gz", "HI"}, 2, "OUT.tar.gz: unknown extension .gz " + extensions},
      {{"sheet", "-o", "OUT.PDF"}, 2, "OUT.PDF: unknown extension .PDF " + extensions},
      // render: pictures too large
      {{"render", "-o", "OUT", manyGlyphs},
       2,
       "the text needs a canvas more than 8192 columns wide (give --size to clip it)"},
      {{"render", "-o", "OUT", tooManyForThePen},
       2,
       "the text needs a canvas more than 8192 columns wide (give --size to clip it)"},
      {{"render", "-o", "OUT", manyLines},
       2,
       "the text needs a canvas more than 8192 rows high (give --size to clip it)"},
      {{"render", "--at", "0,8180", "-o", "OUT", "HI"},
       2,
       "the text needs a canvas more than 8192 rows high (give --size to clip it)"},
      {{"render", "--scale", "16", "--size", "8192x8192", "-o", "OUT", "HI"},
       2,
       "the picture at scale 16 would be 131072x131072, more pixels than 8192x8192"},
      // export
      {{"export", "--format", "svg", "-o", "OUT"},
       2,
       "--format: expected bdf, pcf, otb, ttf, woff2, flf, tlf, ramp-ttf or ramp-woff2, got "
       "\"svg\""},
      {{"export", "--format"},
       2,
       "--format: expected bdf, pcf, otb, ttf, woff2, flf, tlf, ramp-ttf or ramp-woff2"},
      {{"export", "-o", "OUT.txt"},
       2,
       "OUT.txt: unknown extension .txt (the formats are .bdf, .pcf, .otb, .ttf, .woff2, .flf or "
       ".tlf, or give --format)"},
      // sheet
      {{"sheet", "extra", "-o", "OUT"}, 2, "sheet: unexpected argument \"extra\" (it takes none)"},
      {{"sheet", "-o", ""}, 2, "-o: expected " + file + ", got \"\""},
      {{"sheet", "--format", "gif"}, 2, "--format: expected png, txt, ansi or svg, got \"gif\""},
      {{"sheet", "--scale", "2"}, 2, "sheet: unknown option --scale (see 'varnok52 help sheet')"},
      {{"export", "--frobnicate"},
       2,
       "export: unknown option --frobnicate (see 'varnok52 help export')"},
      {{"export", "-o", "OUT", "extra"},
       2,
       "export: unexpected argument \"extra\" (it takes none)"},
      // Control bytes in what is echoed: escaped, so the line is one line and no sequence.
      {{"render", "--size", "\x1b]2;PWNED\a10", "HI"},
       2,
       "--size: expected WxH, each 1 to 8192, got \"\\x1b]2;PWNED\\x0710\""},
      {{"render", "--colour", "1\n2", "HI"}, 2, "--colour: expected " + code + ", got \"1\\n2\""},
      // So are the characters that would reorder it in a bidirectional terminal.
      {{"render", "--palette", "\u202egrey\u2066\u2067\u2028\u00ad\U000E0001", "HI"},
       2,
       "--palette: expected grey or vga, got "
       "\"\\u202egrey\\u2066\\u2067\\u2028\\u00ad\\U000e0001\""},
      {{"\u202erender"}, 2, "unknown command \"\\u202erender\" (did you mean render?)"},
      {{"render", "--palette",
        "\xC2\x9B"
        "31m",
        "HI"},
       2,
       "--palette: expected grey or vga, got \"\\u009b31m\""},
      {{"render", "--ink", "#\x7f\xff\xC3(\\", "HI"},
       2,
       "--ink: expected " + colour + ", got \"#\\x7f\\xff\\xc3(\\\\\""},
      {{"render", "--format", "t\rxt\tz", "HI"},
       2,
       "--format: expected png, txt, ansi or svg, got \"t\\rxt\\tz\""},
      {{"render", "--\x1b[2J", "HI"},
       2,
       "render: unknown option --\\x1b[2J (see 'varnok52 help render')"},
      {{"\x1b[2Jpaint"}, 2, "unknown command \"\\x1b[2Jpaint\" (try 'varnok52 help')"},
      {{"sheet",
        "\xC2\x9D"
        "0;x\a",
        "-o", "OUT"},
       2,
       "sheet: unexpected argument \"\\u009d0;x\\x07\" (it takes none)"},
      {{"render", "-o", "MISSING/\x1b]2;T\a", "HI"}, 1, ""},
      // Failures of the work itself.
      {{"render", "-o", "MISSING/x.png", "HI"}, 1, ""},
      {{"render", "-o", "/dev/full", "HI"}, 1, "cannot write /dev/full: No space left on device"},
      // One line: the characters skipped are not named when the command fails.
      {{"render", "-o", "/dev/full", "HI!"}, 1, "cannot write /dev/full: No space left on device"},
      {{"render", "--format", "svg", "-o", "/dev/full", "HI"},
       1,
       "cannot write /dev/full: No space left on device"},
      {{"screenshot", "MISSING/x.png"}, 1, ""},
      {{"screenshot", "/dev/full"}, 1, "cannot write /dev/full: No space left on device"},
      {{"export", "-o", "MISSING/x.bdf"}, 1, ""},
      {{"export", "-o", "/dev/full"}, 1, "cannot write /dev/full: No space left on device"},
      {{"export", "--format", "woff2", "-o", "MISSING/x.woff2"}, 1, ""},
      {{"export", "--format", "ttf", "-o", "/dev/full"}, 1, ""},
      {{"sheet", "-o", "MISSING/x.png"}, 1, ""},
      {{"sheet", "-o", "/dev/full"}, 1, "cannot write /dev/full: No space left on device"},
  };
  for (const ErrorCase& c : cases) {
    // Made inside the loop, so a file left by one row cannot be counted against the next.
    test::TemporaryDirectory directory;
    std::vector<std::string> argv = {test::ToolPath()};
    // Collects the arguments as the label printed with a failed check.
    std::string shown;
    const std::string out = directory.path() + "/out";
    for (const std::string& arg : c.args) {
      // Placeholders are replaced only at the start of an argument: OUT.tar.gz becomes out.tar.gz
      // in the fresh directory, but --output=OUT would be passed on as it stands. The lengths cut
      // off, 3 and 8, are those of "OUT" and "MISSING/" and must change with them. The directory
      // named missing is not created here, which is what makes those rows fail.
      if (arg.starts_with("OUT"))
        argv.push_back(out + arg.substr(3));
      else if (arg.starts_with("MISSING/"))
        argv.push_back(directory.path() + "/missing/" + arg.substr(8));
      else
        argv.push_back(arg);
      // Cut to 20 bytes because some arguments are thousands of characters long and would swamp
      // the report.
      shown += " " + arg.substr(0, 20);
    }
    const test::ProcessResult result = test::RunProcess(argv);
    EXPECT_EQ(result.exitStatus, c.status) << shown;
    // Errors belong on standard error alone, so a caller piping the output gets no stray bytes,
    // even in rows that name no output file.
    EXPECT_EQ(result.out, "") << shown;
    // Must come before the newline check: on an empty string find gives npos and size() - 1 wraps
    // round to the same value, so the two would compare equal. It is an ASSERT, so an empty error
    // also skips the rows that follow.
    ASSERT_FALSE(result.err.empty()) << shown;
    // Searching backwards from position 0 can match only at the very start, so this tests for the
    // prefix.
    EXPECT_EQ(result.err.rfind("varnok52: ", 0), 0u) << shown << ": " << result.err;
    // The first newline has to be the last byte, which rules out both a second line and a missing
    // line end.
    EXPECT_EQ(result.err.find('\n'), result.err.size() - 1) << shown << ": " << result.err;
    // Taking the byte as unsigned keeps UTF-8 bytes from 0x80 up from turning negative where char
    // is signed, which would make them count as below 0x20.
    const auto control = [](unsigned char byte) { return byte < 0x20 || byte == 0x7F; };
    // The one control byte allowed is the closing newline, so anything echoed from the arguments
    // must have been escaped.
    EXPECT_EQ(std::count_if(result.err.begin(), result.err.end(), control), 1) << shown;
    // These two bytes are U+009B in UTF-8, which some terminals take as the start of a control
    // sequence. Both are above 0x7F, so the count above does not see them.
    EXPECT_EQ(result.err.find("\xC2\x9B"), std::string::npos) << shown;
    // Rows without a message, such as those whose error may contain the temporary path, have
    // passed the checks of form by now and skip only the exact comparison.
    if (!c.message.empty()) {
      // A message may open with the output file's name, so OUT is expanded here just as in the
      // arguments; elsewhere in a message it stays as written.
      const std::string message =
          c.message.starts_with("OUT") ? out + c.message.substr(3) : c.message;
      EXPECT_EQ(result.err, "varnok52: " + message + "\n") << shown;
    }
    // A refused or failed run must leave nothing in the directory, neither an empty output file
    // nor a partly written one.
    EXPECT_TRUE(directory.Entries().empty()) << shown;
  }
}

// Where the tool meets a terminal: no text to read from it, and no PNG bytes sent to it.
TEST(ToolErrorTest, TerminalsGetNeitherAskedForTextNorSentAPng) {
  // With no TEXT and a terminal as its input, the tool has to stop with a usage error; waiting for
  // someone to type would hang the test.
  const test::ProcessResult noText = test::RunToolOnTerminal({"render"}, STDIN_FILENO);
  EXPECT_EQ(noText.exitStatus, 2);
  EXPECT_EQ(noText.err, "varnok52: render: expected TEXT, or text piped to standard input\n");
  // No -o is given, so the PNG would go to standard output, here the terminal. The empty output
  // checked below shows that the refusal comes before the first byte of the picture.
  const test::ProcessResult png =
      test::RunToolOnTerminal({"render", "--format", "png", "HI"}, STDOUT_FILENO);
  EXPECT_EQ(png.exitStatus, 2);
  EXPECT_EQ(png.out, "");
  EXPECT_EQ(png.err,
            "varnok52: standard output is a terminal: write the PNG to a file, or redirect it\n");
}

// Every option of the help is checked against the man page and the completions by
// help_options; here the help's form.
TEST(ToolErrorTest, HelpFitsEightyColumns) {
  // The usage text must open the help, while the mentions may stand anywhere in it; an empty list
  // leaves just the usage and the line checks.
  struct Case {
    std::vector<std::string> args;
    std::string usage;
    std::vector<std::string> mentions;
  };
  // The same help is asked for in several ways, by the help command, --help and -h, before or
  // after a command's name. In the row with --colour 3, -h still wins after another option has
  // been read.
  const std::vector<Case> cases = {
      {{"--help"}, "Usage: varnok52 COMMAND", {"screenshot", "render", "export", "sheet", "help"}},
      {{"help"}, "Usage: varnok52 COMMAND", {"screenshot", "render", "export", "sheet", "help"}},
      {{"-h"}, "Usage: varnok52 COMMAND", {}},
      {{"help", "render"}, "Usage: varnok52 render [OPTIONS] [TEXT...]", {}},
      {{"--help", "render"}, "Usage: varnok52 render [OPTIONS] [TEXT...]", {}},
      {{"render", "--help"}, "Usage: varnok52 render [OPTIONS] [TEXT...]", {}},
      {{"render", "--colour", "3", "-h"}, "Usage: varnok52 render", {}},
      {{"help", "screenshot"}, "Usage: varnok52 screenshot FILE", {"- for standard output"}},
      {{"screenshot", "--help"}, "Usage: varnok52 screenshot FILE", {}},
      {{"help", "export"}, "Usage: varnok52 export [OPTIONS]", {}},
      {{"export", "--help"}, "Usage: varnok52 export [OPTIONS]", {}},
      {{"help", "sheet"}, "Usage: varnok52 sheet [OPTIONS]", {}},
      {{"sheet", "--help"}, "Usage: varnok52 sheet [OPTIONS]", {}},
      {{"help", "help"}, "Usage: varnok52 help [COMMAND]", {}},
  };
  for (const Case& c : cases) {
    // Labels a failure with the first two arguments at most. Reading args[0] needs each row to
    // have at least one argument.
    const std::string shown = c.args[0] + (c.args.size() > 1 ? " " + c.args[1] : "");
    const test::ProcessResult result = test::RunTool(c.args);
    // Help that was asked for is a success, so it goes to standard output with status 0 and leaves
    // standard error empty.
    EXPECT_EQ(result.exitStatus, 0) << shown;
    EXPECT_EQ(result.err, "") << shown;
    EXPECT_EQ(result.out.rfind(c.usage, 0), 0u) << shown << ":\n" << result.out;
    for (const std::string& mention : c.mentions) {
      EXPECT_NE(result.out.find(mention), std::string::npos) << shown << ": " << mention;
    }
    std::istringstream lines(result.out);
    // getline drops the newline, so a line of exactly 80 characters passes and one of 81 fails.
    for (std::string line; std::getline(lines, line);) {
      // Columns, not bytes: the help is ASCII.
      EXPECT_LE(line.size(), 80u) << shown << ": " << line;
      // An empty line passes, since it has no last character to be a space.
      EXPECT_FALSE(line.ends_with(' ')) << shown << ": " << line;
    }
  }
}

// VARNOK52_VERSION has to be a macro for a string literal, because it is joined to the literals
// beside it at compile time. The whole output is compared, so nothing may follow the version but
// one newline.
TEST(ToolErrorTest, VersionGoesToStandardOutput) {
  const test::ProcessResult version = test::RunTool({"--version"});
  EXPECT_EQ(version.exitStatus, 0);
  EXPECT_EQ(version.out, "varnok52 " VARNOK52_VERSION "\n");
}

}  // namespace
