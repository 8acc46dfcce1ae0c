// The eFuse, patch and LED managers against the virtual controller through
// the real driver link: what they burn is what the eFuse holds afterwards.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <functional>
#include <thread>
#include <vector>

#include "ControllerState.h"
#include "KoraBurnLock.h"
#include "KoraBurnScope.h"
#include "KoraDriverInterface_Win.h"
#include "KoraEFuseManager.h"
#include "KoraLEDManager.h"
#include "KoraPatchManager.h"
#include "OtherBurner.h"
#include "StateStore.h"
#include "StdoutCapture.h"
#include "TempSimRoot.h"

namespace {

// Loads controller 0, applies change and saves it within one session. An ASSERT inside a void
// helper only returns from the helper, so a failed load skips the change and the save but lets the
// test go on.
template <class Change>
void editController(Change change) {
  qzsim::StateStore::Session session = qzsim::StateStore().openInitialized();
  qzsim::ControllerState state;
  ASSERT_TRUE(session.load(0, state)) << session.error();
  change(state);
  ASSERT_TRUE(session.save(state)) << session.error();
}

// Reads controller 0's stored state; a failed load is recorded with EXPECT, and the
// default-constructed state is returned.
qzsim::ControllerState controller() {
  qzsim::StateStore::Session session = qzsim::StateStore().openInitialized();
  qzsim::ControllerState state;
  EXPECT_TRUE(session.load(0, state)) << session.error();
  return state;
}

// Burns items first to last straight into the model, each with a distinct address and value: item
// i gets address 0x3000 + 4i and value 0x100 + i, so item 2 gets 0x3008 and 0x102.
void useItems(int first, int last) {
  editController([&](qzsim::ControllerState& s) {
    for (int i = first; i <= last; ++i) {
      ASSERT_TRUE(s.efuse.burnItem(i, 0x3000 + 4u * static_cast<uint32_t>(i), 0x100u + static_cast<uint32_t>(i)));
    }
  });
}

// Twenty values, each masked to 16 bits: value i is (seed + 0x0203 * i) & 0xFFFF, so seed 0x1111
// gives 0x1111, 0x1314 and 0x1517 for i 0, 1 and 2.
LedConfig sampleConfig(uint32_t seed) {
  LedConfig config;
  for (uint32_t i = 0; i < 20; ++i) {
    config.values[i] = (seed + 0x0203 * i) & 0xFFFF;
  }
  return config;
}

// root is constructed before the driver and the managers. The link to controller 0 opens in SetUp,
// but the managers stay uninitialized until start, so a test can first burn items into the model
// and have the managers read them.
class ManagersOnController : public ::testing::Test {
protected:
  void SetUp() override { ASSERT_EQ(driver.open(0), RESULT_OK); }
  void TearDown() override { driver.close(); }
  // Order matters: the patch and LED managers sit on the eFuse manager, which is initialized on
  // the driver first.
  void start() {
    ASSERT_EQ(efuse.initialize(&driver), RESULT_OK);
    ASSERT_EQ(patches.initialize(&efuse), RESULT_OK);
    ASSERT_EQ(led.initialize(&efuse), RESULT_OK);
  }

  qztest::TempSimRoot root;
  KoraDriverInterface_Win driver;
  KoraEFuseManager efuse;
  KoraPatchManager patches;
  KoraLEDManager led;
};

TEST_F(ManagersOnController, AFactoryFreshControllerHasABlankTable) {
  start();
  // A fresh controller has 39 free items; later tests count down from this figure.
  EXPECT_EQ(efuse.countFreePatchItems(), 39);
  uint8_t mac[6] = {};
  ASSERT_EQ(efuse.readMacAddress(mac), RESULT_OK);
  EXPECT_TRUE(efuse.isValidMacAddress(mac));
  // count starts at 9, so a getter that wrote nothing would fail the check against 0.
  uint8_t count = 9;
  ASSERT_EQ(led.getLedConfigWriteCount(&count), RESULT_OK);
  EXPECT_EQ(count, 0);
  EXPECT_FALSE(efuse.isDeviceStabilityApplied());
  EXPECT_FALSE(efuse.isPowerOptimizationApplied());
  EXPECT_FALSE(efuse.isLedInitialApplied());
}

// Without the cache taking each write, the second add would pick the item
// the first one burned, which the one-time-programmable eFuse refuses.
TEST_F(ManagersOnController, AddsWithoutARefreshGoToDistinctItems) {
  // Items 0 to 2 are taken, so the adds must land in order: item 3, item 4, items 5 to 7 and item
  // 8.
  useItems(0, 2);
  start();
  ASSERT_EQ(efuse.addLedInitialItem(), RESULT_OK);
  ASSERT_EQ(efuse.addDeviceStabilityItem(), RESULT_OK);
  ASSERT_EQ(efuse.addPowerOptimizationItems(), RESULT_OK);
  ASSERT_EQ(efuse.addPatchItem(0x0008, 0x1), RESULT_OK);

  const qzsim::ControllerState state = controller();
  EXPECT_EQ(state.efuse.item(3).address, 0x1004u);
  EXPECT_EQ(state.efuse.item(4).address, 0x1188u);
  EXPECT_EQ(state.efuse.item(5).value, 0x7FF41u);
  EXPECT_EQ(state.efuse.item(6).value, 0x474811u);
  EXPECT_EQ(state.efuse.item(7).value, 0x7FF40u);
  EXPECT_EQ(state.efuse.item(8).address, 0x0008u);

  // The cache already agrees with a fresh read.
  std::vector<PatchItem> cached;
  for (uint8_t n = 0; n < 39; ++n) {
    uint32_t address = 0, value = 0;
    ASSERT_EQ(efuse.getPatchItem(n, &address, &value), RESULT_OK);
    cached.push_back(PatchItem{n, address, value});
  }
  std::vector<PatchItem> fresh;
  ASSERT_EQ(efuse.ReadEFusePatchItems(fresh), RESULT_OK);
  ASSERT_EQ(fresh.size(), cached.size());
  for (size_t n = 0; n < fresh.size(); ++n) {
    EXPECT_EQ(fresh[n].address, cached[n].address) << n;
    EXPECT_EQ(fresh[n].value, cached[n].value) << n;
  }
}

TEST_F(ManagersOnController, AnItemThatIsNotBlankIsNeverBurnedOver) {
  useItems(0, 0);
  start();
  EXPECT_EQ(efuse.writePatchItem(0, 0x1188, 0x111), RESULT_NOT_APPLICABLE) << "refused from the cache";
  // A burn reads the table afresh when it takes the lock: an item burned
  // meanwhile by another program is refused from the cache too.
  useItems(1, 1);
  EXPECT_EQ(efuse.writePatchItem(1, 0x1188, 0x111), RESULT_NOT_APPLICABLE);
  {
    // Inside a burn whose cache went stale, the controller itself refuses.
    const KoraBurnScope burn(efuse);
    useItems(3, 3);
    // Item 3 was burned after the scope opened, so the write gets past the cache and fails at the
    // controller with RESULT_ERROR.
    EXPECT_EQ(efuse.writePatchItem(3, 0x1188, 0x111), RESULT_ERROR);
  }
  uint32_t address = 0, value = 0;
  ASSERT_EQ(efuse.getPatchItem(0, &address, &value), RESULT_OK);
  EXPECT_EQ(address, 0x3000u) << "the cache keeps what the eFuse holds";
  EXPECT_TRUE(efuse.isPatchItemFree(2));
  EXPECT_EQ(efuse.writePatchItem(2, 0x10000, 1), RESULT_ERROR) << "address above 16 bits";
  // The refused out-of-range write leaves item 2 free in the cache.
  EXPECT_TRUE(efuse.isPatchItemFree(2));
  EXPECT_EQ(controller().efuse.item(0).address, 0x3000u);
  EXPECT_EQ(controller().efuse.item(1).address, 0x3004u);
}

TEST_F(ManagersOnController, RefreshStopsAtAFailedRead) {
  useItems(0, 4);
  editController([](qzsim::ControllerState& s) {
    s.efuse.forceByte(0, qzsim::EfuseModel::LED_MODE_CUSTOM); // the LED area holds blocks
    qzsim::Fault fault;
    // The read fault at index 10 stops the refresh there. Items 0 to 4 are burned and 5 to 9 are
    // free, which gives the count of 5, and every item from 10 on counts as used.
    fault.code = IOCTL_KORA_READ_EFUSE_PATCH;
    fault.index = 10;
    s.faults.add(fault);
  });
  EXPECT_EQ(efuse.initialize(&driver), RESULT_ERROR);
  EXPECT_EQ(efuse.countFreePatchItems(), 5);
  EXPECT_FALSE(efuse.isPatchItemFree(20));
  uint8_t count = 0;
  ASSERT_EQ(led.initialize(&efuse), RESULT_OK);
  ASSERT_EQ(led.getLedConfigWriteCount(&count), RESULT_OK);
  EXPECT_EQ(count, 2) << "unread items count as used";
}

TEST_F(ManagersOnController, ValuesReadBackWhatWasBurned) {
  start();
  // In 0x03 the lowest bit of the first byte, the group bit of an Ethernet address, is set; that
  // write is refused, while 0x02 is accepted.
  const uint8_t mac[6] = {0x02, 0x12, 0x34, 0x56, 0x78, 0x9A};
  ASSERT_EQ(efuse.writeMacAddress(mac), RESULT_OK);
  uint8_t readBack[6] = {};
  ASSERT_EQ(efuse.readMacAddress(readBack), RESULT_OK);
  EXPECT_EQ(std::memcmp(readBack, mac, 6), 0);
  const uint8_t group[6] = {0x03, 0x12, 0x34, 0x56, 0x78, 0x9A};
  EXPECT_EQ(efuse.writeMacAddress(group), RESULT_NOT_APPLICABLE);

  const uint32_t device = 0xBEEF, vendor = 0x1A2B, tooBig = 0x10000;
  ASSERT_EQ(efuse.writePciInfo(&device, &vendor), RESULT_OK);
  uint32_t d = 0, v = 0, revision = 0;
  ASSERT_EQ(efuse.readPciInfo(&d, &v, &revision), RESULT_OK);
  EXPECT_EQ(d, device);
  EXPECT_EQ(v, vendor);
  // A device ID of 0x10000 needs 17 bits and is refused.
  EXPECT_EQ(efuse.writePciInfo(&tooBig, &vendor), RESULT_ERROR);

  ASSERT_EQ(efuse.refreshEFuse(), RESULT_OK);
  EXPECT_TRUE(efuse.hasPatchItem(0x1520));
  EXPECT_TRUE(efuse.hasPatchItem(0x1524));
  // The IDs land in one item, with the device in the high half and the vendor in the low half:
  // 0xBEEF and 0x1A2B give 0xBEEF1A2B.
  EXPECT_TRUE(efuse.hasPatchItem(0x2C, 0xBEEF1A2B));

  ASSERT_EQ(efuse.writeLedMode(5), RESULT_OK);
  uint8_t mode = 0;
  ASSERT_EQ(efuse.readLedMode(&mode), RESULT_OK);
  EXPECT_EQ(mode, 5);
  EXPECT_EQ(efuse.writeLedMode(2), RESULT_ERROR) << "5 to 2 would clear a bit";
  ASSERT_EQ(efuse.setLedModeCustom(), RESULT_OK);
  EXPECT_TRUE(efuse.isLedModeCustom());

  ASSERT_EQ(efuse.writeWolStatus(true), RESULT_OK);
  bool wol = false;
  ASSERT_EQ(efuse.readWolStatus(&wol), RESULT_OK);
  EXPECT_TRUE(wol);

  // The raw image agrees with every view.
  uint8_t bytes[256] = {};
  ASSERT_EQ(efuse.ReadAllRegValuefromEFuse(bytes), RESULT_OK);
  // setLedModeCustom left mode 31 in the low five bits of byte 0.
  EXPECT_EQ(bytes[0] & 0x1F, 31);
  EXPECT_NE(bytes[7] & 0x04, 0);
  EXPECT_EQ(std::memcmp(bytes, controller().efuse.bytes().data(), 256), 0);
  uint16_t word = 0;
  // The same word read with the flag true and then false comes back with its two bytes swapped:
  // 0x1520 and 0x2015.
  ASSERT_EQ(efuse.readEfuseWord(0x12, &word, true), RESULT_OK);
  EXPECT_EQ(word, 0x1520);
  ASSERT_EQ(efuse.readEfuseWord(0x12, &word, false), RESULT_OK);
  EXPECT_EQ(word, 0x2015);
}

TEST_F(ManagersOnController, LedConfigurationBurnsTwiceAndReadsBackTheNewest) {
  start();
  const LedConfig first = sampleConfig(0x1111), second = sampleConfig(0x2222);
  // Before any block is burned, compare reports RESULT_NOT_APPLICABLE rather than a difference.
  EXPECT_EQ(led.compareLedConfig(&first), RESULT_NOT_APPLICABLE);

  ASSERT_EQ(led.writeLedConfig(&first), RESULT_OK);
  uint8_t count = 0;
  ASSERT_EQ(led.getLedConfigWriteCount(&count), RESULT_OK);
  EXPECT_EQ(count, 1);
  EXPECT_EQ(led.compareLedConfig(&first), 0);
  EXPECT_TRUE(efuse.isLedModeCustom());

  ASSERT_EQ(led.writeLedConfig(&second), RESULT_OK);
  ASSERT_EQ(led.getLedConfigWriteCount(&count), RESULT_OK);
  // Two blocks are the most the eFuse takes, so the count now equals getMaxLedConfigWrites.
  EXPECT_EQ(count, led.getMaxLedConfigWrites());
  LedConfig readBack;
  ASSERT_EQ(led.readLedConfig(&readBack), RESULT_OK);
  EXPECT_EQ(std::memcmp(readBack.values, second.values, sizeof readBack.values), 0);
  EXPECT_NE(led.compareLedConfig(&first), 0);
  // The newest block is the one the driver has in force.
  EXPECT_EQ(controller().driver.ledInForce[0], second.values[0]);

  // No third block: refused before anything is burned.
  const LedConfig third = sampleConfig(0x3333);
  const auto before = controller().efuse.bytes();
  EXPECT_EQ(led.writeLedConfig(&third), RESULT_NOT_APPLICABLE);
  EXPECT_EQ(controller().efuse.bytes(), before);
  EXPECT_EQ(led.compareLedConfig(&second), 0);
}

// The write count finds a block by the bits it set. Every byte of either
// block's place is one the count reads, so a block is counted exactly when it
// sets a bit; one that sets none is refused before anything is burned, the
// LED mode included.
class LedBlockBits : public ManagersOnController, public ::testing::WithParamInterface<int> {
protected:
  // A factory-fresh controller with `blocks` blocks burned already.
  void prepare(int blocks) {
    // Resets controller 0 to its factory state, then burns `blocks` copies of one sample block,
    // setting the custom LED mode before each.
    editController([&](qzsim::ControllerState& s) {
      s = qzsim::ControllerState::factory(0);
      for (int n = 0; n < blocks; ++n) {
        ASSERT_TRUE(s.efuse.burnByte0(qzsim::EfuseModel::LED_MODE_CUSTOM));
        const LedConfig block = sampleConfig(0x0101);
        std::array<uint32_t, qzsim::EfuseModel::LED_VALUES> values;
        std::ranges::copy(block.values, values.begin());
        ASSERT_TRUE(s.efuse.burnLedBlock(values));
      }
    });
    start();
  }
};

TEST_P(LedBlockBits, ABlockIsCountedExactlyWhenItSetsABit) {
  const int before = GetParam();
  // Each of the 20 values is tried with only its lowest or only its highest 16-bit bit set, 40
  // cases, on a controller prepared afresh each time.
  for (size_t value = 0; value < 20; ++value) {
    for (const uint32_t bit : {0x0001u, 0x8000u}) {
      SCOPED_TRACE("value " + std::to_string(value) + " bit " + std::to_string(bit));
      prepare(before);
      LedConfig config{};
      config.values[value] = bit;
      ASSERT_EQ(led.writeLedConfig(&config), RESULT_OK);
      uint8_t count = 0;
      ASSERT_EQ(led.getLedConfigWriteCount(&count), RESULT_OK);
      EXPECT_EQ(count, before + 1);
      EXPECT_EQ(led.compareLedConfig(&config), 0);
    }
  }
  // An all-zero config sets no bit, so both the check and the write refuse it, and the eFuse bytes
  // stay as prepared.
  prepare(before);
  const qzsim::ControllerState unburned = controller();
  const LedConfig zero{};
  EXPECT_EQ(led.checkLedConfigBurn(&zero), RESULT_NOT_APPLICABLE);
  EXPECT_EQ(led.writeLedConfig(&zero), RESULT_NOT_APPLICABLE);
  EXPECT_EQ(controller().efuse.bytes(), unburned.efuse.bytes());
  // The custom LED mode stays set only if an earlier block set it.
  EXPECT_EQ(controller().efuse.ledModeCustom(), before > 0);
}

// Parameter 0 tests the first block on a fresh controller; 1 tests the second beside an existing
// one.
INSTANTIATE_TEST_SUITE_P(ManagersOnController, LedBlockBits, ::testing::Values(0, 1),
                         [](const ::testing::TestParamInfo<int>& info) {
                           return info.param == 0 ? std::string("FirstBlock") : std::string("SecondBlock");
                         });

// The newest item of a register is the one in force and the driver takes the
// lowest free items: while a free item lies below the newest item of a
// register a MAC address or subsystem ID write sets, the write is refused
// before the driver is asked, and nothing is burned.
struct ItemBelowCase {
  const char* name;
  // Each entry burns its value at its address into the item at its index before start.
  std::vector<std::pair<int, std::pair<uint32_t, uint32_t>>> items;  // index, address, value
  // macRefused and idsRefused say whether writeMacAddress and writePciInfo must return
  // RESULT_NOT_APPLICABLE for this layout.
  bool macRefused;
  bool idsRefused;
  // Names each case by its name field in gtest output.
  friend void PrintTo(const ItemBelowCase& c, std::ostream* os) { *os << c.name; }
};

class NewItemsBelowTheOneInForce : public ManagersOnController, public ::testing::WithParamInterface<ItemBelowCase> {};

TEST_P(NewItemsBelowTheOneInForce, AreRefusedBeforeTheDriverIsAsked) {
  editController([&](qzsim::ControllerState& s) {
    for (const auto& [index, item] : GetParam().items) {
      ASSERT_TRUE(s.efuse.burnItem(index, item.first, item.second));
    }
  });
  start();
  // The bytes before each write, so a refusal can be shown to have burned nothing.
  const auto before = controller().efuse.bytes();
  const uint8_t mac[6] = {0x0A, 0x3E, 0x51, 0x7C, 0xD2, 0x94};
  const uint32_t device = 0x9806, vendor = 0x2066;
  if (GetParam().macRefused) {
    EXPECT_EQ(efuse.writeMacAddress(mac), RESULT_NOT_APPLICABLE);
    EXPECT_EQ(controller().efuse.bytes(), before);
  } else {
    EXPECT_EQ(efuse.writeMacAddress(mac), RESULT_OK);
    uint8_t readBack[6] = {};
    ASSERT_EQ(efuse.readMacAddress(readBack), RESULT_OK);
    EXPECT_EQ(std::memcmp(readBack, mac, 6), 0);
  }
  const auto beforeIds = controller().efuse.bytes();
  if (GetParam().idsRefused) {
    EXPECT_EQ(efuse.writePciInfo(&device, &vendor), RESULT_NOT_APPLICABLE);
    const uint32_t revision = 0;
    // The overload that takes a revision is refused too.
    EXPECT_EQ(efuse.writePciInfo(&device, &vendor, &revision), RESULT_NOT_APPLICABLE);
    EXPECT_EQ(controller().efuse.bytes(), beforeIds);
  } else {
    EXPECT_EQ(efuse.writePciInfo(&device, &vendor), RESULT_OK);
    uint32_t d = 0, v = 0;
    ASSERT_EQ(efuse.readPciInfo(&d, &v), RESULT_OK);
    EXPECT_EQ(d, device);
    EXPECT_EQ(v, vendor);
  }
}

// In MacPairAboveFreeItem0 the two MAC items sit at 1 and 2 with item 0 free, so a new MAC would
// go below them and is refused. NoFreeItemBelow fills items 0 to 2, so new items land above them
// and both writes go through.
INSTANTIATE_TEST_SUITE_P(
    ManagersOnController, NewItemsBelowTheOneInForce,
    ::testing::Values(
        ItemBelowCase{"MacPairAboveFreeItem0", {{1, {0x1520, 0x44332202}}, {2, {0x1524, 0x6655}}}, true, false},
        ItemBelowCase{"MacSecondHalfAboveAFreeItem", {{0, {0x1520, 0x44332202}}, {2, {0x1524, 0x6655}}}, true, false},
        ItemBelowCase{"SubsystemIdsAboveFreeItems", {{3, {0x2C, 0x11112222}}}, false, true},
        ItemBelowCase{"OtherRegistersAboveFreeItems", {{5, {0x1188, 0x111}}}, false, false},
        ItemBelowCase{"NoFreeItemBelow", {{0, {0x1520, 0x44332202}}, {1, {0x1524, 0x6655}}, {2, {0x2C, 0x11112222}}},
                      false, false}),
    [](const ::testing::TestParamInfo<ItemBelowCase>& info) { return info.param.name; });

TEST_F(ManagersOnController, PatchConfigurationsApplyOnceAndStayInForce) {
  // Item 0 holds address 0x1188 with value 0x10111, which hasDeviceStabilitySolution recognizes.
  editController([](qzsim::ControllerState& s) { ASSERT_TRUE(s.efuse.burnItem(0, 0x1188, 0x10111)); });
  start();
  EXPECT_TRUE(efuse.hasDeviceStabilitySolution());
  qztest::StdoutCapture printed;
  EXPECT_EQ(patches.applyLedInitialExtend(true), RESULT_OK);
  EXPECT_EQ(patches.applyStabilityAndPower(true), RESULT_OK);
  EXPECT_EQ(printed.text(),
            "Apply LED initial configuration succeeded!\n"
            "Device stability configuration already exists, do nothing!\n"
            "Apply power optimization configuration succeeded!\n");
  const qzsim::ControllerState state = controller();
  EXPECT_EQ(state.efuse.item(1).address, 0x1004u);
  EXPECT_EQ(state.efuse.item(2).value, 0x111u) << "the plain value replaces the solution";
  EXPECT_EQ(state.efuse.item(3).value, 0x7FF41u);
  // Six items are used: the solution at 0, then items 1 to 5 burned by the two applies.
  EXPECT_EQ(state.efuse.freeItemCount(), 39 - 6);
  EXPECT_FALSE(efuse.hasDeviceStabilitySolution());
}

// The LED area of a controller in LED mode 31 holds the block, not items.
TEST_F(ManagersOnController, WithLedMode31AddsStayInItems0To23) {
  // Items 0 to 21 are taken, and the LED block written next occupies the area beyond item 23,
  // leaving only items 22 and 23 free.
  useItems(0, 21);
  start();
  const LedConfig config = sampleConfig(0x0400);
  ASSERT_EQ(led.writeLedConfig(&config), RESULT_OK);
  EXPECT_EQ(efuse.addPowerOptimizationItems(), RESULT_ERROR) << "two free items left beside the block";
  ASSERT_EQ(efuse.addLedInitialItem(), RESULT_OK);
  ASSERT_EQ(efuse.addDeviceStabilityItem(), RESULT_OK);
  // No item is left after 22 and 23, so a plain patch is refused.
  EXPECT_EQ(efuse.addPatchItem(0x2000, 1), RESULT_NOT_APPLICABLE);
  const qzsim::ControllerState state = controller();
  EXPECT_EQ(state.efuse.item(22).address, 0x1004u);
  EXPECT_EQ(state.efuse.item(23).address, 0x1188u);
  LedConfig inForce;
  // refreshEFuse rereads the table, so the LED block is read back from the eFuse, not from the
  // cache.
  ASSERT_EQ(efuse.refreshEFuse(), RESULT_OK);
  ASSERT_EQ(led.readLedConfig(&inForce), RESULT_OK);
  EXPECT_EQ(std::memcmp(inForce.values, config.values, sizeof config.values), 0);
}

TEST_F(ManagersOnController, ThePlainStabilityItemGoesAfterTheSolutionOrNowhere) {
  // The solution sits at item 5 with items 0 to 4 free; the plain item must go after it, at 6, and
  // never into a free item below.
  editController([](qzsim::ControllerState& s) { ASSERT_TRUE(s.efuse.burnItem(5, 0x1188, 0x10111)); });
  start();
  qztest::StdoutCapture printed;
  EXPECT_EQ(patches.applyDeviceStability(true), RESULT_OK);
  EXPECT_EQ(printed.text(), "Apply device stability configuration succeeded!\n");
  EXPECT_TRUE(controller().efuse.item(0).isFree());
  EXPECT_EQ(controller().efuse.item(6).value, 0x111u);
  EXPECT_FALSE(efuse.hasDeviceStabilitySolution());

  // A newer solution with no free item after it: nothing to burn.
  useItems(8, 38);
  editController([](qzsim::ControllerState& s) { ASSERT_TRUE(s.efuse.burnItem(7, 0x1188, 0x1003F)); });
  // The manager must reread the table to see items burned behind its back.
  ASSERT_EQ(efuse.refreshEFuse(), RESULT_OK);
  const auto before = controller().efuse.bytes();
  qztest::StdoutCapture printedWithNoRoom;
  EXPECT_EQ(patches.applyDeviceStability(true), RESULT_NOT_APPLICABLE);
  EXPECT_EQ(printedWithNoRoom.text(), "Apply device stability configuration failed=1!\n");
  EXPECT_EQ(controller().efuse.bytes(), before);
}

// Every burn holds the controller's burn lock: while another burner holds
// it, each burn waits, is refused as busy and burns nothing; once it is let
// go, the same burn goes through.
TEST_F(ManagersOnController, BurnsWaitForTheControllersBurnLockAndAreRefusedWhileItIsHeld) {
  start();
  const std::wstring name = KoraBurnLock::nameFor(3, 0);
  // The same name is given to the manager and to OtherBurner, so both contend for one lock.
  efuse.setBurnLockName(name);
  const uint8_t mac[6] = {0x02, 0x11, 0x22, 0x33, 0x44, 0x55};
  const uint32_t device = 0x1234;
  const uint32_t vendor = 0x5678;
  const LedConfig config = sampleConfig(0x0101);
  // Six burns, one for each writing path, each capturing by reference so it can run on its own
  // thread now and again later.
  const std::function<ResultCode()> burns[] = {
      [&] { return efuse.writeMacAddress(mac); },
      [&] { return efuse.writePciInfo(&device, &vendor); },
      [&] { return efuse.writeWolStatus(true); },
      [&] { return efuse.addLedInitialItem(); },
      [&] { return led.writeLedConfig(&config); },
      [&] { return patches.applyPowerOptimization(false); },
  };
  const auto before = controller().efuse.bytes();
  {
    const qztest::OtherBurner other(name);
    ASSERT_EQ(other.status(), RESULT_OK);
    std::vector<std::thread> burners;
    // One slot per burn, written only by its own thread, so no two threads write the same element.
    std::vector<ResultCode> statuses(std::size(burns), RESULT_OK);
    for (size_t i = 0; i < std::size(burns); ++i) {
      burners.emplace_back([&, i] { statuses[i] = burns[i](); });
    }
    for (std::thread& burner : burners) {
      burner.join();
    }
    // All six come back RESULT_BURN_BUSY, and the bytes are unchanged while OtherBurner holds the
    // lock.
    EXPECT_EQ(statuses, std::vector<ResultCode>(std::size(burns), RESULT_BURN_BUSY));
    EXPECT_EQ(controller().efuse.bytes(), before);
  }
  for (size_t i = 0; i < std::size(burns); ++i) {
    ASSERT_EQ(efuse.refreshEFuse(), RESULT_OK);  // the patch adds choose from the table as last read
    EXPECT_EQ(burns[i](), RESULT_OK) << "burn " << i;
  }
  // Once the lock was free, the burns changed the eFuse.
  EXPECT_NE(controller().efuse.bytes(), before);
}

} // namespace
