// qzsim devices: machines that exercise the device list and the binding, made
// by the tool and seen by the library.
#include <gtest/gtest.h>

#include <string>

#include "DeviceManager.h"
#include "KoraDeviceInterface.h"
#include "KoraDeviceManager_Win.h"
#include "KoraDriverInterface_Win.h"
#include "TempSimRoot.h"

namespace {

// Runs qzsim from the build's bin folder with the given arguments and returns its exit status,
// with the output in out.
int qzsim(const std::string& args, std::string& out) {
  return qztest::runCommand(std::string(QZ_BIN_DIR) + "/qzsim " + args, out, true);
}

TEST(QzsimDevices, MixedMachineBindsByLocationAndKeepsUnboundEntries) {
  qztest::TempSimRoot root;
  std::string out;
  ASSERT_EQ(qzsim("devices mixed", out), 0) << out;
  EXPECT_NE(out.find("Initialized 4 controllers"), std::string::npos) << out;

  KoraDeviceManager_Win manager;
  ASSERT_EQ(manager.initialize(), 0);
  ASSERT_EQ(manager.getDeviceCount(), 4u);
  // For each of the first two entries, the location in the device list must equal the one the
  // bound driver reports, which is how binding by location is checked.
  for (uint8_t i = 0; i < 2; ++i) {
    KoraDeviceInterface* device = manager.getDeviceInterface(i);
    ASSERT_NE(device, nullptr) << int(i);
    std::wstring listed, reported;
    ASSERT_EQ(manager.getLocationInfo(i, listed), 0);
    ASSERT_EQ(device->getDriverInterface()->readLocation(reported), RESULT_OK);
    EXPECT_EQ(reported, listed);
  }
  EXPECT_EQ(manager.getDeviceInterface(2), nullptr) << "no link serves it";
  EXPECT_EQ(manager.getDeviceInterface(3), nullptr) << "its location does not parse";
  std::wstring location;
  // Entry 3 stays in the list with its location text, even though no device interface is made for
  // it.
  ASSERT_EQ(manager.getLocationInfo(3, location), 0);
  EXPECT_EQ(location, L"PCI slot 6");
  manager.release();

  // A second run finds the machine, exits 1 and points at --force. With --force the machine is
  // made again.
  EXPECT_EQ(qzsim("devices mixed", out), 1) << "an existing machine is kept";
  EXPECT_NE(out.find("--force"), std::string::npos) << out;
  EXPECT_EQ(qzsim("devices mixed --force", out), 0) << out;
}

TEST(QzsimDevices, AddedDevicesAppearWhereAskedWithTheirProperties) {
  qztest::TempSimRoot root;
  std::string out;
  // 260 entries go to the front, so entries 0..259 are the bridges. The second add, without
  // --front, is read back as the last entry.
  ASSERT_EQ(qzsim("devices add --count 260 --front --id 'PCI\\VEN_0005&DEV_0002' --id 'PCI\\VEN_0005' "
                  "--description 'Bridge' --no-friendly-name --enumerator PCI",
                  out),
            0)
      << out;
  ASSERT_EQ(qzsim("devices add --problem 22 --description 'Parked device' --friendly-name 'Parked'", out), 0) << out;

  DeviceManager list;
  ASSERT_EQ(list.enumerateDevices(), 0);
  // More than 261, because the root's own entries come on top of the 261 added.
  ASSERT_GT(list.getDeviceCount(), 261u);
  std::wstring text = L"kept";
  // Entry 259 was added with --no-friendly-name, so the call fails with -1 and leaves the string
  // as it was.
  EXPECT_EQ(list.getFriendlyName(259, text), -1);
  EXPECT_EQ(text, L"kept");
  ASSERT_EQ(list.getHardwareId(259, text), 0);
  EXPECT_EQ(text, L"PCI\\VEN_0005&DEV_0002");
  ASSERT_EQ(list.getDeviceDescription(list.getDeviceCount() - 1, text), 0);
  EXPECT_EQ(text, L"Parked device");
  BOOL enabled = TRUE;
  ASSERT_EQ(list.isDeviceEnabled(list.getDeviceCount() - 1, &enabled), 0);
  EXPECT_FALSE(enabled);

  KoraDeviceManager_Win manager;
  ASSERT_EQ(manager.initialize(), 0);
  // None of the added entries counts as a controller, so the manager still finds one.
  EXPECT_EQ(manager.getDeviceCount(), 1u);
  EXPECT_NE(manager.getDeviceInterface(0), nullptr);
  manager.release();
}

TEST(QzsimDevices, BadInputIsRefusedWithStatus2) {
  qztest::TempSimRoot root;
  std::string out;
  const struct {
    const char* args;
    const char* message;
  } cases[] = {{"devices", "devices takes 'add' or 'mixed'"},
               {"devices remove", "unknown 'remove'"},
               {"devices add --count 0", "--count takes a number"},
               {"devices add --count", "lacks its value"},
               {"devices add --colour red", "unknown option '--colour'"},
               {"devices mixed now", "unexpected 'now'"}};
  for (const auto& c : cases) {
    // Every malformed command exits with status 2 and names its problem in the output.
    EXPECT_EQ(qzsim(c.args, out), 2) << c.args;
    EXPECT_NE(out.find(c.message), std::string::npos) << c.args << ": " << out;
  }
}

} // namespace
