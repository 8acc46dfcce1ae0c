// Counting the maker's controllers and restarting the one under test, against
// the virtual controller's device list.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "CaseName.h"
#include "StdoutCapture.h"
#include "ControllerRestart.h"
#include "DeviceManager.h"
#include "FrameExchange.h"
#include "KoraDeviceManager.h"
#include "KoraDeviceWin.h"
#include "LoopwardenRunner.h"
#include "ProgramState.h"
#include "ScopedEnv.h"

namespace {

using namespace loopwarden;
using lwtest::qzsim;

// The member is built with the fixture, before SetUp runs, so each test's waits run on the model's
// clock.
class ControllerRestartTest : public lwtest::ControllerFixture {
protected:
  qztest::ScopedEnv m_virtualSleep{"QZ6295_SIM_SLEEP", "virtual"};
};

// The fixture's single controller gives 1; three initialized and added give 3; renaming controller
// 1 with the maker's name in lower case drops it from the count.
TEST_F(ControllerRestartTest, CountsPresentDevicesThatNameTheMaker) {
  EXPECT_EQ(1, get_nic_count());
  qzsim("init --controllers 3 --force");
  qzsim("devices add");
  EXPECT_EQ(3, get_nic_count());
  qzsim("set 1 description \"kelvarine QZ6295 PCI-E Gigabit Ethernet Controller\"");
  EXPECT_EQ(2, get_nic_count()) << "the maker's name is matched case-sensitively";
}

// One hardware id to put first in controller 0's list, and whether the manager should find the
// controller by it.
struct IdCase {
  const char* id;
  bool found;
};

class ControllerIdTest : public ControllerRestartTest, public ::testing::WithParamInterface<IdCase> {};

TEST_P(ControllerIdTest, FindsTheControllerByItsFirstHardwareId) {
  // The second id is the same for every case, so the outcome rests on the first alone: an id that
  // extends the searched one is found, a shorter or different one is not.
  qzsim(std::string("set 0 hardware-ids \"") + GetParam().id + "\" PCI\\\\VEN_C4E7\\&DEV_6295\\&CC_0200");
  KoraDeviceManager manager;
  // initialize gives 0 when it finds the controller and -1 when it does not.
  EXPECT_EQ(GetParam().found ? 0 : -1, manager.initialize());
}

INSTANTIATE_TEST_SUITE_P(Ids, ControllerIdTest,
                         ::testing::Values(IdCase{"PCI\\VEN_C4E7&DEV_6295", true},
                                           IdCase{"PCI\\VEN_C4E7&DEV_6296", false},
                                           IdCase{"PCI\\VEN_C4E7&DEV_6295&SUBSYS_00000000", true},
                                           IdCase{"PCI\\VEN_C4E7&DEV_629", false}),
                         [](const ::testing::TestParamInfo<IdCase>& info) { return qztest::caseName(info.param.id); });

// Controller 1 gets the lower position and a location of its own; reading that location back shows
// the manager picked controller 1 rather than controller 0.
TEST_F(ControllerRestartTest, TheControllerFirstInTheListIsRestarted) {
  qzsim("init --controllers 2 --force");
  qzsim("set 0 position 20");
  qzsim("set 1 position 10");
  qzsim("set 1 location \"PCI bus 7, device 0, function 0\"");
  KoraDeviceManager manager;
  ASSERT_EQ(0, manager.initialize());
  std::wstring location;
  ASSERT_EQ(0, manager.getLocationInfo(location));
  EXPECT_EQ(L"PCI bus 7, device 0, function 0", location);
}

TEST_F(ControllerRestartTest, RestartGivesAnOpenDeviceOnTheNewDriver) {
  KoraDeviceWin* device = new KoraDeviceWin;
  ASSERT_TRUE(device->openDevice());
  // try_to_restart_test takes the pointer's address, so it may change what the caller holds; here
  // it gives 0 and a device whose register reads still work.
  EXPECT_EQ(0, try_to_restart_test(&device));
  ASSERT_NE(nullptr, device);
  uint32_t value = 0;
  EXPECT_TRUE(device->ioctlReadGmacReg(0x1004, &value));
  delete device;
  EXPECT_NE(std::string::npos, qzsim("show 0").find("driver start 2"));

  // Starting from a null pointer it still ends with 0 and a device, which the test then owns and
  // deletes.
  KoraDeviceWin* none = nullptr;
  EXPECT_EQ(0, try_to_restart_test(&none));
  EXPECT_NE(nullptr, none);
  delete none;
}

TEST_F(ControllerRestartTest, NoControllerLeavesNoDevice) {
  // With a hardware id the manager does not look for, the restart finds nothing, returns -1 and
  // sets the caller's pointer to null.
  qzsim("set 0 hardware-ids PCI\\\\VEN_0004\\&DEV_0004");
  KoraDeviceWin* device = new KoraDeviceWin;
  EXPECT_EQ(-1, try_to_restart_test(&device));
  EXPECT_EQ(nullptr, device);
}

TEST_F(ControllerRestartTest, ControllerThatDoesNotComeBackLeavesAClosedDevice) {
  // With this fault the controller does not come back from the restart: the call gives -1 and a
  // device that exists but is closed.
  qzsim("fault 0 enable");
  KoraDeviceWin* device = nullptr;
  qztest::StdoutCapture printed;
  EXPECT_EQ(-1, try_to_restart_test(&device));
  const std::string out = printed.text();
  ASSERT_NE(nullptr, device);
  EXPECT_FALSE(device->isDeviceOpen());
  // Position 0: the open's error is the first thing printed.
  EXPECT_EQ(0u, out.find("cannot open device, error=")) << out;
  delete device;
}

// Escape pressed before the first frame: nothing is sent and the test fails.
TEST(FrameLoopTest, EscapeEndsTheLoopBeforeTheFirstFrame) {
  KoraDeviceWin device;
  AppAdapter context{};
  // The poll reports Escape at once, so the loop stops before its first frame; the poll and the
  // verbose level are program-wide, so both are put back right after the call, before any check.
  setEscapePoll([] { return true; });
  g_verbose = 1;
  qztest::StdoutCapture printed;
  const int result = txRxPackets(device, &context);
  const std::string out = printed.text();
  setEscapePoll(nullptr);
  g_verbose = 0;
  EXPECT_EQ(1, result);
  EXPECT_EQ("5.Tx/Rx packets.failed.\n6.Verify packets...", out);
  EXPECT_EQ(nullptr, g_pcapHandle) << "no capture was opened";
}

} // namespace
