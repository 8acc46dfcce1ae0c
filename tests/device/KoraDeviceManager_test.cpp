// The device manager over the virtual machine: controllers found by hardware
// ID, bound to their links by location, addressed by an 8-bit device index.
#include <gtest/gtest.h>

#include <string>

#include "DeviceListSupport.h"
#include "KoraDeviceInterface.h"
#include "KoraDeviceManager_Win.h"
#include "KoraDriverInterface_Win.h"
#include "KoraEFuseManager.h"
#include "SimRequest.h"
#include "TempSimRoot.h"

namespace {

// TearDown releases the manager so no device list or open link carries into the next test.
class KoraDeviceManagerTest : public testing::Test {
protected:
  void TearDown() override {
    manager.release();
  }

  // Points a controller at a given driver link index in the simulated state.
  static void setLink(int controller, int link) {
    devlist::editController(controller, [link](qzsim::ControllerState& state) { state.driver.linkIndex = link; });
  }
  // Replaces the location text the device list reports for a controller.
  static void setLocation(int controller, const std::wstring& location) {
    devlist::editController(controller, [&location](qzsim::ControllerState& state) { state.device.location = location; });
  }
  // Returns "(none)" for a null device or a failed location read. An unbound controller then fails
  // the comparison with a message instead of dereferencing null.
  static std::wstring linkLocation(KoraDeviceInterface* device) {
    std::wstring text;
    if (device == nullptr || device->getDriverInterface()->readLocation(text) != RESULT_OK) {
      return L"(none)";
    }
    return text;
  }

  qztest::TempSimRoot root;
  KoraDeviceManager_Win manager;
};

// With no controller, initialize returns -1. Every per-index query then returns -1 or null and
// leaves its output argument unchanged.
TEST_F(KoraDeviceManagerTest, NoControllerFailsAndEveryIndexIsRefused) {
  devlist::makeControllers(0);
  EXPECT_EQ(manager.initialize(), -1);
  EXPECT_EQ(manager.getDeviceCount(), 0u);
  std::wstring text = L"unchanged";
  uint16_t busDevFn = 0x1234;
  EXPECT_EQ(manager.getFriendlyName(0, text), -1);
  EXPECT_EQ(manager.getHardwareId(0, text), -1);
  EXPECT_EQ(manager.getDriverVersion(0, text), -1);
  EXPECT_EQ(manager.getLocationInfo(0, text), -1);
  EXPECT_EQ(text, L"unchanged");
  EXPECT_EQ(manager.getBusDevFn(0, &busDevFn), -1);
  EXPECT_EQ(busDevFn, 0x1234);
  EXPECT_EQ(manager.getDeviceInterface(0), nullptr);
  EXPECT_EQ(manager.restartDevice(0), -1);
}

// The links are deliberately out of order (7, 0, 19). Each controller must still end up on the
// link whose reported location equals its own.
TEST_F(KoraDeviceManagerTest, ControllersBindToTheLinkReportingTheirLocationWhateverTheLinkOrder) {
  devlist::makeControllers(3);
  setLink(0, 7);
  setLink(1, 0);
  setLink(2, 19);
  ASSERT_EQ(manager.initialize(), 0);
  ASSERT_EQ(manager.getDeviceCount(), 3u);
  for (uint8_t i = 0; i < 3; ++i) {
    std::wstring location;
    ASSERT_EQ(manager.getLocationInfo(i, location), 0);
    EXPECT_EQ(linkLocation(manager.getDeviceInterface(i)), location) << "controller " << int(i);
    uint16_t busDevFn = 0;
    ASSERT_EQ(manager.getBusDevFn(i, &busDevFn), 0);
    // Controller i sits at bus 3+i, device 0, function 0. Its devfn byte is 0, so busDevFn is just
    // the bus: 3, 4, 5.
    EXPECT_EQ(busDevFn, 3 + i) << "bus " << 3 + i << ", device 0, function 0";
  }
}

// Link -1 serves no controller. Controller 1 still keeps its list entry and texts, but gets no
// device interface.
TEST_F(KoraDeviceManagerTest, ControllerWithoutLinkKeepsItsEntryAndTexts) {
  devlist::makeControllers(2);
  setLink(1, -1);
  ASSERT_EQ(manager.initialize(), 0);
  ASSERT_EQ(manager.getDeviceCount(), 2u);
  EXPECT_NE(manager.getDeviceInterface(0), nullptr);
  EXPECT_EQ(manager.getDeviceInterface(1), nullptr);
  std::wstring name;
  ASSERT_EQ(manager.getFriendlyName(1, name), 0);
  EXPECT_EQ(name, *devlist::controller(1).device.friendlyName);
  uint16_t busDevFn = 0;
  ASSERT_EQ(manager.getBusDevFn(1, &busDevFn), 0);
  // Controller 1 is at bus 4, device 0, function 0: bus 4 in the low byte and devfn 0 in the high
  // byte gives 0x0004.
  EXPECT_EQ(busDevFn, 0x0004);
  // Index 2 equals the count of 2, so it is out of range and yields null.
  EXPECT_EQ(manager.getDeviceInterface(2), nullptr);
}

// "Slot A" cannot be parsed into bus, device and function. The entry stays, with busDevFn 0 and no
// device, while controller 1 still binds normally.
TEST_F(KoraDeviceManagerTest, UnparsableLocationGivesAnEntryWithoutDeviceAtBusZero) {
  devlist::makeControllers(2);
  setLocation(0, L"Slot A");
  ASSERT_EQ(manager.initialize(), 0);
  ASSERT_EQ(manager.getDeviceCount(), 2u);
  EXPECT_EQ(manager.getDeviceInterface(0), nullptr);
  uint16_t busDevFn = 0xFFFF;
  ASSERT_EQ(manager.getBusDevFn(0, &busDevFn), 0);
  EXPECT_EQ(busDevFn, 0);
  EXPECT_EQ(linkLocation(manager.getDeviceInterface(1)), L"PCI bus 4, device 0, function 0");
}

TEST_F(KoraDeviceManagerTest, BusDevFnPutsBusLowAndDevfnHigh) {
  setLocation(0, L"PCI bus 2, device 0, function 1");
  ASSERT_EQ(manager.initialize(), 0);
  uint16_t busDevFn = 0;
  ASSERT_EQ(manager.getBusDevFn(0, &busDevFn), 0);
  // devfn = (device & 0x1F) | (function << 5) = 0 | (1 << 5) = 0x20. Shifted into the high byte
  // with bus 2 below it, that gives 0x2002.
  EXPECT_EQ(busDevFn, 0x2002);
  EXPECT_NE(manager.getDeviceInterface(0), nullptr) << "the driver reports the same location";
}

// A lowercase ID, or a matching ID in second place, does not mark a controller. Only "exact",
// whose first ID matches case for case, joins the factory controller.
TEST_F(KoraDeviceManagerTest, OnlyAFirstHardwareIdWithTheExactCaseMarksAController) {
  auto lower = devlist::ordinary(L"lower", {L"pci\\ven_c4e7&dev_6295&subsys_6295c4e7&rev_01"});
  auto second = devlist::ordinary(L"second", {L"PCI\\VEN_0005&DEV_0001", L"PCI\\VEN_C4E7&DEV_6295"});
  auto exact = devlist::ordinary(L"exact", {L"PCI\\VEN_C4E7&DEV_6295"});
  exact.location = L"PCI bus 9, device 1, function 2";
  devlist::add({lower, second, exact});
  ASSERT_EQ(manager.initialize(), 0);
  ASSERT_EQ(manager.getDeviceCount(), 2u) << "the factory controller and the exact ID";
  std::wstring id;
  ASSERT_EQ(manager.getHardwareId(1, id), 0);
  EXPECT_EQ(id, L"PCI\\VEN_C4E7&DEV_6295");
  EXPECT_EQ(manager.getDeviceInterface(1), nullptr) << "no driver link reports its location";
  uint16_t busDevFn = 0;
  ASSERT_EQ(manager.getBusDevFn(1, &busDevFn), 0);
  // Bus 9, device 1, function 2: devfn = 1 | (2 << 5) = 0x41, so busDevFn = 0x4109.
  EXPECT_EQ(busDevFn, 9 | (((1 & 0x1F) | (2 << 5)) << 8));
}

// Three hundred ordinary entries place the controller beyond list position 255. Each text must
// still equal what controller 0's own entry holds.
TEST_F(KoraDeviceManagerTest, ControllerBeyondListPosition255ReadsItsOwnTexts) {
  std::vector<qzsim::DeviceEntry> many;
  for (int i = 0; i < 300; ++i) {
    many.push_back(devlist::ordinary(std::to_wstring(i)));
  }
  devlist::add(many, true);
  ASSERT_EQ(manager.initialize(), 0);
  ASSERT_EQ(manager.getDeviceCount(), 1u);
  const auto entry = devlist::controller(0).device;
  std::wstring text;
  ASSERT_EQ(manager.getFriendlyName(0, text), 0);
  EXPECT_EQ(text, *entry.friendlyName);
  ASSERT_EQ(manager.getHardwareId(0, text), 0);
  EXPECT_EQ(text, entry.hardwareIds[0]);
  ASSERT_EQ(manager.getLocationInfo(0, text), 0);
  EXPECT_EQ(text, entry.location);
  ASSERT_EQ(manager.getDriverVersion(0, text), 0);
  EXPECT_EQ(text, entry.driverVersion);
  EXPECT_NE(manager.getDeviceInterface(0), nullptr);
}

// Index 1 equals the count of one controller, so restart refuses it before touching the driver:
// enabled and startCount both stay as they were.
TEST_F(KoraDeviceManagerTest, RestartWithIndexAtTheCountDisablesNothing) {
  ASSERT_EQ(manager.initialize(), 0);
  const uint64_t starts = devlist::controller(0).driver.startCount;
  EXPECT_EQ(manager.restartDevice(1), -1);
  EXPECT_TRUE(devlist::controller(0).driver.enabled);
  EXPECT_EQ(devlist::controller(0).driver.startCount, starts);
}

// A restart starts the driver once more (startCount + 1). The device's old handle then fails until
// closeDriver and openDriver bind it anew.
TEST_F(KoraDeviceManagerTest, RestartStartsTheDriverAgainAndTheOldLinkNoLongerServes) {
  ASSERT_EQ(manager.initialize(), 0);
  KoraDeviceInterface* device = manager.getDeviceInterface(0);
  ASSERT_NE(device, nullptr);
  const uint64_t starts = devlist::controller(0).driver.startCount;
  EXPECT_EQ(manager.restartDevice(0), 0);
  EXPECT_TRUE(devlist::controller(0).driver.enabled);
  EXPECT_EQ(devlist::controller(0).driver.startCount, starts + 1);
  uint32_t value = 0;
  EXPECT_EQ(device->getDriverInterface()->readGMacReg(0x1004, &value), RESULT_ERROR);
  ASSERT_EQ(device->closeDriver(), 0);
  ASSERT_EQ(device->openDriver(), RESULT_OK);
  EXPECT_EQ(device->getDriverInterface()->readGMacReg(0x1004, &value), RESULT_OK);
}

// A faulted disable makes restart fail without starting the driver again. A faulted enable returns
// -2 and leaves the controller disabled, which shows the disable step did run.
TEST_F(KoraDeviceManagerTest, RestartFailsWhenEitherStepFailsAndStillRunsTheEnableStep) {
  ASSERT_EQ(manager.initialize(), 0);
  devlist::editController(0, [](qzsim::ControllerState& state) {
    qzsim::Fault fault;
    fault.kind = "disable";
    state.faults.add(fault);
  });
  const uint64_t starts = devlist::controller(0).driver.startCount;
  EXPECT_NE(manager.restartDevice(0), 0) << "the controller was never disabled";
  EXPECT_TRUE(devlist::controller(0).driver.enabled);
  EXPECT_EQ(devlist::controller(0).driver.startCount, starts);

  devlist::editController(0, [](qzsim::ControllerState& state) {
    state.faults.clear();
    qzsim::Fault fault;
    fault.kind = "enable";
    state.faults.add(fault);
  });
  EXPECT_EQ(manager.restartDevice(0), -2);
  EXPECT_FALSE(devlist::controller(0).driver.enabled);
}

// A second initialize rebuilds the list from the two current controllers rather than adding to the
// earlier one. After release the count is 0 and every index yields null.
TEST_F(KoraDeviceManagerTest, InitializingAgainStartsFromAFreshList) {
  ASSERT_EQ(manager.initialize(), 0);
  devlist::makeControllers(2);
  ASSERT_EQ(manager.initialize(), 0);
  EXPECT_EQ(manager.getDeviceCount(), 2u);
  manager.release();
  EXPECT_EQ(manager.getDeviceCount(), 0u);
  EXPECT_EQ(manager.getDeviceInterface(0), nullptr);
}

// getInstance returns the same object on every call. It starts with no devices and finds the
// single controller of a fresh root once initialized.
TEST(KoraDeviceManagerInstance, OneUninitializedInstanceForTheProcess) {
  qztest::TempSimRoot root;
  KoraDeviceManager_Win* first = KoraDeviceManager_Win::getInstance();
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(KoraDeviceManager_Win::getInstance(), first);
  EXPECT_EQ(first->getDeviceCount(), 0u);
  ASSERT_EQ(first->initialize(), 0);
  EXPECT_EQ(KoraDeviceManager_Win::getInstance()->getDeviceCount(), 1u);
  first->release();
}

} // namespace
