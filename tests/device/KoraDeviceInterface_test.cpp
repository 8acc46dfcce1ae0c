// One controller bound to the driver link that reports its location, with the
// managers built on that link.
#include <gtest/gtest.h>

#include "DeviceListSupport.h"
#include "KoraDeviceInterface.h"
#include "KoraDriverInterface_Win.h"
#include "KoraDriverRequest.h"
#include "KoraEFuseManager.h"
#include "KoraLEDManager.h"
#include "KoraPatchManager.h"
#include "OstrelManager.h"
#include "SimApi.h"
#include "TempSimRoot.h"

namespace {

// Each test gets a fresh simulated root and a new device. Because root is declared before device,
// it is built first and destroyed last, so the device always closes against a live simulation.
class KoraDeviceInterfaceTest : public testing::Test {
protected:
  // This runs even when an ASSERT ends a test early, so no link or manager outlives its test.
  void TearDown() override { device.close(); }

  qztest::TempSimRoot root;
  KoraDeviceInterface device;
};

TEST_F(KoraDeviceInterfaceTest, OpenBindsTheControllerAndBuildsItsManagers) {
  ASSERT_EQ(device.open(3, 0, 0), RESULT_OK);
  ASSERT_NE(device.getDriverInterface(), nullptr);
  EXPECT_TRUE(device.getDriverInterface()->isOpen());
  ASSERT_NE(device.getEFuseManager(), nullptr);
  EXPECT_NE(device.getPatchManager(), nullptr);
  EXPECT_NE(device.getLEDManager(), nullptr);
  ASSERT_NE(device.getOstrelManager(), nullptr);
  uint32_t control = 0;
  // Reading register 0x00 through the PHY manager shows it was handed the open link and not a
  // closed or null one.
  EXPECT_EQ(device.getOstrelManager()->readReg(0x00, &control), RESULT_OK) << "the PHY manager works on the bound link";
  std::wstring location;
  ASSERT_EQ(device.getDriverInterface()->readLocation(location), RESULT_OK);
  EXPECT_EQ(location, L"PCI bus 3, device 0, function 0");

  // After close, every getter below must return null, including the driver interface itself.
  device.close();
  EXPECT_EQ(device.getDriverInterface(), nullptr);
  EXPECT_EQ(device.getEFuseManager(), nullptr);
  EXPECT_EQ(device.getPatchManager(), nullptr);
  EXPECT_EQ(device.getLEDManager(), nullptr);
  EXPECT_EQ(device.getOstrelManager(), nullptr);
}

TEST_F(KoraDeviceInterfaceTest, WithoutAnyServingLinkOpenGivesOneAndCreatesNoManager) {
  // Two ways of leaving the controller unserved. Each must fail the same way: NOT_APPLICABLE, no
  // managers, and a driver object that exists but is not open.
  const struct {
    const char* why;
    int link;
    bool enabled;
  } cases[] = {{"no driver loaded", 0, false}, {"served by no link", -1, true}};
  for (const auto& c : cases) {
    devlist::editController(0, [&c](qzsim::ControllerState& state) {
      state.driver.linkIndex = c.link;
      state.driver.enabled = c.enabled;
    });
    EXPECT_EQ(device.open(3, 0, 0), RESULT_NOT_APPLICABLE) << c.why;
    EXPECT_EQ(device.getEFuseManager(), nullptr) << c.why;
    EXPECT_EQ(device.getPatchManager(), nullptr) << c.why;
    EXPECT_EQ(device.getLEDManager(), nullptr) << c.why;
    EXPECT_EQ(device.getOstrelManager(), nullptr) << c.why;
    ASSERT_NE(device.getDriverInterface(), nullptr);
    EXPECT_FALSE(device.getDriverInterface()->isOpen()) << c.why;
    // Closing between cases makes the second open start from an empty device.
    device.close();
  }
}

TEST_F(KoraDeviceInterfaceTest, LinkOfAnotherControllerIsNotTaken) {
  // A different function (1) or bus (4) must not match the link at bus 3, device 0, function 0.
  EXPECT_EQ(device.open(3, 0, 1), RESULT_NOT_APPLICABLE);
  EXPECT_EQ(device.open(4, 0, 0), RESULT_NOT_APPLICABLE);
  // 0x20 & 0x1F is 0, so device 0x20 compares equal to device 0.
  EXPECT_EQ(device.open(3, 0x20, 0), RESULT_OK) << "device numbers keep their low five bits";
}

// A faulted eFuse patch read makes the eFuse manager's setup fail. It still exists afterwards, but
// the patch manager is never built, so open returns at the first failing manager.
TEST_F(KoraDeviceInterfaceTest, FailingManagerIsPassedOnAndCloseReleasesWhatWasMade) {
  devlist::editController(0, [](qzsim::ControllerState& state) {
    qzsim::Fault fault;
    fault.code = IOCTL_KORA_READ_EFUSE_PATCH;
    state.faults.add(fault);
  });
  EXPECT_EQ(device.open(3, 0, 0), RESULT_ERROR);
  EXPECT_NE(device.getEFuseManager(), nullptr);
  EXPECT_EQ(device.getPatchManager(), nullptr);
  device.close();
  EXPECT_EQ(device.getEFuseManager(), nullptr);
}

TEST_F(KoraDeviceInterfaceTest, ClosedLinkFailsRequestsUntilTheControllerIsBoundAgain) {
  ASSERT_EQ(device.open(3, 0, 0), RESULT_OK);
  KoraDriverInterface_Win* driver = device.getDriverInterface();
  KoraEFuseManager* efuse = device.getEFuseManager();
  uint32_t value = 0;

  // closeDriver returns 0 and leaves the driver object in place; requests on it then fail.
  EXPECT_EQ(device.closeDriver(), 0);
  EXPECT_EQ(driver->readGMacReg(0x1004, &value), RESULT_ERROR);
  // The restart of the LED Control page: the controller moves to another link.
  ASSERT_EQ(qzsim::SimApi::setControllerEnabled(0, false), qzsim::SimStatus::Ok);
  // The controller is disabled while its link index changes to 5, then enabled again. openDriver
  // must find it by location on the new link.
  devlist::editController(0, [](qzsim::ControllerState& state) { state.driver.linkIndex = 5; });
  ASSERT_EQ(qzsim::SimApi::setControllerEnabled(0, true), qzsim::SimStatus::Ok);
  ASSERT_EQ(device.openDriver(), RESULT_OK);
  EXPECT_EQ(device.getDriverInterface(), driver) << "the same driver object";
  EXPECT_EQ(device.getEFuseManager(), efuse) << "the managers stay";
  EXPECT_EQ(driver->readGMacReg(0x1004, &value), RESULT_OK);
}

// With the controller left disabled, openDriver finds no link and returns NOT_APPLICABLE. The
// managers remain, but every request through them fails.
TEST_F(KoraDeviceInterfaceTest, ControllerThatDoesNotComeBackLeavesTheLinkClosedAndManagersFailing) {
  ASSERT_EQ(device.open(3, 0, 0), RESULT_OK);
  EXPECT_EQ(device.closeDriver(), 0);
  ASSERT_EQ(qzsim::SimApi::setControllerEnabled(0, false), qzsim::SimStatus::Ok);
  EXPECT_EQ(device.openDriver(), RESULT_NOT_APPLICABLE);
  ASSERT_NE(device.getEFuseManager(), nullptr);
  ASSERT_NE(device.getLEDManager(), nullptr);
  EXPECT_FALSE(device.getDriverInterface()->isOpen());
  uint8_t mac[6] = {1, 2, 3, 4, 5, 6};
  // The failed read must leave the caller's buffer as it was: mac[0] stays 1.
  EXPECT_EQ(device.getDriverInterface()->readMacAddress(mac), RESULT_ERROR);
  EXPECT_EQ(mac[0], 1);
  EXPECT_EQ(device.closeDriver(), 0) << "closing a closed link is harmless";
}

} // namespace
