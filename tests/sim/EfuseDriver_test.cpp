// The virtual driver's eFuse: one one-time-programmable image behind every
// view, and the burns it refuses without changing anything.
#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <functional>
#include <vector>

#include "SimApi.h"
#include "SimTestSupport.h"
#include "TempSimRoot.h"

namespace {

using namespace qzsim;
using Bytes = std::array<uint8_t, EfuseModel::SIZE>;
using LedValues = std::array<uint32_t, EfuseModel::LED_VALUES>;

// The raw image as kept in controller 0's saved state, read without going through the driver.
Bytes efuseBytes() { return simtest::loadController(0).efuse.bytes(); }

// Burns patch item index with a 16-bit address and a 32-bit value. Index 0xFF goes through the
// alternative request, which lets the driver choose the item.
bool writeItem(uint8_t index, uint32_t address, uint32_t value) {
  SimRequest r = simtest::record();
  r.payload[0] = index;
  r.address = address;
  r.value = value;
  return simtest::request(index == 0xFF ? code::WRITE_EFUSE_PATCH_ALT : code::WRITE_EFUSE_PATCH, r);
}

// Reads item index back through the driver. Returns false when the request is refused, for example
// for index 39.
bool readItem(uint8_t index, uint32_t& address, uint32_t& value) {
  SimRequest r = simtest::record();
  r.payload[0] = index;
  if (!simtest::request(code::READ_EFUSE_PATCH, r)) {
    return false;
  }
  address = r.address;
  value = r.value;
  return true;
}

bool readByte(uint32_t offset, uint32_t& value) { return simtest::readReg(code::READ_EFUSE_BYTE, offset, value); }

// The six address bytes go into the payload in order.
bool writeMac(const std::array<uint8_t, 6>& mac) {
  SimRequest r = simtest::record();
  std::memcpy(r.payload, mac.data(), 6);
  return simtest::request(code::WRITE_MAC_ADDRESS, r);
}

std::array<uint8_t, 6> readMac() {
  SimRequest r = simtest::record();
  EXPECT_TRUE(simtest::request(code::READ_MAC_ADDRESS, r));
  std::array<uint8_t, 6> mac{};
  std::memcpy(mac.data(), r.payload, 6);
  return mac;
}

// The device ID travels in value and the vendor ID in address; c picks the plain or the extended
// request.
bool writeIds(uint32_t device, uint32_t vendor, uint32_t c = code::WRITE_PCI_INFO) {
  SimRequest r = simtest::record();
  r.value = device;
  r.address = vendor;
  return simtest::request(c, r);
}

// Gives the pair as (device, vendor), the same order writeIds takes.
std::pair<uint32_t, uint32_t> readIds() {
  SimRequest r = simtest::record();
  EXPECT_TRUE(simtest::request(code::READ_PCI_INFO, r));
  return {r.value, r.address};
}

// byte0 becomes the whole new byte 0, which carries the LED mode; 0x1F gives mode 31.
bool writeLedMode(uint32_t byte0) {
  SimRequest r = simtest::record();
  r.value = byte0;
  return simtest::request(code::WRITE_LED_MODE, r);
}

// Each value is packed as a 32-bit field at payload offset 4 * i, though the image keeps only a
// 16-bit word for each.
bool writeLedBlock(const LedValues& values) {
  SimRequest r = simtest::record();
  for (size_t i = 0; i < values.size(); ++i) {
    r.putPayloadU32(4 * i, values[i]);
  }
  return simtest::request(code::WRITE_LED_CONFIG, r);
}

// Distinct 16-bit values: seed 0x1000 gives 0x1000, 0x1101, 0x1202 and so on, masked so that none
// passes 0xFFFF.
LedValues ledValues(uint32_t seed) {
  LedValues values{};
  for (size_t i = 0; i < values.size(); ++i) {
    values[i] = (seed + 0x0101 * static_cast<uint32_t>(i)) & 0xFFFF;
  }
  return values;
}

class EfuseDriverTest : public ::testing::Test {
protected:
  void SetUp() override {
    uint32_t ignored = 0;
    ASSERT_TRUE(readByte(0, ignored)); // first use creates the factory controller
  }
  // Runs a request that must be refused and checks that nothing changed.
  void expectRefusedUnchanged(const std::function<bool()>& request, const char* what) {
    // A refused request must leave both the raw image and the LED registers in force exactly as
    // they were.
    const ControllerState before = simtest::loadController(0);
    EXPECT_FALSE(request()) << what;
    const ControllerState after = simtest::loadController(0);
    EXPECT_EQ(after.efuse.bytes(), before.efuse.bytes()) << what;
    EXPECT_EQ(after.driver.ledInForce, before.driver.ledInForce) << what;
  }

  qztest::TempSimRoot root;
};

TEST_F(EfuseDriverTest, PatchItemsLiveInTheRawBytes) {
  ASSERT_TRUE(writeItem(0, 0x1188, 0x00010111));
  ASSERT_TRUE(writeItem(38, 0xABCD, 0x12345678));
  // Items start at byte 0x12 and take 6 bytes each: the address as 2 little-endian bytes, then the
  // value as 4. Item 38 thus sits at 0x12 + 228 = 0xF6.
  const Bytes bytes = efuseBytes();
  const uint8_t item0[6] = {0x88, 0x11, 0x11, 0x01, 0x01, 0x00};
  const uint8_t item38[6] = {0xCD, 0xAB, 0x78, 0x56, 0x34, 0x12};
  EXPECT_EQ(std::memcmp(&bytes[0x12], item0, 6), 0);
  EXPECT_EQ(std::memcmp(&bytes[0x12 + 6 * 38], item38, 6), 0);

  uint32_t address = 0, value = 0, raw = 0;
  ASSERT_TRUE(readItem(38, address, value));
  EXPECT_EQ(address, 0xABCDu);
  EXPECT_EQ(value, 0x12345678u);
  // Byte 5 of item 38 is the value's top byte, 0x12.
  ASSERT_TRUE(readByte(0x12 + 6 * 38 + 5, raw));
  EXPECT_EQ(raw, 0x12u);
  // Items run from 0 to 38, and byte offsets stop at 255.
  EXPECT_FALSE(readItem(39, address, value));
  EXPECT_FALSE(readByte(256, raw));

  // Index 0xFF lets the driver pick the lowest free item.
  ASSERT_TRUE(writeItem(0xFF, 0x1004, 0x16));
  // Item 0 is taken, so the lowest free item is 1, even though higher items are free too.
  ASSERT_TRUE(readItem(1, address, value));
  EXPECT_EQ(address, 0x1004u);
  EXPECT_EQ(value, 0x16u);
}

TEST_F(EfuseDriverTest, RefusedBurnsChangeNothing) {
  ASSERT_TRUE(writeItem(3, 0x1000, 0x1));
  ASSERT_TRUE(writeLedMode(0x25));
  struct Case {
    const char* what;
    std::function<bool()> request;
  };
  // Burns may only set bits. An item that is not blank is refused even if every bit would only be
  // added. Byte 0 going from 0x25 to 0x05 would clear 0x20, while 0x3F keeps every bit of 0x25.
  const Case cases[] = {
      {"item not blank, even when only setting bits", [] { return writeItem(3, 0x1000, 0xFF); }},
      {"item beyond the table", [] { return writeItem(39, 0x1000, 1); }},
      {"address above 16 bits", [] { return writeItem(4, 0x10000, 1); }},
      {"byte 0 clearing a bit", [] { return writeLedMode(0x05); }},
      {"byte 0 above 8 bits", [] { return writeLedMode(0x13F); }},
      {"subsystem device ID above 16 bits", [] { return writeIds(0x10000, 0x1234); }},
      {"subsystem vendor ID above 16 bits", [] { return writeIds(0x1234, 0x10000, code::WRITE_PCI_INFO_EX); }},
  };
  for (const Case& c : cases) {
    expectRefusedUnchanged(c.request, c.what);
  }
  // Setting more bits of byte 0 is a valid burn.
  EXPECT_TRUE(writeLedMode(0x3F));
  EXPECT_EQ(efuseBytes()[0], 0x3F);
}

TEST_F(EfuseDriverTest, WakeOnLanSetsByte7Bit2) {
  // Byte 7 starts at 0x81. Enabling sets 0x04 to give 0x85, and a second request succeeds without
  // changing it.
  simtest::editController(0, [](ControllerState& s) { s.efuse.forceByte(7, 0x81); });
  SimRequest r = simtest::record();
  ASSERT_TRUE(simtest::request(code::ENABLE_WOL, r));
  EXPECT_EQ(efuseBytes()[7], 0x85);
  ASSERT_TRUE(simtest::request(code::ENABLE_WOL, r)) << "already on";
  EXPECT_EQ(efuseBytes()[7], 0x85);
}

TEST_F(EfuseDriverTest, MacAddressIsTheNewestPairElseTheFactoryOne) {
  const std::array<uint8_t, 6> factory = readMac();
  EXPECT_EQ(factory, (std::array<uint8_t, 6>{0x00, 0xC4, 0xE7, 0x62, 0x95, 0x10}));

  const std::array<uint8_t, 6> first{0x02, 0x11, 0x22, 0x33, 0x44, 0x55};
  const std::array<uint8_t, 6> second{0x02, 0xAA, 0xBB, 0xCC, 0xDD, 0xEE};
  // Item 0 is taken, so the first MAC address lands in items 1 and 2 and the second in items 3 and
  // 4, each as a pair for registers 0x1520 and 0x1524.
  ASSERT_TRUE(writeItem(0, 0x1188, 0x111));
  ASSERT_TRUE(writeMac(first));
  EXPECT_EQ(readMac(), first);
  ASSERT_TRUE(writeMac(second));
  EXPECT_EQ(readMac(), second);
  const ControllerState state = simtest::loadController(0);
  EXPECT_EQ(state.efuse.item(1).address, 0x1520u);
  EXPECT_EQ(state.efuse.item(2).address, 0x1524u);
  EXPECT_EQ(state.efuse.item(3).address, 0x1520u);
  EXPECT_EQ(state.efuse.item(4).address, 0x1524u);

  // One free item is not enough for the pair.
  simtest::editController(0, [](ControllerState& s) {
    // With items 5..37 used, only item 38 is left, one short of a pair.
    for (int i = 5; i < 38; ++i) {
      ASSERT_TRUE(s.efuse.burnItem(i, 0x2000, static_cast<uint32_t>(i)));
    }
  });
  expectRefusedUnchanged([&] { return writeMac(first); }, "MAC with one free item");
  EXPECT_EQ(readMac(), second);
}

TEST_F(EfuseDriverTest, SubsystemIdsAreTheNewest0x2CItemElseTheFactoryOnes) {
  const auto factory = readIds();
  ASSERT_TRUE(writeIds(0x1111, 0x2222));
  EXPECT_EQ(readIds(), std::make_pair(0x1111u, 0x2222u));
  ASSERT_TRUE(writeIds(0x3333, 0x4444, code::WRITE_PCI_INFO_EX));
  EXPECT_EQ(readIds(), std::make_pair(0x3333u, 0x4444u));
  EXPECT_NE(factory, readIds());
  const ControllerState state = simtest::loadController(0);
  // The IDs go into one item for 0x2C with the device in the high half: 0x1111 << 16 | 0x2222 =
  // 0x11112222.
  EXPECT_EQ(state.efuse.item(0).address, 0x2Cu);
  EXPECT_EQ(state.efuse.item(0).value, 0x11112222u);

  simtest::editController(0, [](ControllerState& s) {
    // The two ID writes took items 0 and 1, so filling 2..38 leaves no item.
    for (int i = 2; i < 39; ++i) {
      ASSERT_TRUE(s.efuse.burnItem(i, 0x2000, static_cast<uint32_t>(i)));
    }
  });
  expectRefusedUnchanged([] { return writeIds(0x5555, 0x6666); }, "IDs with a full table");
}

TEST_F(EfuseDriverTest, LedBlocksBurnAt0xD8Then0xAAAndNeverAThirdTime) {
  const LedValues first = ledValues(0x1000), second = ledValues(0x2000);
  ASSERT_TRUE(writeLedMode(0x1F));
  ASSERT_TRUE(writeLedBlock(first));
  Bytes bytes = efuseBytes();
  // Disable group (values 15..19) first, S0 (values 0..4) last.
  EXPECT_EQ(bytes[0xD8] | bytes[0xD9] << 8, static_cast<int>(first[15]));
  EXPECT_EQ(bytes[0xFE] | bytes[0xFF] << 8, static_cast<int>(first[4]));
  EXPECT_EQ(bytes[0xD8 + 10] | bytes[0xD9 + 10] << 8, static_cast<int>(first[10]));
  EXPECT_EQ(simtest::loadController(0).efuse.ledBlockCount(), 1);

  ASSERT_TRUE(writeLedBlock(second));
  bytes = efuseBytes();
  // The second block takes the 40 bytes just below, 0xAA..0xD1, in the same order.
  EXPECT_EQ(bytes[0xAA] | bytes[0xAB] << 8, static_cast<int>(second[15]));
  EXPECT_EQ(bytes[0xD0] | bytes[0xD1] << 8, static_cast<int>(second[4]));
  LedValues inForce{};
  const ControllerState state = simtest::loadController(0);
  EXPECT_EQ(state.efuse.ledBlockCount(), 2);
  ASSERT_TRUE(state.efuse.ledBlock(inForce));
  EXPECT_EQ(inForce, second);

  // Only two places exist, so a third block is refused.
  expectRefusedUnchanged([&] { return writeLedBlock(ledValues(0x3000)); }, "third burn");
}

TEST_F(EfuseDriverTest, LedBlockRefusedOverBytesThatAreNotBlank) {
  // Items 24 and 26 used, the first block's bytes blank: in LED mode 31
  // counted as one burn, so the next block would go to 0xAA, over item 26.
  simtest::editController(0, [](ControllerState& s) {
    ASSERT_TRUE(s.efuse.burnItem(24, 0x1000, 1));
    ASSERT_TRUE(s.efuse.burnItem(26, 0x1000, 1));
    s.efuse.forceByte(0, EfuseModel::LED_MODE_CUSTOM);
  });
  LedValues allOnes{};
  allOnes.fill(0xFFFF); // would only set bits
  expectRefusedUnchanged([&] { return writeLedBlock(allOnes); }, "block over item 26");

  // A value above 16 bits does not fit a word.
  qztest::TempSimRoot fresh;
  ASSERT_TRUE(writeLedMode(0x1F));
  LedValues wide = ledValues(0x100);
  // 0x10001 does not fit the 16-bit word the block stores.
  wide[7] = 0x10001;
  expectRefusedUnchanged([&] { return writeLedBlock(wide); }, "value above 16 bits");
}

TEST_F(EfuseDriverTest, WithLedMode31TheLedRegistersFollowTheNewestBlock) {
  const LedValues before = simtest::loadController(0).driver.ledInForce;
  const LedValues first = ledValues(0x1000), second = ledValues(0x2000);
  ASSERT_TRUE(writeLedMode(0x1F));
  EXPECT_EQ(simtest::loadController(0).driver.ledInForce, before) << "no block yet";
  ASSERT_TRUE(writeLedBlock(first));
  EXPECT_EQ(simtest::loadController(0).driver.ledInForce, first);
  ASSERT_TRUE(writeLedBlock(second));
  EXPECT_EQ(simtest::loadController(0).driver.ledInForce, second);

  // With the registers cleared and the controller disabled and enabled again, the start-up puts
  // the newest block back in force.
  simtest::editController(0, [](ControllerState& s) { s.driver.ledInForce = {}; });
  ASSERT_EQ(SimApi::setControllerEnabled(0, false), SimStatus::Ok);
  ASSERT_EQ(SimApi::setControllerEnabled(0, true), SimStatus::Ok);
  EXPECT_EQ(simtest::loadController(0).driver.ledInForce, second) << "restored at start-up";
}

// While the LED mode is not 31, items 24..38 are patch items and no block was
// ever burned: the driver counts none, has none in force, burns none, and
// refuses LED mode 31 while anything there is used.
struct PatchItemsInLedAreaCase {
  const char* name;
  uint8_t byte0;
  int usedItem;     // -1: none
  size_t spareByte; // 0: none
  friend void PrintTo(const PatchItemsInLedAreaCase& c, std::ostream* os) { *os << c.name; }
};

class PatchItemsInLedAreaTest : public EfuseDriverTest,
                                public ::testing::WithParamInterface<PatchItemsInLedAreaCase> {};

TEST_P(PatchItemsInLedAreaTest, NoBlockIsCountedReadOrBurnedAndModeCustomIsRefused) {
  const PatchItemsInLedAreaCase& c = GetParam();
  simtest::editController(0, [&](ControllerState& s) {
    s.efuse.forceByte(0, c.byte0);
    if (c.usedItem >= 0) {
      ASSERT_TRUE(s.efuse.burnItem(c.usedItem, 0x3000, 0x00000002));
    }
    if (c.spareByte != 0) {
      s.efuse.forceByte(c.spareByte, 0x01);
    }
  });
  const ControllerState state = simtest::loadController(0);
  EXPECT_EQ(state.efuse.ledBlockCount(), 0);
  LedValues inForce{};
  EXPECT_FALSE(state.efuse.ledBlock(inForce));
  expectRefusedUnchanged([] { return writeLedBlock(ledValues(0x0100)); }, "block");
  // Setting the low five bits to 31 keeps byte 0's other bits, for example 0xE0 | 0x1F = 0xFF, and
  // is still refused.
  expectRefusedUnchanged([&] { return writeLedMode(c.byte0 | 0x1F); }, "LED mode 31");
  // Other modes stay open, and so do the patch items.
  ASSERT_TRUE(writeLedMode(c.byte0 | 0x04));
  ASSERT_TRUE(writeMac({0x02, 0, 0, 0, 0, 0x0D}));
}

INSTANTIATE_TEST_SUITE_P(
    EfuseDriver, PatchItemsInLedAreaTest,
    ::testing::Values(PatchItemsInLedAreaCase{"Item24ModeZero", 0x00, 24, 0},
                      PatchItemsInLedAreaCase{"Item31Mode2", 0x02, 31, 0},
                      PatchItemsInLedAreaCase{"Item33WithTheOtherBitsOfByteZero", 0xE0, 33, 0},
                      PatchItemsInLedAreaCase{"Item38", 0x00, 38, 0},
                      PatchItemsInLedAreaCase{"SpareByte0xFC", 0x00, -1, 0xFC}),
    [](const ::testing::TestParamInfo<PatchItemsInLedAreaCase>& info) { return info.param.name; });

// The block count finds a block by the bits it set: one that sets none would
// leave LED mode 31 in force with no block, and is refused. One set bit, in
// the spare bytes or in an item, is counted.
TEST_F(EfuseDriverTest, AnLedBlockTheCountWouldNotSeeIsRefused) {
  ASSERT_TRUE(writeLedMode(0x1F));
  const LedValues zero{};
  expectRefusedUnchanged([&] { return writeLedBlock(zero); }, "all-zero first block");
  LedValues first{};
  first[4] = 0x0100;  // S0 0xA00F: the last spare byte
  ASSERT_TRUE(writeLedBlock(first));
  EXPECT_EQ(simtest::loadController(0).efuse.ledBlockCount(), 1);
  expectRefusedUnchanged([&] { return writeLedBlock(zero); }, "all-zero second block");
  LedValues second{};
  second[15] = 0x0001;  // Disable 0xA00B: the tail of item 25
  ASSERT_TRUE(writeLedBlock(second));
  LedValues inForce{};
  const ControllerState state = simtest::loadController(0);
  EXPECT_EQ(state.efuse.ledBlockCount(), 2);
  ASSERT_TRUE(state.efuse.ledBlock(inForce));
  EXPECT_EQ(inForce, second);
}

// The newest item of a register is the one in force and the driver takes the
// lowest free items: a MAC address or subsystem ID write is refused while a
// free item lies below the newest item of a register it sets.
struct ItemBelowCase {
  const char* name;
  std::vector<std::pair<int, uint32_t>> items;  // index, register (value 0x0101)
  std::function<bool()> request;
  bool refused;
  friend void PrintTo(const ItemBelowCase& c, std::ostream* os) { *os << c.name; }
};

class ItemBelowTest : public EfuseDriverTest, public ::testing::WithParamInterface<ItemBelowCase> {};

// The listed items are burned with value 0x0101. The request must then either succeed or be
// refused with nothing changed.
TEST_P(ItemBelowTest, ANewMacOrIdItemNeverGoesBelowTheOneInForce) {
  simtest::editController(0, [](ControllerState& s) {
    for (const auto& [index, reg] : GetParam().items) {
      ASSERT_TRUE(s.efuse.burnItem(index, reg, 0x0101));
    }
  });
  if (GetParam().refused) {
    expectRefusedUnchanged(GetParam().request, GetParam().name);
  } else {
    EXPECT_TRUE(GetParam().request());
  }
}

const std::array<uint8_t, 6> kMac{0x0A, 0x3E, 0x51, 0x7C, 0xD2, 0x94};

// MacOverItems1And2 is refused because item 0 is free below the pair in force. In
// MacOverItems0And1 the free items 2 and 4 lie above the newest 0x1524 item at 1, so it is
// allowed. IdsOverItem3 has items 0..2 free below the 0x2C item. In IdsBelowAMacItem, 0x1520 is no
// register the ID write sets, so its place does not matter.
INSTANTIATE_TEST_SUITE_P(
    EfuseDriver, ItemBelowTest,
    ::testing::Values(
        ItemBelowCase{"MacOverItems1And2", {{1, 0x1520}, {2, 0x1524}}, [] { return writeMac(kMac); }, true},
        ItemBelowCase{"MacWithItem1FreeBelowItsSecondHalf", {{0, 0x1520}, {2, 0x1524}}, [] { return writeMac(kMac); },
                      true},
        ItemBelowCase{"MacOverItems0And1", {{0, 0x1520}, {1, 0x1524}, {3, 0x1188}}, [] { return writeMac(kMac); },
                      false},
        ItemBelowCase{"IdsOverItem3", {{3, 0x2C}}, [] { return writeIds(0x9806, 0x2066); }, true},
        ItemBelowCase{"IdsOverItem3ExtendedForm", {{3, 0x2C}}, [] {
                        return writeIds(0x9806, 0x2066, code::WRITE_PCI_INFO_EX);
                      }, true},
        ItemBelowCase{"IdsBelowAMacItem", {{3, 0x1520}}, [] { return writeIds(0x9806, 0x2066); }, false}),
    [](const ::testing::TestParamInfo<ItemBelowCase>& info) { return info.param.name; });

TEST_F(EfuseDriverTest, ABlankLedAreaTakesModeCustomAndOnlyThenABlock) {
  expectRefusedUnchanged([] { return writeLedBlock(ledValues(0x0100)); }, "block before the mode");
  ASSERT_TRUE(writeLedMode(0x1F));
  ASSERT_TRUE(writeLedBlock(ledValues(0x0100)));
  EXPECT_EQ(simtest::loadController(0).efuse.ledBlockCount(), 1);
}

// While the LED mode is 31 the block lies over items 24..38: LED values that
// happen to read as an item for a register the driver uses must not reach it.
struct LedAreaCase {
  const char* name;
  uint32_t a00b, a00c, a00d; // S0 (and Disable) 0xA00B..0xA00D
  friend void PrintTo(const LedAreaCase& c, std::ostream* os) { *os << c.name; }
};

class LedAreaTest : public EfuseDriverTest, public ::testing::WithParamInterface<LedAreaCase> {};

TEST_P(LedAreaTest, LedBlockBytesAreNeverTakenForPatchItems) {
  const std::array<uint8_t, 6> mac{0x02, 0x11, 0x22, 0x33, 0x44, 0x55};
  ASSERT_TRUE(writeMac(mac));
  ASSERT_TRUE(writeIds(0x6295, 0xC4E7));
  ASSERT_TRUE(writeLedMode(0x1F));
  // In groups S0 and Disable the first three words make up an item's 6 bytes. The Disable group
  // starts at 0xD8, exactly item 33, and S0 at 0xF6, item 38, with 0xA00B as the address and
  // 0xA00C and 0xA00D as the value's low and high halves.
  LedValues values = ledValues(0x0100);
  for (const size_t group : {0u, 3u}) {
    values[5 * group] = GetParam().a00b;
    values[5 * group + 1] = GetParam().a00c;
    values[5 * group + 2] = GetParam().a00d;
  }
  ASSERT_TRUE(writeLedBlock(values));
  // The MAC and ID items burned earlier stay the ones in force.
  EXPECT_EQ(readMac(), mac);
  EXPECT_EQ(readIds(), std::make_pair(0x6295u, 0xC4E7u));

  // Items applied at start-up come from items 0..23 only.
  ASSERT_EQ(SimApi::setControllerEnabled(0, false), SimStatus::Ok);
  ASSERT_EQ(SimApi::setControllerEnabled(0, true), SimStatus::Ok);
  // For MacRegister that would be 0x01010101 at 0x1520.
  EXPECT_NE(simtest::loadController(0).gmac.registers().read(GetParam().a00b), GetParam().a00c | GetParam().a00d << 16);

  // New items go among 0..23; the block stays as burned.
  const std::array<uint8_t, 6> next{0x02, 0x11, 0x22, 0x33, 0x44, 0x66};
  // Items 0 and 1 hold the first MAC and item 2 the IDs, so the new pair goes to items 3 and 4.
  ASSERT_TRUE(writeMac(next));
  EXPECT_EQ(readMac(), next);
  LedValues inForce{};
  ASSERT_TRUE(simtest::loadController(0).efuse.ledBlock(inForce));
  EXPECT_EQ(inForce, values);
}

INSTANTIATE_TEST_SUITE_P(EfuseDriver, LedAreaTest,
                         ::testing::Values(LedAreaCase{"MacRegister", 0x1520, 0x0101, 0x0101},
                                           LedAreaCase{"SubsystemIdRegister", 0x002C, 0x1111, 0x2222},
                                           LedAreaCase{"DeviceStabilityRegister", 0x1188, 0x0001, 0x0001}),
                         [](const ::testing::TestParamInfo<LedAreaCase>& info) { return info.param.name; });

TEST_F(EfuseDriverTest, WithLedMode31BurnsStayInItems0To23AndNeverReachTheLedArea) {
  ASSERT_TRUE(writeLedMode(0x1F));
  const LedValues block = ledValues(0x1000);
  ASSERT_TRUE(writeLedBlock(block));
  // Twelve MAC addresses fill items 0..23; the thirteenth has no room.
  for (uint8_t n = 0; n < 12; ++n) {
    ASSERT_TRUE(writeMac({0x02, 0, 0, 0, 0, n})) << "MAC " << int(n);
  }
  // With mode 31 only items 0..23 count as free, and all 24 now hold MAC halves.
  EXPECT_EQ(simtest::loadController(0).efuse.freeItemCount(), 0);
  expectRefusedUnchanged([] { return writeMac({0x02, 0, 0, 0, 0, 12}); }, "thirteenth MAC");
  expectRefusedUnchanged([] { return writeIds(0x1111, 0x2222); }, "subsystem IDs");
  expectRefusedUnchanged([] { return writeItem(0xFF, 0x1004, 0x16); }, "item chosen by the driver");
  // Item 26, at 0xAE..0xB3, lies under the second block's place at 0xAA..0xD1, and a burn to it is
  // refused even when asked for by index.
  expectRefusedUnchanged([] { return writeItem(26, 0x1004, 0x16); }, "item in the second block's area");
  LedValues inForce{};
  const ControllerState state = simtest::loadController(0);
  ASSERT_TRUE(state.efuse.ledBlock(inForce));
  EXPECT_EQ(inForce, block);
  EXPECT_EQ(state.efuse.ledBlockCount(), 1);
}

} // namespace
