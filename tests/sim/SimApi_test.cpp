// The virtual controller's interface to the stand-ins: the device list and
// enabling / disabling with the driver's start-up.
#include <gtest/gtest.h>

#include "DriverStartup.h"
#include "SimApi.h"
#include "ScopedEnv.h"
#include "SimRoot.h"
#include "SimTestSupport.h"
#include "TempSimRoot.h"

namespace {

using namespace qzsim;

TEST(SimRoot, FollowsTheVariablesInOrder) {
  // HOME holds for the whole test, and each block sets and restores the other two variables.
  qztest::ScopedEnv home("HOME", "/home/tester");
  {
    qztest::ScopedEnv sim("QZ6295_SIM_ROOT", "/srv/sim");
    qztest::ScopedEnv xdg("XDG_STATE_HOME", "/xdg");
    // QZ6295_SIM_ROOT wins when set. An empty value counts as unset, so the next blocks fall back
    // to XDG_STATE_HOME plus /qz6295-sim, then to HOME plus /.local/state/qz6295-sim.
    EXPECT_EQ(SimRoot::defaultPath(), "/srv/sim");
    EXPECT_EQ(SimApi::systemDirectory(), "/srv/sim/system32");
  }
  {
    qztest::ScopedEnv sim("QZ6295_SIM_ROOT", "");
    qztest::ScopedEnv xdg("XDG_STATE_HOME", "/xdg");
    EXPECT_EQ(SimRoot::defaultPath(), "/xdg/qz6295-sim");
  }
  {
    qztest::ScopedEnv sim("QZ6295_SIM_ROOT", "");
    qztest::ScopedEnv xdg("XDG_STATE_HOME", "");
    EXPECT_EQ(SimRoot::defaultPath(), "/home/tester/.local/state/qz6295-sim");
  }
}

TEST(SimApi, DeviceListHoldsControllersAmongOrdinaryDevicesInOrder) {
  qztest::TempSimRoot root;
  ASSERT_TRUE(StateStore().open().initialize(2));
  // Moving controller 1 to position 1 makes it list before controller 0, as checked at the end.
  simtest::editController(1, [](ControllerState& s) { s.device.position = 1; });
  ASSERT_EQ(SimApi::setControllerEnabled(0, false), SimStatus::Ok);
  std::vector<DeviceEntry> entries;
  ASSERT_EQ(SimApi::listDevices(entries), SimStatus::Ok);
  ASSERT_GE(entries.size(), 5u);
  int previous = -1;
  std::vector<int> controllers;
  size_t ordinary = 0;
  for (const DeviceEntry& e : entries) {
    // Entries come sorted by position, with ties allowed.
    EXPECT_GE(e.position, previous);
    previous = e.position;
    if (e.controller >= 0) {
      controllers.push_back(e.controller);
      EXPECT_NE(e.hardwareIds.at(0).find(L"PCI\\VEN_C4E7&DEV_6295"), std::wstring::npos);
      // The disabled controller 0 reports problem code 22 and enabled false. Controller 1 reports
      // 0 and stays enabled.
      EXPECT_EQ(e.problemCode, e.controller == 0 ? 22u : 0u);
      EXPECT_EQ(e.enabled, e.controller != 0);
    } else {
      ++ordinary;
      // Only controllers carry the maker's vendor ID.
      EXPECT_EQ(e.hardwareIds.at(0).find(L"VEN_C4E7"), std::wstring::npos);
    }
  }
  EXPECT_EQ(controllers, (std::vector<int>{1, 0}));
  EXPECT_GE(ordinary, 3u);
}

TEST(SimApi, EnablingRunsTheDriversStartUp) {
  qztest::TempSimRoot root;
  simtest::editController(0, [](ControllerState& s) {
    s.efuse.burnItem(0, 0x1188, 0x10111);
    s.efuse.burnItem(1, 0x2000, 1);
    // The same address is burned twice; start-up applies the later item, so the register reads
    // 0x1003F.
    s.efuse.burnItem(2, 0x1188, 0x1003F);  // newest for 0x1188
    s.efuse.burnItem(3, 0x1004, 0x16);
    s.driver.diagnostic = true;
    s.driver.normalMode = 0;
    s.phy.writeMii(0, 0x4140, 0);
  });
  // Enabling a controller that is already enabled runs no start-up, so the diagnostic flag
  // survives. Only the disable and enable that follow run it.
  ASSERT_EQ(SimApi::setControllerEnabled(0, true), SimStatus::Ok);  // already enabled: nothing runs
  EXPECT_TRUE(simtest::loadController(0).driver.diagnostic);
  ASSERT_EQ(SimApi::setControllerEnabled(0, false), SimStatus::Ok);
  ASSERT_EQ(SimApi::setControllerEnabled(0, true), SimStatus::Ok);
  const ControllerState s = simtest::loadController(0);
  EXPECT_EQ(s.gmac.registers().read(0x1188), 0x1003Fu);
  EXPECT_EQ(s.gmac.registers().read(0x2000), 1u);
  // 0x1016 was burned, but the read still reflects the link status passed in, giving 0x17.
  EXPECT_EQ(s.gmac.read(0x1004, LinkStatus{true, LinkRate::M1000}), 0x17u) << "0x1004 still follows the PHY";
  EXPECT_FALSE(s.driver.diagnostic);
  EXPECT_EQ(s.driver.normalMode, 1u);
  EXPECT_EQ(s.phy.readMii(0, 0), 0x1140u);
  // Two starts are counted.
  EXPECT_EQ(s.driver.startCount, 2u);
}

TEST(SimApi, InjectedEnableAndDisableFailuresChangeNothing) {
  qztest::TempSimRoot root;
  Fault fault;
  fault.kind = "disable";
  fault.nth = 1;
  simtest::editController(0, [&](ControllerState& s) { s.faults.add(fault); });
  // The fault with nth 1 refuses the first disable and leaves the controller enabled; the second
  // disable goes through.
  EXPECT_EQ(SimApi::setControllerEnabled(0, false), SimStatus::Refused);
  EXPECT_TRUE(simtest::loadController(0).driver.enabled);
  EXPECT_EQ(SimApi::setControllerEnabled(0, false), SimStatus::Ok);
  // Index 7 is not a controller in the default root.
  EXPECT_EQ(SimApi::setControllerEnabled(7, false), SimStatus::NotFound);
}

TEST(SimApi, ARootWithoutControllersOpensNoLink) {
  qztest::TempSimRoot root;
  ASSERT_TRUE(StateStore().open().initialize(0));
  LinkBinding binding;
  EXPECT_EQ(SimApi::openLink(L"\\\\.\\KoraGmac0", binding), SimStatus::NotFound);
  std::vector<DeviceEntry> entries;
  ASSERT_EQ(SimApi::listDevices(entries), SimStatus::Ok);
  for (const DeviceEntry& e : entries) {
    // A negative controller index marks an ordinary device, so with no controllers every entry is
    // ordinary.
    EXPECT_LT(e.controller, 0);
  }
}

TEST(SimApi, LinkIndexesNeedNotFollowTheControllerOrder) {
  qztest::TempSimRoot root;
  ASSERT_TRUE(StateStore().open().initialize(3));
  simtest::editController(0, [](ControllerState& s) { s.driver.linkIndex = 2; });
  simtest::editController(1, [](ControllerState& s) { s.driver.linkIndex = -1; });
  simtest::editController(2, [](ControllerState& s) { s.driver.linkIndex = 0; });
  LinkBinding binding;
  // Link names are resolved through driver.linkIndex, not the controller index: link 0 is
  // controller 2 and link 2 is controller 0.
  ASSERT_EQ(SimApi::openLink(L"\\\\.\\KoraGmac0", binding), SimStatus::Ok);
  EXPECT_EQ(binding.controller, 2);
  ASSERT_EQ(SimApi::openLink(L"\\\\.\\KoraGmac2", binding), SimStatus::Ok);
  EXPECT_EQ(binding.controller, 0);
  // No controller has linkIndex 1, since -1 gives controller 1 no link.
  EXPECT_EQ(SimApi::openLink(L"\\\\.\\KoraGmac1", binding), SimStatus::NotFound);
}

} // namespace
