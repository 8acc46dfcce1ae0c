// The virtual driver's answer to each control code, on the model directly.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "ControllerState.h"
#include "RequestDispatcher.h"
#include "SimTestSupport.h"

namespace {

using namespace qzsim;

// The starting clock in milliseconds, the unit linkDelayMs and RESET_MS are added in. It is
// nonzero, so a time of zero cannot be mistaken for a real one.
constexpr uint64_t NOW = 1'000'000;

// Each test gets a factory-fresh controller 0, the record of the last request it sent, and a clock
// the test can move forward between requests.
class DispatcherTest : public ::testing::Test {
protected:
  // The current value of now is passed on every call, so state that depends on time, such as the
  // PHY reset bit and the link delay, sees the tests' advances.
  bool serve(uint32_t code, SimRequest& r) { return RequestDispatcher::serve(state, code, r, RequestContext{now}); }
  // Builds a fresh record and keeps it in last, so the test can read what the dispatcher wrote
  // back into it.
  bool serve(uint32_t code, uint32_t address, uint32_t value = 0, uint32_t width = 4) {
    last = simtest::record();
    last.width = width;
    last.address = address;
    last.value = value;
    return serve(code, last);
  }
  // Patch-item requests carry the item index in payload byte 0, and the register address and value
  // in their own fields.
  bool patch(uint32_t code, uint8_t index, uint32_t address, uint32_t value = 0) {
    last = simtest::record();
    last.payload[0] = index;
    last.address = address;
    last.value = value;
    return serve(code, last);
  }

  ControllerState state = ControllerState::factory(0);
  SimRequest last = simtest::record();
  uint64_t now = NOW;
};

// Code, what goes in, and what must come back, for the plain reads of a fresh controller.
TEST_F(DispatcherTest, ReadsOfAFreshControllerAnswerInTheirFields) {
  // A table of cases. Each check gets the record as the dispatcher left it after answering.
  const struct {
    const char* name;
    uint32_t code;
    uint32_t address;
    uint32_t width;
    std::function<void(const SimRequest&)> check;
  } cases[] = {
      {"MAC", code::READ_MAC_ADDRESS, 0, 0,
       [](const SimRequest& r) {
         // The factory MAC of controller 0. eFuse bytes 1-6 hold it, which is why eFuse byte 3
         // below reads 0xE7.
         const uint8_t mac[6] = {0x00, 0xC4, 0xE7, 0x62, 0x95, 0x10};
         EXPECT_EQ(std::memcmp(r.payload, mac, 6), 0);
       }},
      {"PCI info", code::READ_PCI_INFO, 0, 0,
       [](const SimRequest& r) {
         // The device ID comes back in value and the vendor ID in address, the same split that
         // WRITE_PCI_INFO takes further down.
         EXPECT_EQ(r.value, 0x6295u);
         EXPECT_EQ(r.address, 0xC4E7u);
         EXPECT_EQ(r.width, 0x01u);
       }},
      {"GMAC link", code::READ_GMAC_REG, 0x1004, 4, [](const SimRequest& r) { EXPECT_EQ(r.value, 0x17u); }},
      {"GMAC stability", code::READ_GMAC_REG, 0x1188, 4, [](const SimRequest& r) { EXPECT_EQ(r.value, 0x111u); }},
      {"PHY control", code::READ_PHY_REG, 0, 4, [](const SimRequest& r) { EXPECT_EQ(r.value, 0x1140u); }},
      {"PHY status", code::READ_PHY_REG, 1, 4, [](const SimRequest& r) { EXPECT_EQ(r.value & 0x4u, 0x4u); }},
      {"cfg IDs", code::READ_CFG_REG, 0x00, 4, [](const SimRequest& r) { EXPECT_EQ(r.value, 0x6295C4E7u); }},
      {"cfg revision", code::READ_CFG_REG, 0x08, 4, [](const SimRequest& r) { EXPECT_EQ(r.value & 0xFFu, 0x01u); }},
      {"cfg subsystem", code::READ_CFG_REG, 0x2C, 4, [](const SimRequest& r) { EXPECT_EQ(r.value, 0x6295C4E7u); }},
      {"eFuse byte, width 0", code::READ_EFUSE_BYTE, 3, 0, [](const SimRequest& r) { EXPECT_EQ(r.value, 0xE7u); }},
      {"eFuse byte, width 4", code::READ_EFUSE_BYTE, 0xFF, 4, [](const SimRequest& r) { EXPECT_EQ(r.value, 0u); }},
      {"query 1", code::QUERY_INFO1, 0, 0, [](const SimRequest& r) { EXPECT_EQ(r.width, 0u); EXPECT_NE(r.value, 0u); }},
      {"query 2", code::QUERY_INFO2, 0, 0, [](const SimRequest& r) { EXPECT_EQ(r.value, 0x6295C4E7u); EXPECT_EQ(r.width, 1u); }},
      {"query 3", code::QUERY_INFO3, 0, 0, [](const SimRequest& r) { EXPECT_EQ(r.value, 0x17u); }},
      {"command", code::COMMAND_20E, 0, 0, [](const SimRequest&) {}},
      {"counters", code::READ_PACKAGE_COUNTERS, 0, 0,
       [](const SimRequest& r) {
         // This ASSERT returns only from the lambda, so the first nonzero byte ends the check of
         // the 344 counter bytes.
         for (size_t i = 0; i < 344; ++i) ASSERT_EQ(r.payload[i], 0) << i;
       }},
      {"location", code::READ_LOCATION, 0, 0,
       [](const SimRequest& r) {
         // The location is read as a null-terminated UTF-16 string from the start of the payload.
         EXPECT_EQ(std::u16string(reinterpret_cast<const char16_t*>(r.payload)), u"PCI bus 3, device 0, function 0");
       }},
  };
  // SCOPED_TRACE tags every failure with the case name. The ASSERT stops the test at the first
  // request that is refused.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_TRUE(serve(c.code, c.address, 0, c.width));
    c.check(last);
  }
}

TEST_F(DispatcherTest, WritesLandWhereTheReadsFindThem) {
  ASSERT_TRUE(serve(code::WRITE_GMAC_REG, 0x2000, 0xDEADBEEF));
  ASSERT_TRUE(serve(code::READ_GMAC_REG, 0x2000));
  EXPECT_EQ(last.value, 0xDEADBEEFu);
  ASSERT_TRUE(serve(code::WRITE_OTHER_REG, 0x40, 7));
  ASSERT_TRUE(serve(code::READ_OTHER_REG, 0x40));
  EXPECT_EQ(last.value, 7u);
  ASSERT_TRUE(serve(code::WRITE_CFG_REG, 0x80, 0));
  // Offset 0x80 is writable, so the zero read back is the value written, while the identity dword
  // at 0x00 below keeps its factory value.
  ASSERT_TRUE(serve(code::READ_CFG_REG, 0x80));
  EXPECT_EQ(last.value, 0u);
  ASSERT_TRUE(serve(code::WRITE_CFG_REG, 0x00, 0x12345678));  // identity dwords are read-only
  ASSERT_TRUE(serve(code::READ_CFG_REG, 0x00));
  EXPECT_EQ(last.value, 0x6295C4E7u);
  EXPECT_FALSE(serve(code::READ_CFG_REG, 0x81));  // not a dword offset

  // The extended window: number to 0x1E, data at 0x1F.
  ASSERT_TRUE(serve(code::WRITE_PHY_REG, 0x1E, 0xA006));
  // The value 0x0020 goes into the extended register selected by 0xA006. Selecting 0x0A then reads
  // 0, and selecting 0xA006 again brings back 0x20, so each extended number keeps its own data.
  ASSERT_TRUE(serve(code::WRITE_PHY_REG, 0x1F, 0x0020));
  ASSERT_TRUE(serve(code::WRITE_PHY_REG, 0x1E, 0x0A));
  ASSERT_TRUE(serve(code::READ_PHY_REG, 0x1F));
  EXPECT_EQ(last.value, 0u);
  ASSERT_TRUE(serve(code::WRITE_PHY_REG, 0x1E, 0xA006));
  ASSERT_TRUE(serve(code::READ_PHY_REG, 0x1F));
  EXPECT_EQ(last.value, 0x20u);
  // The MII registers are 0-31, so 32 is refused.
  EXPECT_FALSE(serve(code::READ_PHY_REG, 32));

  ASSERT_TRUE(serve(code::DIAG_START, 0));
  EXPECT_TRUE(state.driver.diagnostic);
  ASSERT_TRUE(serve(code::DIAG_END, 0));
  EXPECT_FALSE(state.driver.diagnostic);
  // The normal-mode and UTP checker flags land in state.driver exactly as the value field gives
  // them.
  ASSERT_TRUE(serve(code::SET_NORMAL_MODE, 0, 0));
  EXPECT_EQ(state.driver.normalMode, 0u);
  ASSERT_TRUE(serve(code::SET_PHY_UTP_CHECKER, 0, 1));
  EXPECT_TRUE(state.driver.utpChecker);
}

// Register 0x1004 is worked out from the PHY and not stored. Writing 0x16 to it still reads 0x17.
TEST_F(DispatcherTest, Gmac1004FollowsThePhyWhateverIsWritten) {
  ASSERT_TRUE(serve(code::WRITE_GMAC_REG, 0x1004, 0x16));
  ASSERT_TRUE(serve(code::READ_GMAC_REG, 0x1004));
  EXPECT_EQ(last.value, 0x17u);
  const struct {
    uint16_t control;
    uint32_t expected;
  } speeds[] = {{0x0100, 0x07}, {0x2100, 0x0F}, {0x0140, 0x17}};
  // Each forced speed takes the link down at once. Moving the clock forward by exactly the link
  // delay brings it up with the value paired to that control word.
  for (const auto& s : speeds) {
    ASSERT_TRUE(serve(code::WRITE_PHY_REG, 0, s.control));
    ASSERT_TRUE(serve(code::READ_GMAC_REG, 0x1004));
    EXPECT_EQ(last.value, 0u) << "link drops when the speed is forced";
    now += state.phy.linkDelayMs();
    ASSERT_TRUE(serve(code::READ_GMAC_REG, 0x1004));
    EXPECT_EQ(last.value, s.expected) << std::hex << s.control;
  }
}

// 0x9140 is 0x1140 with bit 0x8000 set. That bit reads back until RESET_MS has passed and is then
// cleared, while the other bits stay as they were.
TEST_F(DispatcherTest, PhyResetSelfClearsAndKeepsTheOtherBits) {
  ASSERT_TRUE(serve(code::WRITE_PHY_REG, 0, 0x9140));
  ASSERT_TRUE(serve(code::READ_PHY_REG, 0));
  EXPECT_EQ(last.value, 0x9140u);
  now += PhyModel::RESET_MS;
  ASSERT_TRUE(serve(code::READ_PHY_REG, 0));
  EXPECT_EQ(last.value, 0x1140u);
}

TEST_F(DispatcherTest, PatchItemsBurnOnceAndReadBack) {
  ASSERT_TRUE(patch(code::WRITE_EFUSE_PATCH, 3, 0x1188, 0x111));
  ASSERT_TRUE(patch(code::READ_EFUSE_PATCH, 3, 0));
  EXPECT_EQ(last.address, 0x1188u);
  EXPECT_EQ(last.value, 0x111u);
  // Item 3 starts at 0x12 + 18. The low byte of the address comes first, and the low byte of the
  // value sits two bytes after it.
  EXPECT_EQ(state.efuse.byte(0x12 + 18), 0x88);  // address low byte of item 3
  EXPECT_EQ(state.efuse.byte(0x12 + 18 + 2), 0x11);

  // Snapshot of the image. None of the three refused writes below may change a byte.
  const std::array<uint8_t, 256> before = state.efuse.bytes();
  EXPECT_FALSE(patch(code::WRITE_EFUSE_PATCH, 3, 0x1188, 0x10111)) << "a used item is not burned again";
  EXPECT_FALSE(patch(code::WRITE_EFUSE_PATCH, 39, 0x1188, 1));
  // 0x10000 is one more than a 16-bit address can hold.
  EXPECT_FALSE(patch(code::WRITE_EFUSE_PATCH, 4, 0x10000, 1)) << "addresses are 16 bits";
  EXPECT_FALSE(patch(code::READ_EFUSE_PATCH, 39, 0));
  EXPECT_EQ(state.efuse.bytes(), before);

  // Index 0xFF: the driver picks the item.
  ASSERT_TRUE(patch(code::WRITE_EFUSE_PATCH_ALT, 0xFF, 0x1188, 0x10111));
  EXPECT_EQ(state.efuse.item(0).address, 0x1188u);
  ASSERT_TRUE(patch(code::READ_EFUSE_PATCH_ALT, 0xFF, 0x1188));
  // Items 0 and 3 both name 0x1188. Item 0 was burned later, yet item 3's value comes back, so the
  // lookup goes by item position and not by burn order.
  EXPECT_EQ(last.value, 0x111u) << "the newest item for the register";
  // No item names 0x2222, so the lookup is refused.
  EXPECT_FALSE(patch(code::READ_EFUSE_PATCH_ALT, 0xFF, 0x2222));
}

TEST_F(DispatcherTest, EfuseValuesComeFromTheOneImage) {
  last = simtest::record();
  const uint8_t mac[6] = {0x02, 0x11, 0x22, 0x33, 0x44, 0x55};
  std::memcpy(last.payload, mac, 6);
  ASSERT_TRUE(serve(code::WRITE_MAC_ADDRESS, last));
  ASSERT_TRUE(serve(code::READ_MAC_ADDRESS, 0));
  EXPECT_EQ(std::memcmp(last.payload, mac, 6), 0);
  // The MAC write burns two patch items. 0x1520 takes the first four bytes little-endian, so 02 11
  // 22 33 becomes 0x33221102, and 0x1524 takes the last two, so 44 55 becomes 0x5544.
  EXPECT_EQ(state.efuse.item(0).address, 0x1520u);
  EXPECT_EQ(state.efuse.item(0).value, 0x33221102u);
  EXPECT_EQ(state.efuse.item(1).address, 0x1524u);
  EXPECT_EQ(state.efuse.item(1).value, 0x5544u);

  ASSERT_TRUE(serve(code::WRITE_PCI_INFO, 0xC4E7, 0x1234));  // address = vendor, value = device
  ASSERT_TRUE(serve(code::READ_PCI_INFO, 0));
  EXPECT_EQ(last.value, 0x1234u);
  EXPECT_EQ(last.address, 0xC4E7u);
  // The device goes in the high half and the vendor in the low half of item 2, and config dword
  // 0x2C then reports that same burned value.
  EXPECT_EQ(state.efuse.item(2).value, 0x1234C4E7u);
  ASSERT_TRUE(serve(code::READ_CFG_REG, 0x2C));
  EXPECT_EQ(last.value, 0x1234C4E7u);
  // A device ID must fit in 16 bits.
  EXPECT_FALSE(serve(code::WRITE_PCI_INFO, 0xC4E7, 0x10000));

  ASSERT_TRUE(serve(code::ENABLE_WOL, 0));
  // Enabling Wake-on-LAN burns byte 7 to 0x04.
  EXPECT_EQ(state.efuse.byte(7), 0x04);
  ASSERT_TRUE(serve(code::WRITE_LED_MODE, 0, 0x05));
  EXPECT_EQ(state.efuse.ledMode(), 5);
  // The LED mode byte is 0x05. Writing 0x02 would clear bit 0, and burned bits cannot be cleared,
  // so the write is refused. A value above 0xFF is refused as well.
  EXPECT_FALSE(serve(code::WRITE_LED_MODE, 0, 0x02)) << "clearing bit 0 of a burned byte";
  EXPECT_FALSE(serve(code::WRITE_LED_MODE, 0, 0x1FF));
  EXPECT_EQ(state.efuse.byte(0), 0x05);
  // 0x3F is accepted on top of 0x05 because it only adds bits, and it reads back as mode 31, so
  // ledMode() does not return the whole byte.
  ASSERT_TRUE(serve(code::WRITE_LED_MODE, 0, 0x3F));
  EXPECT_EQ(state.efuse.ledMode(), 31);
}

TEST_F(DispatcherTest, LedBlocksBurnAt0xD8ThenAt0xAAThenNoMore) {
  // Fills the 20 payload words with base + i, so every stored byte shows which block and which
  // word it came from.
  auto burn = [this](uint32_t base) {
    last = simtest::record();
    for (uint32_t i = 0; i < 20; ++i) {
      last.putPayloadU32(4 * i, base + i);
    }
    return serve(code::WRITE_LED_CONFIG, last);
  };
  EXPECT_FALSE(burn(0x100)) << "before LED mode 31";
  ASSERT_TRUE(serve(code::WRITE_LED_MODE, 0, 0x1F));
  ASSERT_TRUE(burn(0x100));
  // Value 15 (Disable, 0xA00B) is the first word of the block; value 4 (S0, 0xA00F) the last.
  EXPECT_EQ(state.efuse.byte(0xD8), 0x0F);
  // Bytes 0xD8 and 0xD9 hold 0x10F low byte first, so words are burned as 16 bits. 0xFE holds the
  // low byte of the last word, 0x104.
  EXPECT_EQ(state.efuse.byte(0xD9), 0x01);
  EXPECT_EQ(state.efuse.byte(0xFE), 0x04);
  EXPECT_EQ(state.efuse.ledBlockCount(), 1);
  // The second block goes lower in the image, at 0xAA. A third has no place and is refused without
  // changing the image.
  ASSERT_TRUE(burn(0x200));
  EXPECT_EQ(state.efuse.byte(0xAA), 0x0F);
  EXPECT_EQ(state.efuse.byte(0xAB), 0x02);
  EXPECT_EQ(state.efuse.ledBlockCount(), 2);
  std::array<uint32_t, 20> block{};
  // ledBlock returns the newest block in the order it was sent: word 19 of base 0x200 is 0x213.
  ASSERT_TRUE(state.efuse.ledBlock(block));
  EXPECT_EQ(block[19], 0x213u);
  const std::array<uint8_t, 256> before = state.efuse.bytes();
  EXPECT_FALSE(burn(0x300));
  EXPECT_EQ(state.efuse.bytes(), before);
}

// A single word above 16 bits refuses the whole block, so nothing is burned and the block count
// stays at 0.
TEST_F(DispatcherTest, LedBlockValuesAbove16BitsAreRefused) {
  ASSERT_TRUE(serve(code::WRITE_LED_MODE, 0, 0x1F));
  last = simtest::record();
  last.putPayloadU32(4 * 7, 0x10000);
  EXPECT_FALSE(serve(code::WRITE_LED_CONFIG, last));
  EXPECT_EQ(state.efuse.ledBlockCount(), 0);
}

// The count sits at payload offset 2. The answer is count + 4 words written from payload offset 0:
// with count 2, six words fill offsets 0-23, so register 0x3004 lands at offset 4.
TEST_F(DispatcherTest, BlockReadGivesCountPlusFourWords) {
  ASSERT_TRUE(serve(code::WRITE_GMAC_REG, 0x3004, 0xAA));
  last = simtest::record();
  last.address = 0x3000;
  last.payload[2] = 2;  // count at payload offset 2
  // Filler bytes just past the six words. Their survival shows the answer stops exactly at count +
  // 4.
  std::memset(last.payload + 24, 0x5A, 4);
  ASSERT_TRUE(serve(code::READ_BLOCK, last));
  EXPECT_EQ(last.payloadU32(4), 0xAAu);
  EXPECT_EQ(last.payloadU32(20), 0u);        // word 5 of 6
  EXPECT_EQ(last.payloadU32(24), 0x5A5A5A5Au);  // beyond count + 4 words: untouched
  last = simtest::record();
  last.payload[2] = 0x01;
  // The count is little-endian, 0x0401 = 1025, and a count this large is refused.
  last.payload[3] = 0x04;  // 1025
  EXPECT_FALSE(serve(code::READ_BLOCK, last));
}

// On refusal, both the record and the state must be unchanged, not just the return value. Two
// unknown codes are refused the same way.
TEST_F(DispatcherTest, ARefusedRequestLeavesStateAndRecordAlone) {
  const std::string before = state.toJson().dump();
  last = simtest::record();
  last.width = 4;
  last.address = 300;  // beyond the eFuse
  last.value = 0xABCD;
  const SimRequest sent = last;
  EXPECT_FALSE(serve(code::READ_EFUSE_BYTE, last));
  // The record is compared byte for byte with the copy taken before the call, so even a partial
  // write-back would fail this check.
  EXPECT_EQ(std::memcmp(&sent, &last, sizeof sent), 0);
  EXPECT_EQ(state.toJson().dump(), before);
  EXPECT_FALSE(RequestDispatcher::serve(state, 0x12C880, last, RequestContext{now}));
  EXPECT_FALSE(RequestDispatcher::serve(state, 0x12C801, last, RequestContext{now}));
}

// One fault filters on address, one on the patch index in payload byte 0, and one fails only the
// third call with its code.
TEST_F(DispatcherTest, FaultsFailOnlyWhatTheyName) {
  Fault byAddress;
  byAddress.code = code::READ_EFUSE_BYTE;
  byAddress.address = 100;
  state.faults.add(byAddress);
  Fault byIndex;
  byIndex.code = code::READ_EFUSE_PATCH;
  byIndex.index = 10;
  state.faults.add(byIndex);
  Fault third;
  third.code = code::WRITE_GMAC_REG;
  third.nth = 3;
  state.faults.add(third);

  EXPECT_TRUE(serve(code::READ_EFUSE_BYTE, 99));
  EXPECT_FALSE(serve(code::READ_EFUSE_BYTE, 100));
  // A fault with an address and no nth fails every call at that address, not just the first.
  EXPECT_FALSE(serve(code::READ_EFUSE_BYTE, 100));
  EXPECT_TRUE(patch(code::READ_EFUSE_PATCH, 9, 0));
  EXPECT_FALSE(patch(code::READ_EFUSE_PATCH, 10, 0));
  EXPECT_TRUE(serve(code::WRITE_GMAC_REG, 0x10, 1));
  EXPECT_TRUE(serve(code::WRITE_GMAC_REG, 0x10, 2));
  EXPECT_FALSE(serve(code::WRITE_GMAC_REG, 0x10, 3));
  EXPECT_TRUE(serve(code::WRITE_GMAC_REG, 0x10, 4));
  // The fourth write lands after the failed third one, so a fired fault leaves later requests
  // working.
  EXPECT_EQ(state.gmac.registers().read(0x10), 4u);
}

// The state is saved as indented JSON text, parsed back and saved again. The two texts must be
// equal, so every field written is read back.
TEST(ControllerStateJson, RoundTripKeepsEveryField) {
  ControllerState state = ControllerState::factory(2);
  state.efuse.burnItem(5, 0x1188, 0x10111);
  state.gmac.write(0x2000, 5);
  state.phy.writeMii(0x1E, 0xA006, NOW);
  state.phy.writeMii(0x1F, 0x20, NOW);
  state.phy.setCable(PhyModel::Cable::LoopbackPlug, NOW);
  state.counters.setU64(96, 77);
  state.pciConfig.write(0x80, 0);
  state.otherRegisters.write(4, 9);
  state.driver.linkNames = LinkNames::PrimaryOnly;
  state.driver.enabled = false;
  state.device.friendlyName.reset();
  Fault fault;
  fault.code = code::READ_PHY_REG;
  fault.index = 4;
  fault.nth = 2;
  state.faults.add(fault);
  const std::string text = state.toJson().dump(2);
  std::string problem;
  // The ID given to fromJson matches factory(2), the controller the state was built from.
  const std::optional<ControllerState> back = ControllerState::fromJson(nlohmann::json::parse(text), 2, problem);
  ASSERT_TRUE(back.has_value()) << problem;
  EXPECT_EQ(back->toJson().dump(2), text);
  // An unset friendly name must stay unset through the round trip and not come back as an empty
  // string.
  EXPECT_FALSE(back->device.friendlyName.has_value());
}

TEST(ControllerStateJson, MissingFieldsKeepFactoryValuesAndUnknownOnesAreIgnored) {
  // Most sections are partial or unknown. Only the eFuse image is given in full, because without
  // it fromJson fails (see the next test).
  const nlohmann::json partial = {{"driver", {{"linkIndex", 7}, {"futureFlag", true}}},
                                  {"gmac", {{"0x2000", "0x5"}}},
                                  {"efuse", {{"bytes", ControllerState::factory(1).efuse.toJson()["bytes"]}}},
                                  {"counters", {{"bytes", "not rows"}}},
                                  {"somethingNew", 1}};
  std::string problem;
  // A malformed counters section and unknown keys do not stop fromJson. Missing values fall back
  // to those of factory controller 1.
  const std::optional<ControllerState> state = ControllerState::fromJson(partial, 1, problem);
  ASSERT_TRUE(state.has_value()) << problem;
  EXPECT_EQ(state->driver.linkIndex, 7);
  EXPECT_TRUE(state->driver.enabled);
  EXPECT_EQ(state->gmac.registers().read(0x2000), 5u);
  // The gmac section names only 0x2000, yet 0x1188 keeps its factory value, so saved registers are
  // laid over the factory ones and do not replace them.
  EXPECT_EQ(state->gmac.registers().read(0x1188), 0x111u);
  EXPECT_EQ(state->efuse.byte(6), 0x11);
  EXPECT_EQ(state->efuse.subsystemVendorId(), ControllerState::factory(1).efuse.subsystemVendorId());
  EXPECT_EQ(state->device.location, L"PCI bus 4, device 0, function 0");
}

// Unlike the other sections, the eFuse image is required. A bad row or a missing image fails
// fromJson and sets the problem text.
TEST(ControllerStateJson, AnEfuseImageIsNeverMadeUp) {
  nlohmann::json json = ControllerState::factory(1).toJson();
  // "G0" is not two hex digits, so row 15 is rejected whole.
  json["efuse"]["bytes"][15] = "FF FF FF FF FF FF FF FF FF FF FF FF FF FF FF G0";
  std::string problem;
  EXPECT_FALSE(ControllerState::fromJson(json, 1, problem).has_value());
  EXPECT_EQ(problem, "the eFuse image (efuse.bytes) is malformed: row 15 is not 16 two-digit hexadecimal bytes");
  json.erase("efuse");
  EXPECT_FALSE(ControllerState::fromJson(json, 1, problem).has_value());
  EXPECT_EQ(problem, "the eFuse image (efuse.bytes) is missing");
}

} // namespace
