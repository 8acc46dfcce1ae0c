// Enabling a controller through the device list starts its virtual driver:
// patch items into the GMAC, the PHY back on auto-negotiation, diagnostic and
// test modes ended, the LED simulation file put in force.
#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "DeviceManager.h"
#include "KoraDriverRequest.h"
#include "SimApi.h"
#include "SimTestSupport.h"
#include "TempSimRoot.h"

namespace {

using qzsim::ControllerState;

// Each test gets its own simulator root. The helpers restart the controller, move the simulated
// clock, and write files into the root's drivers folder, where the start-up finds qz6295.cfg.
class DriverStartupTest : public testing::Test {
protected:
  // Disables and enables the controller the way the programs do.
  void restartThroughDeviceList() {
    DeviceManager list;
    ASSERT_EQ(list.enumerateDevices(), 0);
    for (size_t i = 0; i < list.getDeviceCount(); ++i) {
      std::wstring id;
      // The first entry whose hardware ID contains the controller's vendor and device string is
      // disabled and enabled again. If there is none, the test fails.
      if (list.getHardwareId(i, id) == 0 && id.find(L"PCI\\VEN_C4E7&DEV_6295") != std::wstring::npos) {
        ASSERT_EQ(list.setDeviceEnable(i, FALSE), 0);
        ASSERT_EQ(list.setDeviceEnable(i, TRUE), 0);
        return;
      }
    }
    FAIL() << "no controller in the device list";
  }
  static void advanceClock(int64_t ms) {
    // Opens a session on the stored state and moves its clock offset forward by ms, so time-driven
    // state comes about without waiting.
    qzsim::StateStore::Session session = qzsim::StateStore().openInitialized();
    ASSERT_TRUE(session.setClockOffset(session.clock().offsetMs() + ms));
  }
  std::filesystem::path driversDir() const { return root.path() / "system32" / "drivers"; }
  void writeFile(const std::string& name, const std::string& text) {
    std::filesystem::create_directories(driversDir());
    // Binary mode keeps the bytes exactly as given, which the UTF-16 test needs.
    std::ofstream(driversDir() / name, std::ios::binary) << text;
  }

  qztest::TempSimRoot root;
};

TEST_F(DriverStartupTest, NewestPatchItemsReachTheGmacWhileTheLinkBitsStayDerived) {
  simtest::editController(0, [](ControllerState& s) {
    ASSERT_TRUE(s.efuse.burnItem(0, 0x1188, 0x111));
    ASSERT_TRUE(s.efuse.burnItem(1, 0x08BC, 0x5));
    ASSERT_TRUE(s.efuse.burnItem(2, 0x1188, 0x10111));
    // Items 0 and 2 both target 0x1188, item 2 being the newer. Item 3 puts 0x16 into 0x1004,
    // whose low five bits the simulation derives from the link.
    ASSERT_TRUE(s.efuse.burnItem(3, 0x1004, 0x16));
  });
  uint32_t value = 0;
  ASSERT_TRUE(simtest::readReg(IOCTL_KORA_READ_GMAC_REG, 0x1188, value));
  EXPECT_NE(value, 0x10111u) << "items take effect at start-up only";

  restartThroughDeviceList();
  ASSERT_TRUE(simtest::readReg(IOCTL_KORA_READ_GMAC_REG, 0x1188, value));
  EXPECT_EQ(value, 0x10111u) << "the newest item for a register wins";
  ASSERT_TRUE(simtest::readReg(IOCTL_KORA_READ_GMAC_REG, 0x08BC, value));
  EXPECT_EQ(value, 0x5u);
  ASSERT_TRUE(simtest::readReg(IOCTL_KORA_READ_GMAC_REG, 0x1004, value));
  EXPECT_EQ(value & 0x1F, 0u) << "no link yet after the start-up";
  // Ten simulated seconds let the link come up.
  advanceClock(10000);
  ASSERT_TRUE(simtest::readReg(IOCTL_KORA_READ_GMAC_REG, 0x1004, value));
  EXPECT_EQ(value & 0x1F, 0x17u) << "1000 Mb/s link from the PHY, not the item's 0x16";
}

TEST_F(DriverStartupTest, PhyReturnsToAutoNegotiationAndDiagnosticAndTestModesEnd) {
  // 0x5A00 includes 0x4000, one of the test-mode bits 0xE000 of register 9. 0x0140 leaves out
  // 0x1000, the auto-negotiation bit of register 0.
  ASSERT_TRUE(simtest::writeReg(IOCTL_KORA_WRITE_PHY_REG, 0x09, 0x5A00));
  ASSERT_TRUE(simtest::writeReg(IOCTL_KORA_WRITE_PHY_REG, 0x00, 0x0140));
  qzsim::SimRequest r = simtest::record();
  ASSERT_TRUE(simtest::request(IOCTL_KORA_DIAG_START, r));
  r = simtest::record();
  r.value = 0;
  // A normal mode of 0 is set before the restart; afterwards it must read 1.
  ASSERT_TRUE(simtest::request(IOCTL_KORA_SET_NORMAL_MODE, r));

  restartThroughDeviceList();
  advanceClock(10000);
  uint32_t control = 0;
  uint32_t gigabit = 0;
  ASSERT_TRUE(simtest::readReg(IOCTL_KORA_READ_PHY_REG, 0x00, control));
  ASSERT_TRUE(simtest::readReg(IOCTL_KORA_READ_PHY_REG, 0x09, gigabit));
  EXPECT_NE(control & 0x1000, 0u) << "auto-negotiation on";
  EXPECT_EQ(gigabit & 0xE000, 0u) << "test mode off";
  const ControllerState state = simtest::loadController(0);
  EXPECT_FALSE(state.driver.diagnostic);
  EXPECT_EQ(state.driver.normalMode, 1u);
}

TEST_F(DriverStartupTest, LedSimulationFileIsPutInForceWhateverTheLedMode) {
  ASSERT_EQ(simtest::loadController(0).efuse.ledMode(), 0) << "not the custom mode";
  // Filled with 0x0777, so a default found afterwards can only have been written by the start-up.
  simtest::editController(0, [](ControllerState& s) { s.driver.ledInForce.fill(0x0777); });
  // Keys and the section name match without regard to case, and a value without 0x still reads as
  // hexadecimal. Each key maps to 5 * group + (register - 0xA00B), with groups S0, S3, S5,
  // Disable: S3-A00C gives 6, S5-A00E gives 13, Disable-A00E gives 18.
  writeFile("qz6295.cfg",
            "[Device]\nBus=0x03\n[led]\ns0-a00b = 0x1234\nS0-A00F=e000\nS3-A00C=0x0006\nS5-A00D=\n"
            "Disable-A00E=0x00FF\nS5-A00E=junk\n[LED]\nS3-A00D=0x9999\n");
  writeFile("other.cfg", "[LED]\nS0-A00C=0x4321\n");

  restartThroughDeviceList();
  const auto& led = simtest::loadController(0).driver.ledInForce;
  EXPECT_EQ(led[0], 0x1234u);
  EXPECT_EQ(led[4], 0xE000u);
  EXPECT_EQ(led[6], 0x0006u);
  const auto& defaults = qzsim::DriverState::LED_DEFAULTS;
  EXPECT_EQ(led[1], defaults[1]) << "only qz6295.cfg is read; a missing key gives the default";
  EXPECT_EQ(led[7], defaults[7]) << "keys of a later LED section are not read";
  EXPECT_EQ(led[12], defaults[12]) << "an empty value gives the default";
  EXPECT_EQ(led[13], 0u) << "text that is no number reads as 0";
  EXPECT_EQ(led[18], 0x00FFu) << "Disable group";
}

// The driver reads the file through the profile functions, as Fuseforge and
// Netvise do, into registers 16 bits wide.
TEST_F(DriverStartupTest, LedSimulationFileIsReadAsTheProgramsReadIt) {
  // The first header has text after its bracket and forms a section apart, so its S0-A00C is not
  // used. S3-A00F is index 9, where 0xFFFFFFFFF saturates to 0xFFFFFFFF and is then cut to 0xFFFF;
  // 0x12345 is cut to 0x2345.
  writeFile("qz6295.cfg", "[LED]x]\nS0-A00C=0x1111\n[LED]\nS0-A00B=\"0x1234\"\nS0-A00D=0x12345\nS3-A00F=0xFFFFFFFFF\n");
  restartThroughDeviceList();
  const auto& led = simtest::loadController(0).driver.ledInForce;
  EXPECT_EQ(led[0], 0x1234u) << "a value in quotes";
  EXPECT_EQ(led[1], qzsim::DriverState::LED_DEFAULTS[1]) << "[LED]x] is a section of its own";
  EXPECT_EQ(led[2], 0x2345u) << "kept to 16 bits";
  EXPECT_EQ(led[9], 0xFFFFu) << "a number beyond 32 bits reads as the largest";
}

TEST_F(DriverStartupTest, LedSimulationFileInUtf16IsReadToo) {
  const std::string text = "[LED]\r\nS0-A00C=0x00AB\r\n";
  // A little-endian byte-order mark, then each ASCII character followed by a zero byte, which is
  // UTF-16LE. S0-A00C is index 1.
  std::string utf16 = "\xFF\xFE";
  for (char c : text) {
    utf16 += c;
    utf16 += '\0';
  }
  writeFile("qz6295.cfg", utf16);
  restartThroughDeviceList();
  EXPECT_EQ(simtest::loadController(0).driver.ledInForce[1], 0x00ABu);
}

// After Cancel Simulate (the file deleted, then a restart) no simulated value stays.
TEST_F(DriverStartupTest, WithoutTheFileTheStartupPutsTheBurnedBlockElseTheDefaultsInForce) {
  // Fills the registers with a value no start-up produces, standing for what a simulation left
  // behind.
  const auto leftBySimulation = [](ControllerState& s) { s.driver.ledInForce.fill(0x0505); };
  simtest::editController(0, leftBySimulation);
  restartThroughDeviceList();
  EXPECT_EQ(simtest::loadController(0).driver.ledInForce, qzsim::DriverState::LED_DEFAULTS) << "LED mode 0";

  // Byte 0 burned to 31 selects the custom LED mode. With no block burned yet, the defaults still
  // apply.
  simtest::editController(0, [](ControllerState& s) { ASSERT_TRUE(s.efuse.burnByte0(31)); });
  simtest::editController(0, leftBySimulation);
  restartThroughDeviceList();
  EXPECT_EQ(simtest::loadController(0).driver.ledInForce, qzsim::DriverState::LED_DEFAULTS) << "LED mode 31, no block";

  std::array<uint32_t, qzsim::EfuseModel::LED_VALUES> block{};
  for (size_t i = 0; i < block.size(); ++i) {
    // Distinct values 0x0A00, 0x0A01 and so on, so any misplaced word shows.
    block[i] = 0x0A00 + static_cast<uint32_t>(i);
  }
  simtest::editController(0, [&](ControllerState& s) { ASSERT_TRUE(s.efuse.burnLedBlock(block)); });
  simtest::editController(0, leftBySimulation);
  restartThroughDeviceList();
  EXPECT_EQ(simtest::loadController(0).driver.ledInForce, block) << "LED mode 31, a block burned";
}

} // namespace
