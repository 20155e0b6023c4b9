/*
 * Checks the kitty graphics commands that carry a PNG to the terminal. The first test takes the
 * demo picture from the screenshot tool and from the encoder in this process, cuts the latter into
 * chunks, and requires the joined payload to decode to the tool's file byte for byte. The second
 * covers the other options and the base64 padding.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/devices/terminal/kitty.h"
#include "platform/png/png_file.h"
#include "tests/support/process.h"
#include "tests/support/terminal_decoders.h"

namespace {

using namespace test;

TEST(KittyTest, SendsTheHeadlessPngExactlyInChunksOf4096AtMost) {
  test::TemporaryDirectory directory;
  const std::string path = directory.path() + "/demo.png";
  ASSERT_EQ(test::RunTool({"screenshot", path}).exitStatus, 0);
  std::ifstream file(path, std::ios::binary);
  // The extra brackets keep this from being read as a function declaration; the empty braces are
  // the end-of-stream iterator.
  const std::vector<std::uint8_t> headless((std::istreambuf_iterator<char>(file)), {});

  const auto png = png::EncodePng(DemoScreen().framebuffer, DemoScreen().palette);
  ASSERT_TRUE(png) << png.error();
  const std::vector<KittyChunk> chunks = KittyChunks(terminal::KittyImage(*png, {7, false}));

  // With a single chunk, the rules for the ones before the last would go unchecked.
  ASSERT_GT(chunks.size(), 1u);
  std::string payload;
  for (std::size_t i = 0; i < chunks.size(); ++i) {
    const bool last = i + 1 == chunks.size();
    EXPECT_LE(chunks[i].payload.size(), terminal::KittyChunkSize);
    if (!last) {
      // Base64 works in groups of four characters, so a cut elsewhere would split a group between
      // chunks.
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

TEST(KittyTest, MovesTheCursorOnlyWhenAskedAndEncodesEveryLength) {
  // Id 0 leaves out the "i" key, and asking for the cursor to move leaves out "C".
  const std::vector<KittyChunk> chunks =
      KittyChunks(terminal::KittyImage(std::vector<std::uint8_t>{1, 2, 3, 4}, {0, true}));
  ASSERT_EQ(chunks.size(), 1u);
  EXPECT_FALSE(chunks[0].keys.contains("i") || chunks[0].keys.contains("C"));
  EXPECT_FALSE(chunks[0].keys.contains("c") || chunks[0].keys.contains("r"));  // 1:1

  // Lengths 0 to 4 cover each remainder modulo 3: one byte over ends in "==", two bytes over in
  // "=".
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"", ""}, {"f", "Zg=="}, {"fo", "Zm8="}, {"foo", "Zm9v"}, {"foob", "Zm9vYg=="}};
  for (const auto& [plain, encoded] : cases) {
    const std::vector<std::uint8_t> bytes(plain.begin(), plain.end());
    EXPECT_EQ(terminal::Base64(bytes), encoded) << plain;
  }
}

}  // namespace
