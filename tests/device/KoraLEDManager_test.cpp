// The LED manager: write count from its three sources, the block layout and
// where it is read from, compare, and the order of a burn.
#include <gtest/gtest.h>

#include "FakeEfuseDriver.h"
#include "KoraEFuseManager.h"
#include "KoraLEDManager.h"

using qztest::FakeEfuseDriver;

namespace {

// Places a block in the fake's eFuse as a burn would: Disable group first, S0 last.
void placeBlock(FakeEfuseDriver& driver, uint32_t offset, const LedConfig& config) {
  // Word w goes to group 3 - w/5 and register w%5, stored low byte first at offset + 2w; only the
  // low 16 bits of each value are placed. For example, word 6 is group 2, register 1, at bytes
  // offset+12 and offset+13. Words 0..4 hold group 3 and words 15..19 hold group 0.
  for (uint32_t word = 0; word < 20; ++word) {
    const uint32_t group = 3 - word / 5;
    const uint32_t value = config.at(group, word % 5);
    driver.efuse[offset + 2 * word] = static_cast<uint8_t>(value);
    driver.efuse[offset + 2 * word + 1] = static_cast<uint8_t>(value >> 8);
  }
}

// Value i is (seed + i*0x111) masked to 16 bits, so all 20 values differ and survive a 16-bit
// round trip. For example, seed 0x1001 gives values[0]=0x1001, values[1]=0x1112 and
// values[19]=0x2444.
LedConfig sampleConfig(uint32_t seed) {
  LedConfig config;
  for (uint32_t i = 0; i < 20; ++i) {
    config.values[i] = (seed + i * 0x0111) & 0xFFFF;
  }
  return config;
}

class LedManagerTest : public ::testing::Test {
protected:
  // The eFuse manager must be initialized over the driver before the LED manager takes it.
  // Clearing the call log afterwards leaves only the calls made by the action under test, which
  // the order checks index into.
  void start() {
    ASSERT_EQ(efuse.initialize(&driver), RESULT_OK);
    ASSERT_EQ(led.initialize(&efuse), RESULT_OK);
    driver.calls.clear();
  }

  FakeEfuseDriver driver;
  KoraEFuseManager efuse;
  KoraLEDManager led;
};

// Across these cases, a spare byte alone gives 1. A used item from 24..31 alone, or from 32 up
// alone, also gives 1. One source from each side of that split gives 2. Items 0 and 23 add
// nothing.
TEST(LedManagerCount, WriteCountFromSpareBytesAndItems) {
  struct Case {
    const char* name;
    std::vector<uint32_t> nonZeroBytes;
    std::vector<uint8_t> usedItems;
    uint8_t count;
  };
  const Case cases[] = {
      {"fresh", {}, {}, 0},
      {"byte 0xFD, items 24..31 free", {0xFD}, {}, 1},
      {"byte 0xFC only", {0xFC}, {}, 1},
      {"item 35 and item 27", {}, {35, 27}, 2},
      {"item 24 only", {}, {24}, 1},
      {"item 32 only", {}, {32}, 1},
      {"byte 0xFF and item 31", {0xFF}, {31}, 2},
      {"items below 24 do not count", {}, {0, 23}, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FakeEfuseDriver driver;
    // Every case sets the custom mode, because with any other mode nothing in the LED area is
    // counted (see PatchItemsInLedAreaTest).
    driver.efuse[0] = LED_MODE_CUSTOM;
    for (uint32_t offset : c.nonZeroBytes) {
      // Any nonzero value marks a spare byte as used; 0x01 is only a marker.
      driver.efuse[offset] = 0x01;
    }
    for (uint8_t item : c.usedItems) {
      driver.setItem(item, 0x1004, 0x16);
    }
    KoraEFuseManager efuse;
    KoraLEDManager led;
    ASSERT_EQ(efuse.initialize(&driver), RESULT_OK);
    ASSERT_EQ(led.initialize(&efuse), RESULT_OK);
    // 0xEE is a sentinel, so a count the call never wrote cannot pass as 0.
    uint8_t count = 0xEE;
    ASSERT_EQ(led.getLedConfigWriteCount(&count), RESULT_OK);
    EXPECT_EQ(count, c.count);
  }
}

TEST_F(LedManagerTest, WriteCountReadsTheModeThenTheSpareBytesDownwardAndStopsAtTheFirstSet) {
  driver.efuse[0] = LED_MODE_CUSTOM;
  driver.efuse[0xFE] = 0x80;
  start();
  uint8_t count = 0;
  ASSERT_EQ(led.getLedConfigWriteCount(&count), RESULT_OK);
  EXPECT_EQ(count, 1);
  // Byte 0 is read first for the mode, then the spare bytes from 0xFF downward. Byte 0xFE is
  // nonzero, so the scan stops there and 0xFD and 0xFC are never read.
  EXPECT_EQ(driver.calls, (std::vector<std::string>{"readEfuseByte 0", "readEfuseByte 255", "readEfuseByte 254"}));

  // A failed read of the mode byte or of the first spare byte gives RESULT_ERROR and still zeroes
  // the output, which was preset to 9.
  for (const uint32_t unreadable : {0x00u, 0xFFu}) {
    driver.failByteReadAt = unreadable;
    count = 9;
    EXPECT_EQ(led.getLedConfigWriteCount(&count), RESULT_ERROR) << unreadable;
    EXPECT_EQ(count, 0);
  }
}

TEST_F(LedManagerTest, AnIncompleteCacheCountsAsUsed) {
  driver.efuse[0] = LED_MODE_CUSTOM;
  // The read of item 30 fails, so the table cache stays incomplete. The LED manager still
  // initializes over it, and the count comes out as the maximum of 2.
  driver.failPatchReadAt = 30;
  EXPECT_EQ(efuse.initialize(&driver), RESULT_ERROR);
  ASSERT_EQ(led.initialize(&efuse), RESULT_OK);
  uint8_t count = 0;
  ASSERT_EQ(led.getLedConfigWriteCount(&count), RESULT_OK);
  EXPECT_EQ(count, 2);
}

TEST_F(LedManagerTest, BlockLayoutAndWhereItIsRead) {
  // One burn: the block at 0xD8, Disable group first.
  driver.efuse[0] = LED_MODE_CUSTOM;
  // Bytes 0xD8/0xD9 form word 0 of the block, little-endian 0x1234, which is Disable register 0,
  // stored as values[15].
  driver.efuse[0xD8] = 0x34;
  driver.efuse[0xD9] = 0x12;
  // Bytes 0xFE/0xFF form word 19 (0xD8 + 38), which is S0 register 4, stored as values[4]. Being
  // nonzero, they also make the write count 1.
  driver.efuse[0xFE] = 0xCD;
  driver.efuse[0xFF] = 0xAB;
  start();
  LedConfig config;
  ASSERT_EQ(led.readLedConfig(&config), RESULT_OK);
  EXPECT_EQ(config.at(LED_POWER_DISABLE, 0), 0x1234u);
  EXPECT_EQ(config.values[15], 0x1234u);
  EXPECT_EQ(config.at(LED_POWER_S0, 4), 0xABCDu);
  EXPECT_EQ(config.values[4], 0xABCDu);

  // Every value lands in its group and register.
  const LedConfig first = sampleConfig(0x1001);
  placeBlock(driver, 0xD8, first);
  // The fake's bytes changed after start(), so the manager's view is refreshed before reading.
  ASSERT_EQ(efuse.refreshEFuse(), RESULT_OK);
  ASSERT_EQ(led.readLedConfig(&config), RESULT_OK);
  // 80 bytes is the whole array of 20 32-bit values.
  EXPECT_EQ(std::memcmp(config.values, first.values, 80), 0);
  EXPECT_EQ(led.compareLedConfig(&first), 0);

  // A second burn moves the block in force to 0xAA.
  const LedConfig second = sampleConfig(0x2002);
  // The second block's place starts 46 bytes below the first, at 0xAA through 0xD1. After the
  // refresh the count is 2, and reads switch to this place.
  placeBlock(driver, 0xAA, second);
  ASSERT_EQ(efuse.refreshEFuse(), RESULT_OK);
  uint8_t count = 0;
  ASSERT_EQ(led.getLedConfigWriteCount(&count), RESULT_OK);
  EXPECT_EQ(count, 2);
  ASSERT_EQ(led.readLedConfig(&config), RESULT_OK);
  EXPECT_EQ(std::memcmp(config.values, second.values, 80), 0);
  EXPECT_NE(led.compareLedConfig(&first), 0);
  EXPECT_EQ(led.compareLedConfig(&second), 0);

  // Upper halves are never read back.
  LedConfig wide = second;
  // Bit 16 can never come back from a 16-bit word, so a value using it always compares as
  // different.
  wide.values[7] |= 0x10000;
  EXPECT_NE(led.compareLedConfig(&wide), 0);
}

TEST_F(LedManagerTest, NoBlockBurned) {
  start();
  LedConfig config = sampleConfig(7);
  const LedConfig before = config;
  // With nothing burned the read gives RESULT_NOT_APPLICABLE and leaves the caller's config
  // byte-for-byte as it was.
  EXPECT_EQ(led.readLedConfig(&config), RESULT_NOT_APPLICABLE);
  EXPECT_EQ(std::memcmp(config.values, before.values, 80), 0);
  const LedConfig zero{};
  // An all-zero config does not match an unburned block; the comparison reports
  // RESULT_NOT_APPLICABLE instead.
  EXPECT_EQ(led.compareLedConfig(&zero), RESULT_NOT_APPLICABLE);
}

TEST_F(LedManagerTest, ReadStopsAtTheFirstFailedWord) {
  driver.efuse[0] = LED_MODE_CUSTOM;
  driver.efuse[0xFC] = 1;
  placeBlock(driver, 0xD8, sampleConfig(0x3003));
  // Byte 0xE4 begins word 6. Words 0..5 (all of Disable, then S5 register 0) are read before the
  // failure stops the read.
  driver.failByteReadAt = 0xD8 + 2 * 6; // word 6: group 2 (S5), register 1
  start();
  LedConfig config;
  EXPECT_EQ(led.readLedConfig(&config), RESULT_ERROR);
  EXPECT_EQ(config.at(LED_POWER_DISABLE, 4), sampleConfig(0x3003).at(LED_POWER_DISABLE, 4));
  EXPECT_EQ(config.at(LED_POWER_S5, 0), sampleConfig(0x3003).at(LED_POWER_S5, 0));
  // The failed word and every word after it come back as 0.
  EXPECT_EQ(config.at(LED_POWER_S5, 1), 0u);
  // A comparison whose read fails reports RESULT_ERROR rather than a difference.
  EXPECT_EQ(led.compareLedConfig(&config), RESULT_ERROR);
}

TEST_F(LedManagerTest, BurnSetsTheModeFirstThenTheBlockThenRefreshes) {
  // 0xA2 holds mode 2 in its low 5 bits, with 0xA0 above. Burning the custom mode must keep those
  // upper bits, giving 0xBF, which is 191 as logged.
  driver.efuse[0] = 0xA2;
  start();
  const LedConfig config = sampleConfig(0x0101);
  ASSERT_EQ(led.writeLedConfig(&config), RESULT_OK);
  // The burn's scope first: the table read afresh (the LED mode, then the
  // items). The check: the LED mode again and the bytes after the table (the
  // LED area's items come from the table just read); the mode for the write
  // count (0 while it is not custom); the 40 bytes of the block's place. Then
  // the mode, whose burn checks the bytes after the table again, and the burn.
  constexpr size_t AREA = 4;
  // CHECK is 86. Index 0 is byte 0 and 1..39 are the item reads. Index 40 is byte 0 again, and
  // 41..44 are bytes 252..255. Index 45 is the mode for the count, and 46..85 are bytes 216..255
  // of the block's place.
  constexpr size_t CHECK = 1 + 39 + 1 + AREA + 1 + 40;
  // Guards the fixed indices below against reading past the log.
  ASSERT_GE(driver.calls.size(), CHECK + 2 + AREA + 4);
  EXPECT_EQ(driver.calls[0], "readEfuseByte 0");
  EXPECT_EQ(driver.calls[1], "readEfusePatch 0");
  EXPECT_EQ(driver.calls[40], "readEfuseByte 0");
  EXPECT_EQ(driver.calls[41], "readEfuseByte 252");
  EXPECT_EQ(driver.calls[45], "readEfuseByte 0");
  EXPECT_EQ(driver.calls[46], "readEfuseByte 216");
  EXPECT_EQ(driver.calls[CHECK - 1], "readEfuseByte 255");
  EXPECT_EQ(driver.calls[CHECK], "readEfuseByte 0");
  EXPECT_EQ(driver.calls[CHECK + 1], "readEfuseByte 0");
  EXPECT_EQ(driver.calls[CHECK + 2], "readEfuseByte 252");
  const std::vector<std::string> tail(driver.calls.begin() + CHECK + 2 + AREA, driver.calls.begin() + CHECK + 2 + AREA + 4);
  EXPECT_EQ(tail, (std::vector<std::string>{"writeLedMode 191", "writeLedConfig", "readEfuseByte 0", "readEfusePatch 0"}));
  // The 78 item reads are exactly two table reads: the burn's own and the refresh after it.
  EXPECT_EQ(driver.count("readEfusePatch"), 2 * 39u);
  EXPECT_EQ(std::memcmp(driver.lastLedConfig.values, config.values, 80), 0);

  // Mode already custom: no mode write, and the LED area holds blocks.
  driver.calls.clear();
  ASSERT_EQ(led.writeLedConfig(&config), RESULT_OK);
  EXPECT_EQ(driver.count("writeLedMode"), 0u);
  // With the mode already custom, the bytes after the table are not checked as items. The count
  // instead reads byte 0 and its 4 spare bytes, so CHECK is again 86, but with no mode write
  // before writeLedConfig.
  constexpr size_t CUSTOM_CHECK = 1 + 39 + 1 + 1 + 4 + 40;
  EXPECT_EQ(driver.calls[CUSTOM_CHECK - 1], "readEfuseByte 255");
  EXPECT_EQ(driver.calls[CUSTOM_CHECK], "readEfuseByte 0");
  EXPECT_EQ(driver.calls[CUSTOM_CHECK + 1], "writeLedConfig");
}

// Whatever would refuse the block refuses it before the LED mode is burned.
struct BurnCheckCase {
  const char* name;
  // shape alters the fake eFuse and/or the config before start() reads anything.
  void (*shape)(FakeEfuseDriver& driver, LedConfig& config);
  ResultCode status;
  // Gives the case its name in gtest's output.
  friend void PrintTo(const BurnCheckCase& c, std::ostream* os) { *os << c.name; }
};

class LedBurnCheckTest : public LedManagerTest, public ::testing::WithParamInterface<BurnCheckCase> {};

TEST_P(LedBurnCheckTest, NothingIsBurnedNotEvenTheMode) {
  LedConfig config = sampleConfig(0x0202);
  GetParam().shape(driver, config);
  start();
  // checkLedConfigBurn and writeLedConfig must refuse with the same status. The write count stays
  // 0, so neither the mode nor the block reached the driver.
  EXPECT_EQ(led.checkLedConfigBurn(&config), GetParam().status);
  EXPECT_EQ(led.writeLedConfig(&config), GetParam().status);
  EXPECT_EQ(driver.count("write"), 0u);
}

INSTANTIATE_TEST_SUITE_P(
    LedManager, LedBurnCheckTest,
    ::testing::Values(
        BurnCheckCase{"ValueAbove16Bits", [](FakeEfuseDriver&, LedConfig& c) { c.values[7] = 0x12345; },
                      RESULT_NOT_APPLICABLE},
        BurnCheckCase{"TwoBlocksBurned",
                      [](FakeEfuseDriver& d, LedConfig&) {
                        d.efuse[0] = LED_MODE_CUSTOM;
                        // A spare byte plus item 27 already make 2 blocks, the maximum.
                        d.efuse[0xFD] = 1;
                        d.setItem(27, 0x0101, 0x01010101);
                      },
                      RESULT_NOT_APPLICABLE},
        BurnCheckCase{"PatchItemsWhereTheSecondBlockGoes",
                      [](FakeEfuseDriver& d, LedConfig&) {
                        d.efuse[0] = LED_MODE_CUSTOM;
                        // Used patch items where the second block would land refuse the burn even
                        // though only one block is counted.
                        d.useItems(0, 25);
                      },
                      RESULT_NOT_APPLICABLE},
        // A block that sets no bit is never counted: mode 31 would stand alone.
        BurnCheckCase{"AllZeroFirstBlock", [](FakeEfuseDriver&, LedConfig& c) { c = LedConfig{}; },
                      RESULT_NOT_APPLICABLE},
        BurnCheckCase{"AllZeroSecondBlock",
                      [](FakeEfuseDriver& d, LedConfig& c) {
                        d.efuse[0] = LED_MODE_CUSTOM;
                        d.efuse[0xFD] = 1;
                        c = LedConfig{};
                      },
                      RESULT_NOT_APPLICABLE},
        BurnCheckCase{"WriteCountUnreadable", [](FakeEfuseDriver& d, LedConfig&) { d.failByteReadAt = 0xFE; },
                      RESULT_ERROR},
        BurnCheckCase{"BlockPlaceUnreadable", [](FakeEfuseDriver& d, LedConfig&) { d.failByteReadAt = 0xE0; },
                      RESULT_ERROR}),
    [](const ::testing::TestParamInfo<BurnCheckCase>& info) { return info.param.name; });

// While the LED mode is not 31, items 24..38 hold patch items and no block
// was ever burned: none is counted or read, and while any of the LED area is
// used neither a block nor LED mode 31 is burned, by any way there.
struct PatchItemsInLedAreaCase {
  const char* name;
  // The raw byte 0, including the 3 bits above the 5-bit mode.
  uint8_t byte0;
  int usedItem;       // -1: none
  uint32_t spareByte; // 0: none
  friend void PrintTo(const PatchItemsInLedAreaCase& c, std::ostream* os) { *os << c.name; }
};

class PatchItemsInLedAreaTest : public LedManagerTest, public ::testing::WithParamInterface<PatchItemsInLedAreaCase> {};

TEST_P(PatchItemsInLedAreaTest, NoBlockIsCountedReadOrBurnedNorIsModeCustom) {
  const PatchItemsInLedAreaCase& c = GetParam();
  driver.efuse[0] = c.byte0;
  if (c.usedItem >= 0) {
    driver.setItem(static_cast<uint8_t>(c.usedItem), 0x1520, 0x00000002);
  }
  if (c.spareByte != 0) {
    driver.efuse[c.spareByte] = 0x01;
  }
  start();
  uint8_t count = 9;
  ASSERT_EQ(led.getLedConfigWriteCount(&count), RESULT_OK);
  EXPECT_EQ(count, 0);
  LedConfig config = sampleConfig(0x0303);
  EXPECT_EQ(led.readLedConfig(&config), RESULT_NOT_APPLICABLE);
  EXPECT_EQ(led.compareLedConfig(&config), RESULT_NOT_APPLICABLE);

  EXPECT_EQ(led.checkLedConfigBurn(&config), RESULT_NOT_APPLICABLE);
  EXPECT_EQ(led.writeLedConfig(&config), RESULT_NOT_APPLICABLE);
  EXPECT_EQ(led.setLedModeCustom(), RESULT_NOT_APPLICABLE);
  EXPECT_EQ(led.setLedMode(31), RESULT_NOT_APPLICABLE);
  EXPECT_EQ(efuse.checkLedModeCustomBurn(), RESULT_NOT_APPLICABLE);
  EXPECT_EQ(efuse.setLedModeCustom(), RESULT_NOT_APPLICABLE);
  // 0x3F keeps only its low 5 bits, 31, so it is refused like the custom mode itself.
  EXPECT_EQ(efuse.writeLedMode(0x3F), RESULT_NOT_APPLICABLE) << "cut to mode 31";
  EXPECT_EQ(driver.count("write"), 0u);

  // Other modes stay open.
  ASSERT_EQ(efuse.writeLedMode(4), RESULT_OK);
  EXPECT_EQ(driver.efuse[0], (c.byte0 & 0xE0) | 4);
}

INSTANTIATE_TEST_SUITE_P(
    LedManager, PatchItemsInLedAreaTest,
    ::testing::Values(PatchItemsInLedAreaCase{"Item24ModeZero", 0x00, 24, 0},
                      PatchItemsInLedAreaCase{"Item31Mode2", 0x02, 31, 0},
                      PatchItemsInLedAreaCase{"Item32WithTheOtherBitsOfByteZero", 0xE5, 32, 0},
                      PatchItemsInLedAreaCase{"Item38", 0x00, 38, 0},
                      PatchItemsInLedAreaCase{"SpareByte0xFC", 0x00, -1, 0xFC}),
    [](const ::testing::TestParamInfo<PatchItemsInLedAreaCase>& info) { return info.param.name; });

TEST_F(LedManagerTest, AnLedAreaThatCannotBeReadTakesNoModeCustom) {
  // Item 30 cannot be read, so whether the LED area is free is unknown. A custom mode is then
  // refused with RESULT_ERROR, not RESULT_NOT_APPLICABLE.
  driver.failPatchReadAt = 30;
  EXPECT_EQ(efuse.initialize(&driver), RESULT_ERROR);
  ASSERT_EQ(led.initialize(&efuse), RESULT_OK);
  EXPECT_EQ(efuse.writeLedMode(LED_MODE_CUSTOM), RESULT_ERROR);
  EXPECT_EQ(led.setLedModeCustom(), RESULT_ERROR);
  EXPECT_EQ(driver.count("write"), 0u);
}

TEST_F(LedManagerTest, AComparisonThatCouldNotReadIsAFailureNotADifference) {
  const LedConfig config = sampleConfig(0x4004);
  driver.efuse[0] = LED_MODE_CUSTOM;
  driver.efuse[0xFC] = 1;
  placeBlock(driver, 0xD8, config);
  // 0xE0 is word 4 of the block, Disable register 4.
  driver.failByteReadAt = 0xE0;
  start();
  bool same = true;
  EXPECT_EQ(led.compareLedConfig(&config, &same), RESULT_ERROR);
  // same was preset to true; a failed read must leave it untouched.
  EXPECT_TRUE(same) << "left alone";
  driver.failByteReadAt.reset();
  ASSERT_EQ(led.compareLedConfig(&config, &same), RESULT_OK);
  EXPECT_TRUE(same);
  const LedConfig other = sampleConfig(0x5005);
  // With the out-parameter form, a difference is reported through same while the call itself
  // returns RESULT_OK.
  ASSERT_EQ(led.compareLedConfig(&other, &same), RESULT_OK);
  EXPECT_FALSE(same);
}

TEST_F(LedManagerTest, AFailedModeWriteBurnsNoBlock) {
  start();
  driver.failAllWrites = true;
  const LedConfig config = sampleConfig(1);
  LedBurnStep failedStep = LedBurnStep::None;
  BurnRefusal why;
  // failAllWrites makes the first write, the mode, fail. failedStep names that step, and the block
  // is never written.
  EXPECT_EQ(led.writeLedConfig(&config, 0, &failedStep, &why), RESULT_ERROR);
  EXPECT_EQ(failedStep, LedBurnStep::Mode);
  EXPECT_EQ(driver.count("writeLedConfig"), 0u);
  // 39 item reads are one table read, so no refresh follows a failed burn.
  EXPECT_EQ(driver.count("readEfusePatch"), 39u) << "the burn's one read of the table, none after the failure";
}

TEST_F(LedManagerTest, LedModeIsWrittenOnlyWhenItChanges) {
  // 0x65 holds mode 5 under upper bits 0x60.
  driver.efuse[0] = 0x65;
  start();
  uint8_t mode = 0;
  ASSERT_EQ(led.getLedMode(&mode), RESULT_OK);
  EXPECT_EQ(mode, 5);
  // Setting the mode it already has writes nothing.
  ASSERT_EQ(led.setLedMode(5), RESULT_OK);
  EXPECT_EQ(driver.count("writeLedMode"), 0u);
  ASSERT_EQ(led.setLedMode(9), RESULT_OK);
  // Mode 9 replaces the low 5 bits: 0x60 | 9 = 0x69.
  EXPECT_EQ(driver.efuse[0], 0x69);
  ASSERT_EQ(led.setLedModeCustom(), RESULT_OK);
  // The custom mode sets all five low bits: 0x60 | 0x1F = 0x7F.
  EXPECT_EQ(driver.efuse[0], 0x7F);
}

TEST(LedManager, WithoutAnEFuseManager) {
  KoraLEDManager led;
  // A null eFuse manager fails initialize. Every call that needs it then gives RESULT_ERROR, and
  // the count output is zeroed (from 3).
  EXPECT_EQ(led.initialize(nullptr), RESULT_ERROR);
  uint8_t value = 3;
  LedConfig config;
  EXPECT_EQ(led.setLedMode(value), RESULT_ERROR);
  EXPECT_EQ(led.getLedMode(&value), RESULT_ERROR);
  EXPECT_EQ(led.setLedModeCustom(), RESULT_ERROR);
  EXPECT_EQ(led.writeLedConfig(&config), RESULT_ERROR);
  EXPECT_EQ(led.readLedConfig(&config), RESULT_ERROR);
  EXPECT_EQ(led.compareLedConfig(&config), RESULT_ERROR);
  EXPECT_EQ(led.getLedConfigWriteCount(&value), RESULT_ERROR);
  EXPECT_EQ(value, 0);
  // The maximum of 2 does not depend on the eFuse manager.
  EXPECT_EQ(led.getMaxLedConfigWrites(), 2);
  EXPECT_EQ(led.notSupported(), RESULT_NOT_APPLICABLE);
}

} // namespace
