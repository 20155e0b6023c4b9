/*
 * Checks how port writes become DAC registers and how the standard colours are computed and
 * widened. The port tests send their bytes through Feed into a fresh Dac of their own, so they
 * share no state. One test goes through SetDacRegister instead, and watches both the port trace
 * and the global adapter. The colour tests run through all 64 inputs.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <tuple>
#include <utility>
#include <vector>

#include "display/display.h"
#include "platform/bgi/library.h"
#include "platform/console/system.h"
#include "platform/vga/dac.h"
#include "platform/vga/vga.h"

namespace {

using vga::Dac;
using vga::DacRegister;

// Applies the writes in list order, which matters because the Dac remembers its index and
// component between them.
void Feed(Dac& dac, std::initializer_list<std::pair<std::uint16_t, std::uint8_t>> writes) {
  for (const auto& [port, value] : writes) vga::DacPortWrite(dac, port, value);
}

constexpr std::uint16_t Index = vga::DacWriteIndexPort;
constexpr std::uint16_t Data = vga::DacDataPort;

TEST(DacPortsTest, DataBytesFillRedGreenBlueThenMoveToTheNextRegister) {
  Dac dac;
  Feed(dac, {{Index, 5}, {Data, 1}, {Data, 2}, {Data, 3}, {Data, 4}, {Data, 5}, {Data, 6}});
  EXPECT_EQ(dac.registers[5], (DacRegister{1, 2, 3}));
  EXPECT_EQ(dac.registers[6], (DacRegister{4, 5, 6}));
  EXPECT_EQ(dac.registers[7], DacRegister{});
}

TEST(DacPortsTest, KeepsTheLowSixBitsOfEachLevel) {
  Dac dac;
  // 0x40 has only bit 6 set and is masked to 0; 0xFF and 0x7F both become 63.
  Feed(dac, {{Index, 9}, {Data, 0xFF}, {Data, 0x40}, {Data, 0x7F}});
  EXPECT_EQ(dac.registers[9], (DacRegister{63, 0, 63}));
}

TEST(DacPortsTest, ANewWriteIndexRestartsAtRed) {
  Dac dac;
  // Without the restart, the 7 would land in register 20's green, as red was already written for
  // register 10.
  Feed(dac, {{Index, 10}, {Data, 1}, {Index, 20}, {Data, 7}, {Data, 8}, {Data, 9}});
  EXPECT_EQ(dac.registers[10], (DacRegister{1, 0, 0}));
  EXPECT_EQ(dac.registers[20], (DacRegister{7, 8, 9}));
}

TEST(DacPortsTest, IndexWrapsFrom255ToZero) {
  Dac dac;
  Feed(dac, {{Index, 255}, {Data, 1}, {Data, 2}, {Data, 3}, {Data, 4}, {Data, 5}, {Data, 6}});
  EXPECT_EQ(dac.registers[255], (DacRegister{1, 2, 3}));
  EXPECT_EQ(dac.registers[0], (DacRegister{4, 5, 6}));
}

TEST(DacPortsTest, IgnoresOtherPorts) {
  Dac dac;
  // The foreign writes sit between the index and the data byte, so taking one of them would move
  // the 11. 0x3C9 + 0x100 has the data port's low byte and would catch a comparison of eight bits
  // only.
  Feed(dac, {{Index, 3}, {0x3C7, 40}, {0x3CA, 41}, {0x3C9 + 0x100, 42}, {Data, 11}});
  EXPECT_EQ(dac.registers[3], (DacRegister{11, 0, 0}));
  // The 11 would be here had 0x3C7 been taken for the write index.
  EXPECT_EQ(dac.registers[40], DacRegister{});
}

TEST(DacPortsTest, SetDacRegisterWritesThePortsOutsideGraphicsMode) {
  std::vector<std::pair<std::uint16_t, std::uint8_t>> writes;
  bgi::SetPortTrace(
      [&](std::uint16_t port, std::uint8_t value) { writes.emplace_back(port, value); });
  SetDacRegister(200, 10, 20, 30);
  // The trace refers to the local vector, so it has to be removed before this test returns.
  bgi::SetPortTrace({});
  const std::vector<std::pair<std::uint16_t, std::uint8_t>> expected = {
      {0x3C8, 200}, {0x3C9, 10}, {0x3C9, 20}, {0x3C9, 30}};
  EXPECT_EQ(writes, expected);
  EXPECT_EQ(vga::TheAdapter.dac.registers[200], (DacRegister{10, 20, 30}));
}

TEST(DacColoursTest, StandardSetHasTheSixtyFourEgaColours) {
  std::set<std::tuple<int, int, int>> distinct;
  for (int index = 0; index < 64; ++index) {
    const DacRegister colour = vga::StandardEgaColour(index);
    for (int level : {colour.red, colour.green, colour.blue}) {
      EXPECT_TRUE(level == 0 || level == 21 || level == 42 || level == 63) << index;
    }
    distinct.insert({colour.red, colour.green, colour.blue});
  }
  // 64 distinct entries mean that no two indices share a colour.
  EXPECT_EQ(distinct.size(), 64u);
  EXPECT_EQ(vga::StandardEgaColour(0), (DacRegister{0, 0, 0}));
  EXPECT_EQ(vga::StandardEgaColour(1), (DacRegister{0, 0, 42}));
  EXPECT_EQ(vga::StandardEgaColour(4), (DacRegister{42, 0, 0}));
  EXPECT_EQ(vga::StandardEgaColour(7), (DacRegister{42, 42, 42}));
  // 20 is 010100 in binary: bit 2 gives red 42 and bit 4 gives green 21.
  EXPECT_EQ(vga::StandardEgaColour(20), (DacRegister{42, 21, 0}));  // brown
  EXPECT_EQ(vga::StandardEgaColour(56), (DacRegister{21, 21, 21}));
  EXPECT_EQ(vga::StandardEgaColour(57), (DacRegister{21, 21, 63}));
  EXPECT_EQ(vga::StandardEgaColour(63), (DacRegister{63, 63, 63}));
}

TEST(DacColoursTest, SixBitLevelsWidenToTheNearestEightBitValue) {
  for (int level = 0; level < 64; ++level) {
    // Level 32 is 129.52 and has to give 130: (8160 + 31) / 63 is 130, where 8160 / 63 would be
    // cut to 129.
    const auto nearest = static_cast<long>(std::lround(level * 255.0 / 63.0));
    EXPECT_EQ(vga::DacLevelTo8Bit(static_cast<std::uint8_t>(level)), nearest) << level;
  }
}

}  // namespace
