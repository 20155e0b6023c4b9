#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "demo/demo.h"
#include "display/display.h"
#include "platform/bgi.h"
#include "platform/devices/terminal/keys.h"
#include "platform/devices/terminal/kitty.h"
#include "platform/devices/terminal/probe.h"
#include "platform/devices/terminal/sequences.h"
#include "platform/devices/terminal/sixel.h"
#include "platform/devices/terminal/terminal.h"
#include "platform/png/palette_png.h"
#include "tests/support/process.h"
#include "tests/support/screen.h"

namespace {

using namespace std::chrono_literals;

struct Screen {
  vga::Framebuffer framebuffer;
  vga::ScreenPalette palette;
};

// The demo screen as it stands when the demo waits for its key.
const Screen& DemoScreen() {
  static const Screen screen = [] {
    test::OpenHeadlessScreen();
    InitDisplay();
    LoadGreyRamp();
    DrawSampleLines();
    Screen drawn{vga::TheAdapter.framebuffer, vga::CurrentScreenPalette(vga::TheAdapter)};
    CloseGraph();
    return drawn;
  }();
  return screen;
}

// The bytes of every sequence, as the terminals' manuals spell them.
TEST(TerminalSequencesTest, AreTheTerminalsOwnBytes) {
  namespace seq = terminal::sequences;
  const std::pair<std::string, std::string> cases[] = {
      {std::string(seq::ClearScreen), "\x1b[H\x1b[2J"},
      {std::string(seq::ShowCursor), "\x1b[?25h"},
      {std::string(seq::HideCursor), "\x1b[?25l"},
      {std::string(seq::SaveCursor), "\x1b\x37"},
      {std::string(seq::RestoreCursor), "\x1b\x38"},
      {std::string(seq::ResetAttributes), "\x1b[0m"},
      {std::string(seq::PrimaryDeviceAttributes), "\x1b[c"},
      {std::string(seq::CellSizeQuery), "\x1b[16t"},
      {std::string(seq::TextAreaQuery), "\x1b[14t"},
      {std::string(seq::KittyQuery), "\x1b_Gi=31,s=1,v=1,a=q,t=d,f=24;AAAA\x1b\\"},
      {std::string(seq::KittyQueryReply), "\x1b_Gi=31;OK"},
      {seq::CursorTo(7), "\x1b[7;1H"},
      {seq::CursorTo(24, 80), "\x1b[24;80H"},
      {seq::CursorUp(3), "\x1b[3A"},
      {seq::CursorDown(12), "\x1b[12B"},
      {seq::SelectGraphicRendition("38;2;1;2;3"), "\x1b[38;2;1;2;3m"},
  };
  for (const auto& [written, expected] : cases) EXPECT_EQ(written, expected);
}

std::vector<std::uint8_t> DecodeBase64(const std::string& text) {
  const std::string alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::vector<std::uint8_t> bytes;
  std::uint32_t bits = 0;
  int count = 0;
  for (const char c : text) {
    if (c == '=') break;
    bits = bits << 6 | static_cast<std::uint32_t>(alphabet.find(c));
    count += 6;
    if (count >= 8) {
      count -= 8;
      bytes.push_back(static_cast<std::uint8_t>(bits >> count));
    }
  }
  return bytes;
}

// ---- kitty -----------------------------------------------------------------------------------

struct KittyChunk {
  std::map<std::string, std::string> keys;
  std::string payload;
};

std::vector<KittyChunk> KittyChunks(const std::string& out) {
  std::vector<KittyChunk> chunks;
  std::size_t at = 0;
  while (at < out.size()) {
    EXPECT_EQ(out.compare(at, 3, "\x1b_G"), 0) << at;
    const std::size_t end = out.find("\x1b\\", at);
    const std::string body = out.substr(at + 3, end - at - 3);
    const std::size_t semicolon = body.find(';');
    KittyChunk chunk;
    chunk.payload = body.substr(semicolon + 1);
    std::string control = body.substr(0, semicolon);
    for (std::size_t start = 0; start < control.size();) {
      const std::size_t comma = std::min(control.find(',', start), control.size());
      const std::string pair = control.substr(start, comma - start);
      chunk.keys[pair.substr(0, pair.find('='))] = pair.substr(pair.find('=') + 1);
      start = comma + 1;
    }
    chunks.push_back(chunk);
    at = end + 2;
  }
  return chunks;
}

TEST(KittyTest, SendsTheHeadlessPngExactlyInChunksOf4096AtMost) {
  test::TemporaryDirectory directory;
  const std::string path = directory.path() + "/demo.png";
  ASSERT_EQ(test::RunTool({"screenshot", path}).exitStatus, 0);
  std::ifstream file(path, std::ios::binary);
  const std::vector<std::uint8_t> headless((std::istreambuf_iterator<char>(file)), {});

  std::string error;
  const auto png = png::EncodePalettePng(DemoScreen().framebuffer, DemoScreen().palette, error);
  ASSERT_TRUE(png) << error;
  const std::vector<KittyChunk> chunks = KittyChunks(terminal::KittyImage(*png, {7, 0, 0, false}));

  ASSERT_GT(chunks.size(), 1u);
  std::string payload;
  for (std::size_t i = 0; i < chunks.size(); ++i) {
    const bool last = i + 1 == chunks.size();
    EXPECT_LE(chunks[i].payload.size(), terminal::KittyChunkSize);
    if (!last) {
      EXPECT_EQ(chunks[i].payload.size() % 4, 0u);
    }
    EXPECT_EQ(chunks[i].keys.at("m"), last ? "0" : "1");
    EXPECT_EQ(chunks[i].keys.at("q"), "2");  // no replies on the keyboard side
    payload += chunks[i].payload;
  }
  const auto& first = chunks.front().keys;
  EXPECT_EQ(first.at("a"), "T");
  EXPECT_EQ(first.at("f"), "100");
  EXPECT_EQ(first.at("i"), "7");
  EXPECT_EQ(first.at("C"), "1");
  EXPECT_FALSE(first.contains("c") || first.contains("r"));  // 1:1
  EXPECT_EQ(DecodeBase64(payload), headless);
}

TEST(KittyTest, ScalesIntoACellBoxAndEncodesEveryLength) {
  const std::vector<KittyChunk> chunks =
      KittyChunks(terminal::KittyImage(std::vector<std::uint8_t>{1, 2, 3, 4}, {0, 40, 15, true}));
  ASSERT_EQ(chunks.size(), 1u);
  EXPECT_EQ(chunks[0].keys.at("c"), "40");
  EXPECT_EQ(chunks[0].keys.at("r"), "15");
  EXPECT_FALSE(chunks[0].keys.contains("i") || chunks[0].keys.contains("C"));

  const std::vector<std::pair<std::string, std::string>> cases = {
      {"", ""}, {"f", "Zg=="}, {"fo", "Zm8="}, {"foo", "Zm9v"}, {"foob", "Zm9vYg=="}};
  for (const auto& [plain, encoded] : cases) {
    const std::vector<std::uint8_t> bytes(plain.begin(), plain.end());
    EXPECT_EQ(terminal::Base64(bytes), encoded) << plain;
  }
}

// ---- sixel -----------------------------------------------------------------------------------

struct SixelPicture {
  int width = 0;
  int height = 0;
  std::map<int, std::array<int, 3>> registers;  // percentages
  std::vector<int> pixels;                      // register per pixel, -1 where none was drawn
};

// Decodes what the encoder writes: raster attributes, RGB registers, '!' repeats, '$' and '-'.
SixelPicture DecodeSixel(const std::string& data) {
  SixelPicture picture;
  std::size_t at = data.find('q') + 1;
  const auto number = [&] {
    int value = 0;
    while (at < data.size() && std::isdigit(static_cast<unsigned char>(data[at]))) {
      value = value * 10 + (data[at++] - '0');
    }
    return value;
  };
  EXPECT_EQ(data[at++], '"');
  number();
  ++at;
  number();
  ++at;
  picture.width = number();
  ++at;
  picture.height = number();
  picture.pixels.assign(static_cast<std::size_t>(picture.width) * picture.height, -1);
  int colour = 0;
  int x = 0;
  int band = 0;
  while (at < data.size() && data[at] != '\x1b') {
    const char c = data[at++];
    if (c == '#') {
      colour = number();
      if (at < data.size() && data[at] == ';') {
        ++at;
        EXPECT_EQ(number(), 2);  // RGB
        std::array<int, 3> rgb{};
        for (int& channel : rgb) {
          ++at;
          channel = number();
        }
        picture.registers[colour] = rgb;
      }
    } else if (c == '$') {
      x = 0;
    } else if (c == '-') {
      x = 0;
      ++band;
    } else {
      int repeat = 1;
      char sixel = c;
      if (c == '!') {
        repeat = number();
        sixel = data[at++];
      }
      for (int i = 0; i < repeat; ++i, ++x) {
        for (int bit = 0; bit < 6; ++bit) {
          const int y = band * 6 + bit;
          if (((sixel - '?') >> bit & 1) == 0) continue;
          EXPECT_TRUE(x < picture.width && y < picture.height) << x << "," << y;
          if (x < picture.width && y < picture.height) {
            picture.pixels[static_cast<std::size_t>(y) * picture.width + x] = colour;
          }
        }
      }
    }
  }
  EXPECT_EQ(data.substr(at), "\x1b\\");
  return picture;
}

TEST(SixelTest, DecodesBackToTheScreenAtOneToOneAndScaled) {
  const Screen& screen = DemoScreen();
  struct Case {
    int width, height;
  };
  for (const Case size : {Case{640, 480}, Case{320, 240}, Case{101, 77}}) {
    SCOPED_TRACE(std::to_string(size.width) + "x" + std::to_string(size.height));
    const SixelPicture picture = DecodeSixel(
        terminal::SixelImage(screen.framebuffer, screen.palette, size.width, size.height));
    ASSERT_EQ(picture.width, size.width);
    ASSERT_EQ(picture.height, size.height);
    ASSERT_EQ(picture.registers.size(), 16u);
    for (const auto& [index, percent] : picture.registers) {
      const vga::Rgb8 colour = screen.palette[static_cast<std::size_t>(index)];
      const std::uint8_t channels[3] = {colour.red, colour.green, colour.blue};
      for (int c = 0; c < 3; ++c) {
        EXPECT_NEAR(percent[static_cast<std::size_t>(c)] * 2.55, channels[c], 2.55 / 2) << index;
      }
    }
    int wrong = 0;
    for (int y = 0; y < size.height; ++y) {
      for (int x = 0; x < size.width; ++x) {
        const int expected =
            vga::PixelAt(screen.framebuffer, x * 640 / size.width, y * 480 / size.height);
        wrong += picture.pixels[static_cast<std::size_t>(y) * size.width + x] != expected;
      }
    }
    EXPECT_EQ(wrong, 0);
  }
}

// ---- the terminal on a pseudo-terminal ------------------------------------------------------

// A pseudo-terminal: the program's side in raw mode, the other side played by the test.
class Pty {
 public:
  Pty() {
    termios raw{};
    cfmakeraw(&raw);
    raw.c_oflag |= OPOST;
    if (openpty(&master_, &slave_, nullptr, &raw, nullptr) != 0)
      throw std::runtime_error("openpty");
  }
  ~Pty() {
    if (master_ >= 0) close(master_);
    close(slave_);
  }
  Pty(const Pty&) = delete;
  Pty& operator=(const Pty&) = delete;

  int program() const { return slave_; }
  void Type(const std::string& bytes) const {
    ASSERT_EQ(write(master_, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
  }
  // What the program wrote, up to and including `end`.
  std::string ReadUntil(const std::string& end) const {
    std::string seen;
    while (seen.size() < end.size() || seen.compare(seen.size() - end.size(), end.size(), end)) {
      pollfd ready{master_, POLLIN, 0};
      if (poll(&ready, 1, 2000) != 1) break;
      char byte = 0;
      if (read(master_, &byte, 1) != 1) break;
      seen += byte;
    }
    return seen;
  }
  // What is still waiting on the program's side after a short while.
  std::string Unread() const {
    std::string left;
    pollfd ready{slave_, POLLIN, 0};
    while (poll(&ready, 1, 50) == 1) {
      char buffer[64];
      const ssize_t got = read(slave_, buffer, sizeof buffer);
      if (got <= 0) break;
      left.append(buffer, static_cast<std::size_t>(got));
    }
    return left;
  }
  void HangUp() {
    close(master_);
    master_ = -1;
  }

 private:
  int master_ = -1;
  int slave_ = -1;
};

// Every key the reader still has or can read at once, in order.
std::vector<std::string> RemainingKeys(terminal::KeyReader& keys) {
  std::vector<std::string> taken;
  std::string key;
  while (keys.Next({}, key, 0ms) == terminal::KeyEvent::Keystroke) taken.push_back(key);
  return taken;
}

TEST(ProbeTest, PicksTheModeAndCellSizeFromTheRepliesAndKeepsEveryKeyTypedAmongThem) {
  using terminal::Graphics;
  struct Case {
    const char* name;
    std::vector<std::string> typed;  // replies and keys, in pieces a little apart
    Graphics graphics;
    int cellWidth, cellHeight;
    std::vector<std::string> keys;  // what the key wait gets after the probe
  };
  const std::string longKey = "\x1b[1;2;3;4;5;6;7;8;9;10;11;12;13;14;15;16~";
  const std::vector<Case> cases = {
      {"kitty", {"\x1b_Gi=31;OK\x1b\\", "\x1b[?62;c"}, Graphics::Kitty, 0, 0, {}},
      {"sixel", {"\x1b[?63;1;2;", "4;6;9;15c"}, Graphics::Sixel, 0, 0, {}},
      {"no sixel", {"\x1b[?62;1;22;44c"}, Graphics::Symbols, 0, 0, {}},
      {"kitty refuses",
       {"\x1b_Gi=31;ENOTSUPPORTED:no\x1b\\\x1b[?62;4c"},
       Graphics::Sixel,
       0,
       0,
       {}},
      {"cell size before the text area",
       {"\x1b[6;20;10t", "\x1b[4;480;800t", "\x1b[?62c"},
       Graphics::Symbols,
       10,
       20,
       {}},
      {"text area only", {"\x1b[4;312;480t\x1b[?62c"}, Graphics::Symbols, 6, 13, {}},
      {"keys among the replies",
       {"x", "\x1b_Gi=31;OK\x1b\\", "\x1b[A", "\x1b[6;13;6t", "\xc3\xa9", "\x1b[?62;4c"},
       Graphics::Kitty,
       6,
       13,
       {"x", "\x1b[A", "\xc3\xa9"}},
      {"UTF-8 lead byte then z", {"\xc3z", "\x1b[?62c"}, Graphics::Symbols, 0, 0, {"\xc3", "z"}},
      {"sequence broken by CR",
       {"\x1b[1\r", "\x1b[?62c"},
       Graphics::Symbols,
       0,
       0,
       {"\x1b[1", "\r"}},
      {"sequence of 40 bytes", {longKey, "\x1b[?62c"}, Graphics::Symbols, 0, 0, {longKey}},
      {"graphics reply after the attributes",
       {"\x1b[?62;4c", "\x1b_Gi=31;OK\x1b\\"},
       Graphics::Sixel,
       0,
       0,
       {}},
      {"Esc just before the attributes", {"\x1b\x1b[?62;4c"}, Graphics::Sixel, 0, 0, {"\x1b"}},
      {"silence", {}, Graphics::Symbols, 0, 0, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Pty pty;
    std::string queries;
    std::thread fakeTerminal([&] {
      queries = pty.ReadUntil("\x1b[c");
      for (const std::string& piece : c.typed) {
        std::this_thread::sleep_for(10ms);
        pty.Type(piece);
      }
      pty.Type("z");  // typed after everything
    });
    // Silence waits for the timeout; any other case ends at the attributes reply.
    const auto timeout = c.typed.empty() ? 100ms : 60000ms;
    terminal::KeyReader keys(pty.program());
    const terminal::ProbeResult result =
        terminal::ProbeTerminal(keys, pty.program(), 80, 24, timeout);
    fakeTerminal.join();
    EXPECT_EQ(queries, "\x1b_Gi=31,s=1,v=1,a=q,t=d,f=24;AAAA\x1b\\\x1b[16t\x1b[14t\x1b[c");
    EXPECT_EQ(result.graphics, c.graphics);
    EXPECT_EQ(result.cellWidth, c.cellWidth);
    EXPECT_EQ(result.cellHeight, c.cellHeight);
    std::vector<std::string> expected = c.keys;
    expected.push_back("z");
    EXPECT_EQ(RemainingKeys(keys), expected);
    EXPECT_EQ(pty.Unread(), "");
  }
}

TEST(ProbeTest, SkipsDumbTerminalsAndReadsTheColourDepth) {
  EXPECT_FALSE(terminal::WorthProbing("dumb"));
  EXPECT_FALSE(terminal::WorthProbing("linux"));
  EXPECT_FALSE(terminal::WorthProbing(""));
  EXPECT_TRUE(terminal::WorthProbing("xterm-256color"));
  EXPECT_EQ(terminal::ColourDepthFrom("truecolor", "screen"), terminal::ColourDepth::Direct);
  EXPECT_EQ(terminal::ColourDepthFrom("24bit", "xterm"), terminal::ColourDepth::Direct);
  EXPECT_EQ(terminal::ColourDepthFrom("", "xterm-direct"), terminal::ColourDepth::Direct);
  EXPECT_EQ(terminal::ColourDepthFrom("", "xterm-256color"), terminal::ColourDepth::Indexed256);
}

TEST(KeyReaderTest, TakesWholeKeystrokesGivesBackWhereTheyBreakAndDropsReplies) {
  struct Case {
    const char* name;
    std::vector<std::string> typed;  // pieces a little apart
    std::vector<std::string> keys;
  };
  const std::string longKey = "\x1b[1;2;3;4;5;6;7;8;9;10;11;12;13;14;15;16~";
  const std::vector<Case> cases = {
      {"letter", {"a"}, {"a"}},
      {"Ctrl-C", {"\x03"}, {"\x03"}},
      {"Up", {"\x1b[A"}, {"\x1b[A"}},
      {"Up in application mode", {"\x1bOA"}, {"\x1bOA"}},
      {"F1", {"\x1bOP"}, {"\x1bOP"}},
      {"F5", {"\x1b[15~"}, {"\x1b[15~"}},
      {"Shift-F5", {"\x1b[15;2~"}, {"\x1b[15;2~"}},
      {"Ctrl-Right", {"\x1b[1;5C"}, {"\x1b[1;5C"}},
      {"console F1", {"\x1b[[A"}, {"\x1b[[A"}},
      {"Alt-x", {"\x1bx"}, {"\x1bx"}},
      {"Alt-Up", {"\x1b\x1b[A"}, {"\x1b\x1b[A"}},
      {"sequence split up", {"\x1b", "[1;", "5D"}, {"\x1b[1;5D"}},
      {"two-byte character", {"\xc3\xa9"}, {"\xc3\xa9"}},
      {"four-byte character", {"\xf0\x9f\x98", "\x80"}, {"\xf0\x9f\x98\x80"}},
      {"Esc alone", {"\x1b"}, {"\x1b"}},
      {"sequence of 40 bytes", {longKey}, {longKey}},
      {"UTF-8 lead byte then z", {"\xc3z"}, {"\xc3", "z"}},
      {"sequence broken by CR", {"\x1b[1\r"}, {"\x1b[1", "\r"}},
      {"sequence broken by Esc", {"\x1b[1\x1b[B"}, {"\x1b[1", "\x1b[B"}},
      {"Alt-_", {"\x1b_x"}, {"\x1b_", "x"}},
      {"graphics reply", {"\x1b_Gi=31;OK\x1b\\", "q"}, {"q"}},
      {"graphics reply broken by a key", {"\x1b_Gi=31;O\x1b[A"}, {"\x1b[A"}},
      {"attributes and window replies", {"\x1b[?62;4c\x1b[6;20;10t\x1b[4;480;800t", "q"}, {"q"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Pty pty;
    std::thread typist([&] {
      for (const std::string& piece : c.typed) {
        pty.Type(piece);
        std::this_thread::sleep_for(20ms);
      }
      // The next key, after the pause that makes a lone Esc.
      std::this_thread::sleep_for(terminal::EscapePause + 50ms);
      pty.Type("n");
    });
    terminal::KeyReader keys(pty.program());
    std::vector<std::string> taken;
    std::string key;
    while (taken.size() < c.keys.size() && keys.Next({}, key) == terminal::KeyEvent::Keystroke) {
      taken.push_back(key);
    }
    typist.join();
    EXPECT_EQ(taken, c.keys);
    EXPECT_EQ(pty.Unread(), "n");
  }
}

TEST(KeyReaderTest, KeptKeysComeFirstAWakeWinsOverAnyKeyAndHangUpEndsTheWait) {
  Pty pty;
  pty.Type("\x1b[B\x1b[?62c");
  terminal::KeyReader keys(pty.program());
  std::string reply;
  ASSERT_EQ(keys.NextReply(reply, 1000ms), terminal::KeyEvent::Reply);
  EXPECT_EQ(reply, "\x1b[?62c");

  int wake[2];
  ASSERT_EQ(pipe(wake), 0);
  std::string key;
  // A wake (the console's break) that came with keys, read already or not, comes first.
  pty.Type("q");
  ASSERT_EQ(write(wake[1], "w", 1), 1);
  EXPECT_EQ(keys.Next(std::span(wake, 1), key), terminal::KeyEvent::Woken);
  char drained = 0;
  ASSERT_EQ(read(wake[0], &drained, 1), 1);
  ASSERT_EQ(keys.Next(std::span(wake, 1), key), terminal::KeyEvent::Keystroke);
  EXPECT_EQ(key, "\x1b[B");
  ASSERT_EQ(write(wake[1], "w", 1), 1);
  EXPECT_EQ(keys.Next(std::span(wake, 1), key), terminal::KeyEvent::Woken);
  ASSERT_EQ(read(wake[0], &drained, 1), 1);
  ASSERT_EQ(keys.Next(std::span(wake, 1), key), terminal::KeyEvent::Keystroke);
  EXPECT_EQ(key, "q");
  close(wake[0]);
  close(wake[1]);

  pty.HangUp();
  EXPECT_EQ(keys.Next({}, key), terminal::KeyEvent::Gone);
}

// Runs in a child with standard input and output on a pseudo-terminal of 80x24 cells of 10x20
// pixels whose other side answers the probe with `reply`; exits 0 when the picture came out as
// `expected` says, the cursor ended below it and the settings were as before.
[[noreturn]] void ShowPictureOnPty(const std::string& reply, int width, int height,
                                   const std::string& expected) {
  // Terminals are only asked what they can show when TERM names one; CI may have none set.
  setenv("TERM", "xterm-256color", 1);
  Pty pty;
  const winsize window{24, 80, 800, 480};
  ioctl(pty.program(), TIOCSWINSZ, &window);
  termios before{};
  tcgetattr(pty.program(), &before);
  std::string shown;
  std::thread fakeTerminal([&] {
    pty.ReadUntil("\x1b[c");
    pty.Type(reply);
    shown = pty.ReadUntil("END");
  });
  dup2(pty.program(), STDIN_FILENO);
  dup2(pty.program(), STDOUT_FILENO);
  vga::Framebuffer canvas;
  vga::ResetFramebuffer(canvas, width, height);
  vga::FillSpan(canvas, 0, width - 1, height / 2, 15);
  std::string error;
  const bool ok = terminal::ShowPictureInTerminal(canvas, DemoScreen().palette, error);
  termios after{};
  tcgetattr(STDIN_FILENO, &after);
  ASSERT_EQ(write(STDOUT_FILENO, "END", 3), 3);
  fakeTerminal.join();
  const bool same = std::memcmp(&before, &after, sizeof before) == 0;
  const bool found = shown.find(expected) != std::string::npos;
  std::fprintf(stderr, "%s %d %d %d", error.c_str(), ok, same, found);
  std::exit(ok && same && found ? 0 : 3);
}

TEST(ShowPictureTest, PrintsOnceInTheBestModeScaledToFitAndLeavesTheTerminalAsItWas) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  struct Case {
    const char* name;
    std::string reply;
    int width, height;
    std::string expected;
  };
  // 23 free rows of 20 pixels: 460 pixels high at most, and the cursor 23 rows down after.
  const std::vector<Case> cases = {
      {"sixel 1:1", "\x1b[?62;4c", 320, 200, "q\"1;1;320;200#"},
      {"sixel scaled", "\x1b[?62;4c", 8192, 8192, "q\"1;1;460;460#"},
      {"sixel cursor below", "\x1b[?62;4c", 8192, 8192,
       "\x1b"
       "8\x1b[23B"},
      {"kitty scaled", "\x1b_Gi=31;OK\x1b\\\x1b[?62c", 1600, 1200, ",c=61,r=23,"},
      {"symbols", "\x1b[?62c", 8192, 8192, "\x1b[0m\r\nEND"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EXIT(ShowPictureOnPty(c.reply, c.width, c.height, c.expected),
                ::testing::ExitedWithCode(0), "");
  }
}

[[noreturn]] void ShowPictureOnAPipe() {
  int sink[2];
  if (pipe(sink) != 0) std::exit(4);
  dup2(sink[1], STDOUT_FILENO);
  std::string error;
  const bool shown =
      terminal::ShowPictureInTerminal(DemoScreen().framebuffer, DemoScreen().palette, error);
  std::exit(!shown && error == "standard output is not a terminal" ? 0 : 3);
}

TEST(ShowPictureTest, FailsWithOneLineWhenStandardOutputIsNoTerminal) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(ShowPictureOnAPipe(), ::testing::ExitedWithCode(0), "");
}

}  // namespace
