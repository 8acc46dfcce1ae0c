// The eFuse manager over a logging in-memory driver: search orders, cache
// edges, failure paths and the exact requests each value operation issues.
#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>

#include "FakeEfuseDriver.h"
#include "KoraBurnLock.h"
#include "KoraBurnScope.h"
#include "KoraEFuseManager.h"
#include "OtherBurner.h"
#include "TempSimRoot.h"

using qztest::FakeEfuseDriver;

namespace {

class EFuseManagerTest : public ::testing::Test {
protected:
  // Reads the table again after the test has shaped the fake's eFuse.
  void start() {
    ASSERT_EQ(manager.initialize(&driver), RESULT_OK);
    driver.calls.clear();
  }

  FakeEfuseDriver driver;
  KoraEFuseManager manager;
};

TEST_F(EFuseManagerTest, LookupsTakeTheNewestItemAndFreeSearchTheOldest) {
  driver.useItems(0, 4);
  driver.setItem(3, 0x1188, 0x111);
  driver.setItem(17, 0x1188, 0x10111);
  start();

  EXPECT_EQ(manager.findPatchItem(0x1188), 17);
  EXPECT_EQ(manager.findPatchItem(0x1188, 0x111), 3);
  EXPECT_EQ(manager.findPatchItem(0x1188, 0x222), -1);
  EXPECT_TRUE(manager.hasPatchItem(0x1188, 0x111));
  EXPECT_FALSE(manager.hasPatchItem(0x7C));
  PatchItem item;
  ASSERT_EQ(manager.getPatchItemByAddress(0x1188, &item), RESULT_OK);
  EXPECT_EQ(item.index, 17);
  EXPECT_EQ(item.value, 0x10111u);

  PatchItem untouched{7, 0xAB, 0xCD};
  EXPECT_EQ(manager.getPatchItemByAddress(0x7C, &untouched), RESULT_ERROR);
  EXPECT_EQ(untouched.index, 7);
  EXPECT_EQ(untouched.address, 0xABu);

  // Items 0..4 used, 5 free (as are 6..16 and 18..38): the lowest wins.
  uint8_t freeIndex = 0;
  ASSERT_EQ(manager.findFreePatchItem(&freeIndex), RESULT_OK);
  EXPECT_EQ(freeIndex, 5);
  EXPECT_EQ(manager.countFreePatchItems(), 39 - 6);
  EXPECT_TRUE(driver.calls.empty()) << "lookups answer from the cache";
}

TEST_F(EFuseManagerTest, CacheEdges) {
  driver.setItem(38, 0x1234, 0x5678);
  start();

  uint32_t address = 0xAAAA, value = 0xBBBB;
  EXPECT_EQ(manager.getPatchItem(39, &address, &value), RESULT_ERROR);
  EXPECT_EQ(address, 0xAAAAu);
  ASSERT_EQ(manager.getPatchItem(38, &address, &value), RESULT_OK);
  EXPECT_EQ(address, 0x1234u);
  EXPECT_EQ(value, 0x5678u);
  EXPECT_FALSE(manager.isPatchItemFree(38));
  EXPECT_TRUE(manager.isPatchItemFree(37));
  EXPECT_FALSE(manager.isPatchItemFree(39));
  EXPECT_FALSE(manager.isPatchItemFree(255));

  // An array that held old items receives exactly the fresh table.
  std::vector<PatchItem> items(50, PatchItem{9, 9, 9});
  ASSERT_EQ(manager.ReadEFusePatchItems(items), RESULT_OK);
  ASSERT_EQ(items.size(), 39u);
  for (size_t n = 0; n < items.size(); ++n) {
    EXPECT_EQ(items[n].index, n);
  }
  EXPECT_EQ(items[38].address, 0x1234u);
  EXPECT_TRUE(items[0].isFree());
}

TEST_F(EFuseManagerTest, FullTableIsRefusedWithoutARequest) {
  driver.useItems(0, 38);
  start();
  uint8_t index = 77;
  EXPECT_EQ(manager.findFreePatchItem(&index), RESULT_NOT_APPLICABLE);
  EXPECT_EQ(index, 77);
  EXPECT_EQ(manager.addPatchItem(0x1188, 0x111), RESULT_NOT_APPLICABLE);
  EXPECT_FALSE(manager.hasFreePatchItem());
  EXPECT_EQ(driver.count("writeEfusePatch"), 0u);
}

TEST_F(EFuseManagerTest, RefreshStopsAtAFailedReadAndTheUnreadItemsCountAsUsed) {
  driver.useItems(0, 4);
  driver.failPatchReadAt = 10;
  EXPECT_EQ(manager.initialize(&driver), RESULT_ERROR);
  EXPECT_EQ(driver.count("readEfusePatch"), 11u) << "reads 0..10 and stops";

  EXPECT_EQ(manager.countFreePatchItems(), 5) << "only items 5..9 were read free";
  EXPECT_TRUE(manager.isPatchItemFree(9));
  EXPECT_FALSE(manager.isPatchItemFree(10));
  EXPECT_FALSE(manager.isPatchItemFree(20));
  uint32_t address = 0, value = 0;
  EXPECT_EQ(manager.getPatchItem(10, &address, &value), RESULT_ERROR);

  std::vector<PatchItem> items(3);
  EXPECT_EQ(manager.ReadEFusePatchItems(items), RESULT_ERROR);
  EXPECT_TRUE(items.empty());

  // With 0..9 used the partial cache hands out nothing beyond what it read,
  // inside a burn that read it (as a burn's own scope does) and on its own,
  // when the add's read of the table fails again.
  driver.useItems(5, 9);
  driver.calls.clear();
  {
    const KoraBurnScope burn(manager);
    EXPECT_EQ(burn.refusal().reason, BurnRefusal::Reason::ReadFailed);
    EXPECT_EQ(manager.addPatchItem(0x1004, 0x16), RESULT_NOT_APPLICABLE);
  }
  EXPECT_EQ(manager.addPatchItem(0x1004, 0x16), RESULT_ERROR);
  EXPECT_EQ(driver.count("writeEfusePatch"), 0u);
}

// A write whose table could not be read when its lock was taken burns
// nothing and says so (its scope's own refusal).
TEST_F(EFuseManagerTest, AWriteWhoseTableCannotBeReadSaysSo) {
  driver.useItems(0, 4);
  start();
  driver.failPatchReadAt = 10;
  const uint8_t mac[6] = {0x02, 0x11, 0x22, 0x33, 0x44, 0x55};
  const uint32_t device = 0x1234;
  const uint32_t vendor = 0x5678;
  BurnRefusal why;
  EXPECT_EQ(manager.writeMacAddress(mac, &why), RESULT_ERROR);
  EXPECT_EQ(why.reason, BurnRefusal::Reason::ReadFailed);
  why = BurnRefusal();
  EXPECT_EQ(manager.writePciInfo(&device, &vendor, &why), RESULT_ERROR);
  EXPECT_EQ(why.reason, BurnRefusal::Reason::ReadFailed);
  EXPECT_EQ(driver.count("write"), 0u);
  // Read again, the table tells why the driver refuses: too few items.
  driver.failPatchReadAt.reset();
  driver.useItems(0, 37);
  driver.failAllWrites = true;
  EXPECT_EQ(manager.writeMacAddress(mac, &why), RESULT_ERROR);
  EXPECT_EQ(why.reason, BurnRefusal::Reason::TooFewFreeItems);
}

// Each burn answers for its own scope: a burn that found the lock held by
// another burner says nothing of an earlier burn whose read of the table failed.
TEST_F(EFuseManagerTest, ABurnRefusedAsBusyTellsNoEarlierBurnsReadFailure) {
  const qztest::TempSimRoot root;  // the lock's file
  const std::wstring name = KoraBurnLock::nameFor(3, 0);
  manager.setBurnLockName(name);
  driver.useItems(0, 4);
  start();
  driver.failPatchReadAt = 10;
  {
    const KoraBurnScope unread(manager);
    ASSERT_EQ(unread.status(), RESULT_ERROR);
  }
  driver.failPatchReadAt.reset();
  {
    const qztest::OtherBurner other(name);
    ASSERT_EQ(other.status(), RESULT_OK);
    const KoraBurnScope busy(manager, 10);
    EXPECT_EQ(busy.status(), RESULT_BURN_BUSY);
  }
  EXPECT_NE(manager.explainMacAddressBurn().reason, BurnRefusal::Reason::ReadFailed);
  EXPECT_NE(manager.explainPciInfoBurn().reason, BurnRefusal::Reason::ReadFailed);
}

TEST_F(EFuseManagerTest, InitializeAndReleaseGuardTheDriver) {
  EXPECT_EQ(manager.initialize(nullptr), RESULT_ERROR);
  start();
  manager.release();
  EXPECT_EQ(manager.countFreePatchItems(), 39) << "the cache outlives release";
  uint8_t mac[6] = {};
  uint32_t byte = 0;
  EXPECT_EQ(manager.readMacAddress(mac), RESULT_ERROR);
  EXPECT_EQ(manager.readEfuseByte(0, &byte), RESULT_ERROR);
  EXPECT_EQ(manager.writePatchItem(0, 0x1004, 0x16), RESULT_ERROR);
  EXPECT_EQ(manager.writeLedMode(1), RESULT_ERROR);
  EXPECT_TRUE(driver.calls.empty());
}

// The cache takes each successful write within its range, so adds without a
// refresh in between go to distinct items instead of burning over each other.
TEST_F(EFuseManagerTest, SuccessfulWritesUpdateTheCache) {
  driver.useItems(0, 1);
  start();
  // One burn of several writes: the table is read once, when it starts.
  const KoraBurnScope burn(manager);
  ASSERT_EQ(burn.status(), RESULT_OK);
  driver.calls.clear();
  ASSERT_EQ(manager.addPatchItem(0x1004, 0x16), RESULT_OK);
  ASSERT_EQ(manager.addPatchItem(0x1188, 0x111), RESULT_OK);
  EXPECT_EQ(driver.calls, (std::vector<std::string>{"writeEfusePatch 2", "writeEfusePatch 3"}));
  EXPECT_EQ(manager.findPatchItem(0x1004, 0x16), 2);
  EXPECT_EQ(manager.findPatchItem(0x1188), 3);
  EXPECT_EQ(manager.countFreePatchItems(), 39 - 4);

  // An item known to be used is never burned over.
  driver.calls.clear();
  EXPECT_EQ(manager.writePatchItem(2, 0x1004, 0x17), RESULT_NOT_APPLICABLE);
  EXPECT_TRUE(driver.calls.empty());
  EXPECT_EQ(manager.findPatchItem(0x1004), 2);

  // A failed write leaves the cache as it was.
  driver.failPatchWriteAt = 4;
  EXPECT_EQ(manager.addPatchItem(0x7C, 0x474811), RESULT_ERROR);
  EXPECT_TRUE(manager.isPatchItemFree(4));
  EXPECT_EQ(manager.findPatchItem(0x7C), -1);

  // A write past a partial cache does not grow it.
  driver.failPatchWriteAt.reset();
  driver.failPatchReadAt = 6;
  EXPECT_EQ(manager.refreshEFuse(), RESULT_ERROR);
  EXPECT_EQ(manager.writePatchItem(20, 0x1520, 0x1), RESULT_OK);
  EXPECT_FALSE(manager.hasPatchItem(0x1520));
  uint32_t address = 0, value = 0;
  EXPECT_EQ(manager.getPatchItem(20, &address, &value), RESULT_ERROR);
}

// While the LED mode is 31, items 24..38 hold the LED blocks: block words that
// read like patch items must not count as any. Items 0..23 are used, among
// them a plain device-stability item and the LED initial item; the LED area
// holds "items" that would override or add to them, and free ones.
struct LedAreaCase {
  const char* name;
  uint8_t byte0;
  bool modeUnreadable;
  int32_t stabilityItem, ledInitialItem; // findPatchItem
  bool solution, powerOptimization, allOnes;
  uint8_t freeCount;
  int freeItem; // findFreePatchItem, -1 for none
  friend void PrintTo(const LedAreaCase& c, std::ostream* os) { *os << c.name; }
};

class LedAreaTest : public EFuseManagerTest, public ::testing::WithParamInterface<LedAreaCase> {};

TEST_P(LedAreaTest, LookupsAndCountsSeeOnlyThePatchItems) {
  const LedAreaCase& c = GetParam();
  driver.efuse[0] = c.byte0;
  if (c.modeUnreadable) {
    driver.failByteReadAt = 0;
  }
  driver.useItems(0, 23);
  driver.setItem(2, GMAC_REG_LINK_STATUS, LED_INITIAL_VALUE);
  driver.setItem(3, GMAC_REG_DEVICE_STABILITY, DEVICE_STABILITY_VALUE);
  driver.setItem(5, MAC_ADDRESS_FIRST_REGISTER, 0x44332202);
  driver.setItem(6, MAC_ADDRESS_SECOND_REGISTER, 0x6655);
  driver.setItem(7, PCI_SUBSYSTEM_ID_REGISTER, 0x6295C4E7);
  driver.setItem(24, MAC_ADDRESS_FIRST_REGISTER, 0x5678);
  driver.setItem(26, GMAC_REG_DEVICE_STABILITY, 0x10111);
  driver.setItem(29, POWER_OPTIMIZATION_ADDRESS_A, POWER_OPTIMIZATION_VALUE_FIRST);
  driver.setItem(30, POWER_OPTIMIZATION_ADDRESS_B, POWER_OPTIMIZATION_VALUE_MIDDLE);
  driver.setItem(31, POWER_OPTIMIZATION_ADDRESS_A, POWER_OPTIMIZATION_VALUE_LAST);
  driver.setItem(33, 0xFFFF, 0x1);
  driver.setItem(35, GMAC_REG_LINK_STATUS, LED_INITIAL_VALUE);
  start(); // items 25, 27, 28, 32, 34, 36, 37 and 38 read as free

  EXPECT_EQ(manager.findPatchItem(GMAC_REG_DEVICE_STABILITY), c.stabilityItem);
  EXPECT_EQ(manager.hasPatchItem(GMAC_REG_DEVICE_STABILITY, 0x10111), c.solution);
  EXPECT_EQ(manager.hasDeviceStabilitySolution(), c.solution);
  EXPECT_TRUE(manager.isDeviceStabilityApplied());
  EXPECT_EQ(manager.findPatchItem(GMAC_REG_LINK_STATUS, LED_INITIAL_VALUE), c.ledInitialItem);
  uint8_t index = 0xEE;
  ASSERT_EQ(manager.findLedInitialItem(&index), RESULT_OK);
  EXPECT_EQ(index, c.ledInitialItem);
  PatchItem item;
  ASSERT_EQ(manager.getPatchItemByAddress(GMAC_REG_DEVICE_STABILITY, &item), RESULT_OK);
  EXPECT_EQ(item.index, c.stabilityItem);
  EXPECT_EQ(manager.isPowerOptimizationApplied(), c.powerOptimization);
  EXPECT_EQ(manager.hasAllOnesPatchItem(), c.allOnes);

  // The eFuse page asks for these.
  const bool ledArea = c.stabilityItem == 3;
  EXPECT_EQ(manager.getPatchItemCount(), ledArea ? 24 : 39);
  uint8_t first = 0xEE;
  uint8_t second = 0xEE;
  ASSERT_EQ(manager.findMacAddressItems(&first, &second), RESULT_OK);
  EXPECT_EQ(first, ledArea ? 5 : 24);
  EXPECT_EQ(second, 6);
  ASSERT_EQ(manager.findPciInfoItem(&index), RESULT_OK);
  EXPECT_EQ(index, 7);

  EXPECT_EQ(manager.countFreePatchItems(), c.freeCount);
  EXPECT_EQ(manager.hasFreePatchItem(), c.freeCount != 0);
  index = 0xEE;
  EXPECT_EQ(manager.findFreePatchItem(&index), c.freeItem < 0 ? RESULT_NOT_APPLICABLE : RESULT_OK);
  EXPECT_EQ(index, c.freeItem < 0 ? 0xEE : c.freeItem);

  // The whole table stays readable by position: the LED manager reads the
  // traces of its blocks there, and the eFuse page lists what it shows.
  EXPECT_FALSE(manager.isPatchItemFree(26));
  EXPECT_TRUE(manager.isPatchItemFree(25));
  std::vector<PatchItem> items;
  ASSERT_EQ(manager.ReadEFusePatchItems(items), RESULT_OK);
  EXPECT_EQ(items.size(), 39u);
  EXPECT_EQ(driver.count("write"), 0u);
}

INSTANTIATE_TEST_SUITE_P(
    EFuseManager, LedAreaTest,
    ::testing::Values(
        LedAreaCase{"LedModeCustom", 0x1F, false, 3, 2, false, false, false, 0, -1},
        LedAreaCase{"LedModeCustomWithTheOtherBitsOfByteZero", 0xFF, false, 3, 2, false, false, false, 0, -1},
        LedAreaCase{"AnotherLedMode", 0x05, false, 26, 35, true, true, true, 8, 25},
        LedAreaCase{"LedModeZero", 0x00, false, 26, 35, true, true, true, 8, 25},
        // Unknown mode: only the items that are patch items in every mode.
        LedAreaCase{"LedModeUnreadable", 0x05, true, 3, 2, false, false, false, 0, -1}),
    [](const ::testing::TestParamInfo<LedAreaCase>& info) { return info.param.name; });

// What a MAC address (two items) or subsystem ID (one item) burn leaves, told
// from the table before the burn: the driver puts the new items into the
// lowest free patch items.
struct OutlookCase {
  const char* name;
  uint8_t byte0;
  uint8_t lastUsed;     // items 0..lastUsed are used
  int alsoUsed;         // another used item, -1 for none
  int freeBelow;        // a used item left free again, -1 for none
  bool tableUnread;     // the table's read stops at item 30
  unsigned newItems;
  bool known;
  uint8_t freeAfter;
  bool takesLedArea;
  friend void PrintTo(const OutlookCase& c, std::ostream* os) { *os << c.name; }
};

class ItemBurnOutlookTest : public EFuseManagerTest, public ::testing::WithParamInterface<OutlookCase> {};

TEST_P(ItemBurnOutlookTest, ComesFromTheTableBeforeTheBurn) {
  const OutlookCase& c = GetParam();
  driver.efuse[0] = c.byte0;
  driver.useItems(0, c.lastUsed);
  if (c.alsoUsed >= 0) {
    driver.useItems(static_cast<uint8_t>(c.alsoUsed), static_cast<uint8_t>(c.alsoUsed));
  }
  if (c.freeBelow >= 0) {
    driver.setItem(static_cast<uint8_t>(c.freeBelow), 0, 0);
  }
  if (c.tableUnread) {
    driver.failPatchReadAt = 30;
  }
  manager.initialize(&driver);
  driver.calls.clear();
  const KoraEFuseManager::ItemBurnOutlook outlook = manager.outlookAfterItemBurn(c.newItems);
  EXPECT_EQ(outlook.known, c.known);
  EXPECT_EQ(outlook.freeAfter, c.freeAfter);
  EXPECT_EQ(outlook.takesLedArea, c.takesLedArea);
  EXPECT_TRUE(driver.calls.empty()) << "told from the cache";
}

INSTANTIATE_TEST_SUITE_P(
    EFuseManager, ItemBurnOutlookTest,
    ::testing::Values(OutlookCase{"MacInto23And24", 0x00, 22, -1, -1, false, 2, true, 14, true},
                      OutlookCase{"MacInto22And23", 0x00, 21, -1, -1, false, 2, true, 15, false},
                      OutlookCase{"SubsystemIdInto24", 0x05, 23, -1, -1, false, 1, true, 14, true},
                      OutlookCase{"SubsystemIdInto23", 0x00, 22, -1, -1, false, 1, true, 15, false},
                      OutlookCase{"MacIntoAFreeItemBelowAnd24", 0x00, 23, -1, 10, false, 2, true, 14, true},
                      OutlookCase{"LedAreaHeldAlready", 0x00, 22, 30, -1, false, 2, true, 13, false},
                      OutlookCase{"LedModeCustom", 0x1F, 21, -1, -1, false, 2, true, 0, false},
                      OutlookCase{"TooFewItems", 0x00, 37, -1, -1, false, 2, true, 0, false},
                      OutlookCase{"TableNotReadWhole", 0x00, 22, -1, -1, true, 2, false, 0, false}),
    [](const ::testing::TestParamInfo<OutlookCase>& info) { return info.param.name; });

// The LED mode burned through the manager counts at once, without a refresh:
// the next add must not go into the LED area.
TEST_F(EFuseManagerTest, TheLedModeBurnedSinceTheRefreshCounts) {
  driver.useItems(0, 23);
  start();
  EXPECT_EQ(manager.countFreePatchItems(), 15);
  ASSERT_EQ(manager.setLedModeCustom(), RESULT_OK);
  EXPECT_EQ(manager.countFreePatchItems(), 0);
  EXPECT_EQ(manager.addDeviceStabilityItem(), RESULT_NOT_APPLICABLE);
  EXPECT_EQ(driver.count("writeEfusePatch"), 0u);
}

TEST(EFuseManagerValues, AllOnesItemIsAddress0xFFFFOrValueAllOnes) {
  struct Case {
    uint32_t address, value;
    bool allOnes;
  };
  for (const Case& c : {Case{0x0000FFFF, 0, true}, Case{0x1004, 0xFFFFFFFF, true}, Case{0xFFFFFFFF, 5, false},
                        Case{0xFFFE, 0xFFFFFFFE, false}}) {
    FakeEfuseDriver driver;
    driver.setItem(12, 0x1234, c.value);
    driver.reportedAddress[12] = c.address;
    KoraEFuseManager manager;
    ASSERT_EQ(manager.initialize(&driver), RESULT_OK);
    EXPECT_EQ(manager.hasAllOnesPatchItem(), c.allOnes) << std::hex << c.address << " " << c.value;
  }
}

TEST(EFuseManagerValues, MacAddressValidity) {
  struct Case {
    uint8_t mac[6];
    bool valid;
  };
  const Case cases[] = {
      {{0x01, 0x00, 0x5E, 0x00, 0x00, 0x01}, false}, // group bit
      {{0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}, false}, // broadcast
      {{0x00, 0x00, 0x00, 0x00, 0x00, 0x00}, false}, // all zero
      {{0x02, 0x00, 0x00, 0x00, 0x00, 0x00}, true},
      {{0x00, 0x00, 0x00, 0x00, 0x00, 0x01}, true},
      {{0xFE, 0x11, 0x22, 0x33, 0x44, 0x55}, true},
  };
  for (const Case& c : cases) {
    FakeEfuseDriver driver;
    KoraEFuseManager manager;
    ASSERT_EQ(manager.initialize(&driver), RESULT_OK);
    driver.calls.clear();
    EXPECT_EQ(manager.isValidMacAddress(c.mac), c.valid) << int(c.mac[0]) << ":" << int(c.mac[5]);
    EXPECT_EQ(manager.writeMacAddress(c.mac), c.valid ? RESULT_OK : RESULT_NOT_APPLICABLE);
    EXPECT_EQ(driver.count("writeMacAddress"), c.valid ? 1u : 0u);
  }
}

TEST_F(EFuseManagerTest, LedModeKeepsTheOtherBitsOfByteZero) {
  struct Case {
    uint8_t byte0;
    uint8_t mode;
    uint8_t sent;
  };
  start();
  for (const Case& c : {Case{0xE5, 2, 0xE2}, Case{0x00, 0x25, 0x05}, Case{0xA0, 31, 0xBF}, Case{0x1F, 0, 0x00}}) {
    driver.efuse[0] = c.byte0;
    driver.calls.clear();
    ASSERT_EQ(manager.writeLedMode(c.mode), RESULT_OK);
    // The burn reads the mode and the table once, then the byte it burns.
    std::vector<std::string> expected{"readEfuseByte 0"};
    for (int item = 0; item <= 38; ++item) {
      expected.push_back("readEfusePatch " + std::to_string(item));
    }
    expected.push_back("readEfuseByte 0");
    if ((c.sent & 0x1F) == 31) {
      // Mode 31 makes items 24..38 the LED area: they are blank in the table
      // just read; the bytes after the table are read afresh.
      for (int offset = 0xFC; offset <= 0xFF; ++offset) {
        expected.push_back("readEfuseByte " + std::to_string(offset));
      }
    }
    expected.push_back("writeLedMode " + std::to_string(c.sent));
    EXPECT_EQ(driver.calls, expected);
  }

  uint8_t mode = 0;
  driver.efuse[0] = 0xE7;
  ASSERT_EQ(manager.readLedMode(&mode), RESULT_OK);
  EXPECT_EQ(mode, 7);

  // Already custom: no write.
  driver.efuse[0] = 0x3F;
  driver.calls.clear();
  EXPECT_TRUE(manager.isLedModeCustom());
  EXPECT_EQ(manager.setLedModeCustom(), RESULT_OK);
  EXPECT_EQ(driver.count("writeLedMode"), 0u);
  driver.efuse[0] = 0x41;
  EXPECT_EQ(manager.setLedModeCustom(), RESULT_OK);
  EXPECT_EQ(driver.efuse[0], 0x5F);

  // A failed read of byte 0 writes nothing.
  driver.failByteReadAt = 0;
  driver.calls.clear();
  EXPECT_EQ(manager.writeLedMode(3), RESULT_ERROR);
  EXPECT_EQ(manager.setLedModeCustom(), RESULT_ERROR);
  EXPECT_FALSE(manager.isLedModeCustom());
  EXPECT_EQ(driver.count("writeLedMode"), 0u);
}

TEST_F(EFuseManagerTest, WakeOnLanIsOnlySwitchedOn) {
  start();
  driver.efuse[7] = 0x04;
  EXPECT_EQ(manager.writeWolStatus(false), RESULT_OK);
  EXPECT_TRUE(driver.calls.empty());
  EXPECT_EQ(driver.efuse[7], 0x04);

  driver.efuse[7] = 0xFB;
  bool enabled = true;
  ASSERT_EQ(manager.readWolStatus(&enabled), RESULT_OK);
  EXPECT_FALSE(enabled);
  ASSERT_EQ(manager.writeWolStatus(true), RESULT_OK);
  EXPECT_EQ(driver.count("enableWol"), 1u);
  ASSERT_EQ(manager.readWolStatus(&enabled), RESULT_OK);
  EXPECT_TRUE(enabled);

  driver.failAllWrites = true;
  EXPECT_EQ(manager.writeWolStatus(true), RESULT_ERROR);
}

TEST_F(EFuseManagerTest, RawBytesAndWords) {
  start();
  driver.efuse[0xD8] = 0x34;
  driver.efuse[0xD9] = 0x12;
  uint16_t word = 0;
  ASSERT_EQ(manager.readEfuseWord(0xD8, &word, true), RESULT_OK);
  EXPECT_EQ(word, 0x1234);
  ASSERT_EQ(manager.readEfuseWord(0xD8, &word, false), RESULT_OK);
  EXPECT_EQ(word, 0x3412);

  // Either byte failing leaves 0 behind.
  for (uint32_t failing : {0xD8u, 0xD9u}) {
    driver.failByteReadAt = failing;
    word = 0xFFFF;
    EXPECT_EQ(manager.readEfuseWord(0xD8, &word, true), RESULT_ERROR);
    EXPECT_EQ(word, 0);
  }

  for (int i = 0; i < 256; ++i) {
    driver.efuse[i] = static_cast<uint8_t>(i ^ 0x5A);
  }
  uint8_t bytes[256];
  driver.failByteReadAt.reset();
  ASSERT_EQ(manager.ReadAllRegValuefromEFuse(bytes), RESULT_OK);
  EXPECT_EQ(std::memcmp(bytes, driver.efuse.data(), 256), 0);

  std::memset(bytes, 0xEE, sizeof bytes);
  driver.failByteReadAt = 100;
  EXPECT_EQ(manager.ReadAllRegValuefromEFuse(bytes), RESULT_ERROR);
  EXPECT_EQ(std::memcmp(bytes, driver.efuse.data(), 100), 0);
  EXPECT_EQ(bytes[100], 0xEE);
}

TEST_F(EFuseManagerTest, PciInfoForms) {
  start();
  uint32_t device = 0, vendor = 0, revision = 0;
  ASSERT_EQ(manager.readPciInfo(&device, &vendor), RESULT_OK);
  ASSERT_EQ(manager.readPciInfo(&device, &vendor, &revision), RESULT_OK);
  EXPECT_EQ(driver.calls, (std::vector<std::string>{"readPciInfo", "readPciInfo"}));
  EXPECT_EQ(device, 0x6295u);
  EXPECT_EQ(vendor, 0xC4E7u);
  EXPECT_EQ(revision, 0x01u);

  driver.calls.clear();
  const uint32_t newDevice = 0x1234, newVendor = 0x5678, third = 9;
  ASSERT_EQ(manager.writePciInfo(&newDevice, &newVendor), RESULT_OK);
  ASSERT_EQ(manager.writePciInfo(&newDevice, &newVendor, &third), RESULT_OK);
  std::vector<std::string> writes;
  std::ranges::copy_if(driver.calls, std::back_inserter(writes), [](const std::string& call) { return call.starts_with("write"); });
  EXPECT_EQ(writes, (std::vector<std::string>{"writePciInfo 4660 22136", "writePciInfo 4660 22136 9"}));
  EXPECT_EQ(manager.notSupported(), RESULT_NOT_APPLICABLE);
}

// The driver takes the lowest free items for the MAC address and the
// subsystem IDs: while one lies below the newest item of a register the write
// sets, the new item would never be in force. The table is read afresh first,
// so items another program burned since count too.
TEST_F(EFuseManagerTest, MacAndIdWritesNeverGoBelowTheItemInForce) {
  start();
  driver.setItem(1, 0x1520, 0x44332202);
  driver.setItem(2, 0x1524, 0x6655);
  driver.setItem(5, 0x2C, 0x11112222);
  const uint8_t mac[6] = {0x0A, 0x3E, 0x51, 0x7C, 0xD2, 0x94};
  const uint32_t device = 0x9806, vendor = 0x2066, third = 0;
  EXPECT_EQ(manager.writeMacAddress(mac), RESULT_NOT_APPLICABLE);
  EXPECT_EQ(manager.writePciInfo(&device, &vendor), RESULT_NOT_APPLICABLE);
  EXPECT_EQ(manager.writePciInfo(&device, &vendor, &third), RESULT_NOT_APPLICABLE);
  EXPECT_EQ(driver.count("write"), 0u);
  EXPECT_EQ(driver.count("readEfusePatch"), 3 * 39u);

  // With items 0 and 3..4 used, nothing free lies below: the writes go ahead.
  driver.setItem(0, 0x1188, 0x111);
  driver.setItem(3, 0x3000, 1);
  driver.setItem(4, 0x3004, 1);
  EXPECT_EQ(manager.writeMacAddress(mac), RESULT_OK);
  EXPECT_EQ(manager.writePciInfo(&device, &vendor), RESULT_OK);
  EXPECT_EQ(driver.count("writeMacAddress"), 1u);

  // A table or LED mode that cannot be read chooses nothing.
  driver.failPatchReadAt = 30;
  EXPECT_EQ(manager.writeMacAddress(mac), RESULT_ERROR);
  driver.failPatchReadAt.reset();
  driver.failByteReadAt = 0;
  EXPECT_EQ(manager.writePciInfo(&device, &vendor), RESULT_ERROR);
  EXPECT_EQ(driver.count("write"), 2u);
}

} // namespace
