// The SetupAPI device list over the virtual machine: a snapshot addressed by
// position, with live problem codes and enabling/disabling.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "DeviceListSupport.h"
#include "DeviceManager.h"
#include "ScopedEnv.h"
#include "TempSimRoot.h"
#include "qz/win32.h"

namespace {

// find matches this as a substring of the first hardware ID, so it need only be part of that ID.
constexpr wchar_t CONTROLLER_ID[] = L"PCI\\VEN_C4E7&DEV_6295";

// Each test gets its own sim root, so device lists and controller state changed by one test never
// reach another.
class DeviceManagerTest : public testing::Test {
protected:
  // Position of the first device whose first hardware ID contains `id`.
  static size_t find(DeviceManager& manager, const std::wstring& id) {
    // Scans every position and skips those whose getter fails; SIZE_MAX means no match, which
    // callers assert against.
    for (size_t i = 0; i < manager.getDeviceCount(); ++i) {
      std::wstring text;
      if (manager.getHardwareId(i, text) == 0 && text.find(id) != std::wstring::npos) {
        return i;
      }
    }
    return SIZE_MAX;
  }

  qztest::TempSimRoot root;
};

TEST_F(DeviceManagerTest, ControllerIsListedAmongOrdinaryDevicesWithItsProperties) {
  DeviceManager manager;
  ASSERT_EQ(manager.enumerateDevices(), 0);
  // More than one device: the controller sits among the ordinary devices, not alone.
  EXPECT_GT(manager.getDeviceCount(), 1u);
  const size_t index = find(manager, CONTROLLER_ID);
  ASSERT_NE(index, SIZE_MAX);

  const auto& entry = devlist::controller(0).device;
  // At least two IDs, so the next check proves the getter returns only the first rather than all
  // of them.
  ASSERT_GE(entry.hardwareIds.size(), 2u);
  std::wstring text;
  ASSERT_EQ(manager.getHardwareId(index, text), 0);
  EXPECT_EQ(text, entry.hardwareIds[0]) << "only the first of the IDs";
  ASSERT_EQ(manager.getDeviceDescription(index, text), 0);
  EXPECT_NE(text.find(L"Kelvarine"), std::wstring::npos);
  ASSERT_EQ(manager.getLocationInfo(index, text), 0);
  EXPECT_EQ(text, L"PCI bus 3, device 0, function 0");
  ASSERT_EQ(manager.getFriendlyName(index, text), 0);
  EXPECT_EQ(text, *entry.friendlyName);
  ASSERT_EQ(manager.getDriverVersion(index, text), 0);
  EXPECT_EQ(text, entry.driverVersion);
  SP_DEVINFO_DATA data{};
  ASSERT_EQ(manager.getDeviceInfoData(index, &data), 0);
  EXPECT_EQ(data.cbSize, 32u);
}

TEST_F(DeviceManagerTest, EveryGetterReadsTheDeviceAtItsFullIndexBeyond255) {
  std::vector<qzsim::DeviceEntry> many;
  // The 300 devices placed at the front push later positions past 255, so a getter that kept only
  // a byte of the index would read the wrong device; index 256 cut to 8 bits would be 0.
  for (int i = 0; i < 300; ++i) {
    many.push_back(devlist::ordinary(std::to_wstring(i)));
  }
  devlist::add(many, true);
  DeviceManager manager;
  ASSERT_EQ(manager.enumerateDevices(), 0);
  ASSERT_GT(manager.getDeviceCount(), 300u);

  std::wstring text;
  ASSERT_EQ(manager.getFriendlyName(256, text), 0);
  EXPECT_EQ(text, L"Friendly 256");
  ASSERT_EQ(manager.getDeviceDescription(299, text), 0);
  EXPECT_EQ(text, L"Description of 299");
  ASSERT_EQ(manager.getLocationInfo(257, text), 0);
  EXPECT_EQ(text, L"Location of 257");
  ASSERT_EQ(manager.getDriverVersion(258, text), 0);
  EXPECT_EQ(text, L"1.0.258");
  ASSERT_EQ(manager.getHardwareId(259, text), 0);
  EXPECT_EQ(text, L"ROOT\\259");
  BOOL enabled = FALSE;
  ASSERT_EQ(manager.isDeviceEnabled(260, &enabled), 0);
  EXPECT_TRUE(enabled);

  // With the 300 devices inserted ahead of it, the controller sits at position 300 or later.
  const size_t controller = find(manager, CONTROLLER_ID);
  ASSERT_NE(controller, SIZE_MAX);
  EXPECT_GE(controller, 300u);
  ASSERT_EQ(manager.getFriendlyName(controller, text), 0);
  EXPECT_EQ(text, *devlist::controller(0).device.friendlyName);
}

TEST_F(DeviceManagerTest, OnlyProblemCode22MeansDisabled) {
  // Codes on both sides of 22, plus 0, check that only that exact code reads as disabled.
  const struct {
    uint32_t problem;
    BOOL enabled;
  } cases[] = {{0, TRUE}, {22, FALSE}, {28, TRUE}, {21, TRUE}, {23, TRUE}};
  std::vector<qzsim::DeviceEntry> devices;
  for (const auto& c : cases) {
    auto device = devlist::ordinary(L"problem" + std::to_wstring(c.problem));
    device.problemCode = c.problem;
    devices.push_back(device);
  }
  devlist::add(devices);
  DeviceManager manager;
  ASSERT_EQ(manager.enumerateDevices(), 0);
  for (const auto& c : cases) {
    const size_t index = find(manager, L"ROOT\\problem" + std::to_wstring(c.problem));
    ASSERT_NE(index, SIZE_MAX);
    // 0xFFFF here and 7 below are sentinels that prove the getters overwrite their outputs.
    DWORD code = 0xFFFF;
    ASSERT_EQ(manager.getProblemCode(index, &code), 0);
    EXPECT_EQ(code, c.problem);
    BOOL enabled = 7;
    ASSERT_EQ(manager.isDeviceEnabled(index, &enabled), 0);
    EXPECT_EQ(enabled, c.enabled) << "problem code " << c.problem;
  }
}

TEST_F(DeviceManagerTest, MissingPropertiesFailAndLeaveTheTextAsItWas) {
  auto bare = devlist::ordinary(L"bare");
  bare.friendlyName.reset();
  bare.location.clear();
  bare.driverVersion.clear();
  devlist::add({bare});
  DeviceManager manager;
  ASSERT_EQ(manager.enumerateDevices(), 0);
  const size_t index = find(manager, L"ROOT\\bare");
  ASSERT_NE(index, SIZE_MAX);

  // A failing getter must not touch its output; the sentinel text and the marker pointer prove
  // both kinds of getter leave it alone.
  std::wstring text = L"unchanged";
  EXPECT_EQ(manager.getFriendlyName(index, text), -1);
  EXPECT_EQ(manager.getLocationInfo(index, text), -1);
  EXPECT_EQ(manager.getDriverVersion(index, text), -1);
  EXPECT_EQ(text, L"unchanged");
  // buffer starts out pointing at text as a marker, not as a real allocation; the property calls
  // must fail without replacing it.
  BYTE* buffer = reinterpret_cast<BYTE*>(&text);
  DWORD size = 0;
  EXPECT_EQ(manager.getDeviceProperty(index, &DEVPKEY_Device_FriendlyName, &buffer, &size), -1);
  EXPECT_EQ(manager.getDeviceRegistryProperty(index, SPDRP_FRIENDLYNAME, &buffer, &size), -1);
  EXPECT_EQ(buffer, reinterpret_cast<BYTE*>(&text)) << "no buffer handed out";
}

TEST_F(DeviceManagerTest, PropertyBuffersCarryTheTextWithItsTerminator) {
  DeviceManager manager;
  ASSERT_EQ(manager.enumerateDevices(), 0);
  const size_t index = find(manager, CONTROLLER_ID);
  ASSERT_NE(index, SIZE_MAX);
  const std::wstring description = devlist::controller(0).device.description;

  // Runs the same checks through the property-key path (0) and the registry-property path (1).
  for (int registry = 0; registry < 2; ++registry) {
    BYTE* buffer = nullptr;
    DWORD size = 0;
    const int result = registry ? manager.getDeviceRegistryProperty(index, SPDRP_DEVICEDESC, &buffer, &size)
                                : manager.getDeviceProperty(index, &DEVPKEY_Device_DeviceDesc, &buffer, &size);
    ASSERT_EQ(result, 0);
    ASSERT_NE(buffer, nullptr);
    // The size in bytes counts the terminator: with 2-byte wchar_t, a description of 10 characters
    // gives (10 + 1) * 2 = 22 bytes.
    EXPECT_EQ(size, (description.size() + 1) * sizeof(wchar_t));
    EXPECT_EQ(std::wstring(reinterpret_cast<const wchar_t*>(buffer)), description);
    // Released with delete[], so the getter hands out a new[] allocation that the caller owns.
    delete[] buffer;
  }
}

TEST_F(DeviceManagerTest, IndexAtTheCountIsRefusedEverywhere) {
  // The debug channel goes to a file, so the one line written by the failing setDeviceEnable can
  // be compared exactly.
  devlist::DebugLog log(root.path() / "debug.log");
  DeviceManager manager;
  ASSERT_EQ(manager.enumerateDevices(), 0);
  // count is one past the last valid position, the first index that every getter must refuse.
  const size_t count = manager.getDeviceCount();
  SP_DEVINFO_DATA data{};
  std::wstring text = L"unchanged";
  DWORD code = 5;
  BOOL enabled = 5;
  EXPECT_EQ(manager.getDeviceInfoData(count, &data), -1);
  EXPECT_EQ(manager.getHardwareId(count, text), -1);
  EXPECT_EQ(manager.getFriendlyName(count, text), -1);
  EXPECT_EQ(manager.getProblemCode(count, &code), -1);
  EXPECT_EQ(manager.isDeviceEnabled(count, &enabled), -1);
  EXPECT_EQ(text, L"unchanged");
  EXPECT_EQ(code, 5u);
  EXPECT_EQ(enabled, 5);
  EXPECT_EQ(manager.setDeviceEnable(count, FALSE), -1);
  // Exact equality shows that the getters above failed without writing to the debug channel; only
  // setDeviceEnable wrote its line.
  EXPECT_EQ(log.text(), "[Kelvarine] [DeviceManager] [setDeviceEnable] getDeviceInfoData failed.\n");
}

TEST_F(DeviceManagerTest, UnusableDeviceListGivesNoSnapshot) {
  const std::filesystem::path blocker = root.path() / "not-a-folder";
  // A plain file stands where a folder should be; pointing the root beneath it makes the store
  // unusable.
  std::ofstream(blocker) << "x";
  qztest::ScopedEnv unusableRoot("QZ6295_SIM_ROOT", (blocker / "root").c_str());
  DeviceManager manager;
  EXPECT_EQ(manager.enumerateDevices(), -1);
  EXPECT_EQ(manager.getDeviceCount(), 0u);
  std::wstring text = L"unchanged";
  EXPECT_EQ(manager.getHardwareId(0, text), -1);
  // The SetupAPI call itself also fails, with ERROR_GEN_FAILURE, under the unusable root.
  EXPECT_EQ(SetupDiGetClassDevsW(nullptr, nullptr, nullptr, DIGCF_PRESENT | DIGCF_ALLCLASSES), INVALID_HANDLE_VALUE);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_GEN_FAILURE));
}

TEST_F(DeviceManagerTest, EnumeratingAgainTakesAFreshSnapshot) {
  DeviceManager manager;
  ASSERT_EQ(manager.enumerateDevices(), 0);
  const size_t before = manager.getDeviceCount();
  devlist::add({devlist::ordinary(L"late")});
  // A device added after enumerating is not in the held snapshot until enumerateDevices runs
  // again.
  EXPECT_EQ(manager.getDeviceCount(), before) << "a snapshot does not follow arrivals";
  EXPECT_EQ(find(manager, L"ROOT\\late"), SIZE_MAX);
  ASSERT_EQ(manager.enumerateDevices(), 0);
  EXPECT_EQ(manager.getDeviceCount(), before + 1);
  EXPECT_NE(find(manager, L"ROOT\\late"), SIZE_MAX);
  // release drops the snapshot and leaves a count of 0.
  manager.release();
  EXPECT_EQ(manager.getDeviceCount(), 0u);
}

TEST_F(DeviceManagerTest, DisablingTheControllerFailsItsLinkAndEnablingStartsItsDriverAgain) {
  DeviceManager manager;
  ASSERT_EQ(manager.enumerateDevices(), 0);
  const size_t index = find(manager, CONTROLLER_ID);
  ASSERT_NE(index, SIZE_MAX);
  // startCount before the toggle; enabling again must raise it by exactly one.
  const uint64_t starts = devlist::controller(0).driver.startCount;
  auto openLink = [] {
    // Opening the controller's driver link shows whether its driver is running, so success tracks
    // the enable state.
    HANDLE link = CreateFileW(L"\\\\.\\KoraGmac0", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                              nullptr, OPEN_EXISTING, 0, nullptr);
    const bool opened = link != INVALID_HANDLE_VALUE;
    if (opened) CloseHandle(link);
    return opened;
  };
  ASSERT_TRUE(openLink());

  ASSERT_EQ(manager.setDeviceEnable(index, FALSE), 0);
  BOOL enabled = TRUE;
  ASSERT_EQ(manager.isDeviceEnabled(index, &enabled), 0);
  EXPECT_FALSE(enabled) << "the same snapshot sees the new problem code";
  EXPECT_FALSE(openLink());

  ASSERT_EQ(manager.setDeviceEnable(index, TRUE), 0);
  ASSERT_EQ(manager.isDeviceEnabled(index, &enabled), 0);
  EXPECT_TRUE(enabled);
  EXPECT_TRUE(openLink());
  EXPECT_EQ(devlist::controller(0).driver.startCount, starts + 1);
}

TEST_F(DeviceManagerTest, OrdinaryDevicesAreDisabledAndEnabledToo) {
  DeviceManager manager;
  devlist::add({devlist::ordinary(L"toggle")});
  ASSERT_EQ(manager.enumerateDevices(), 0);
  const size_t index = find(manager, L"ROOT\\toggle");
  // Problem code 22 after disabling and 0 after enabling show that ordinary devices go through the
  // same state change as the controller.
  DWORD code = 0;
  ASSERT_EQ(manager.setDeviceEnable(index, FALSE), 0);
  ASSERT_EQ(manager.getProblemCode(index, &code), 0);
  EXPECT_EQ(code, 22u);
  ASSERT_EQ(manager.setDeviceEnable(index, TRUE), 0);
  ASSERT_EQ(manager.getProblemCode(index, &code), 0);
  EXPECT_EQ(code, 0u);
}

TEST_F(DeviceManagerTest, RefusedStateChangeIsReportedWithItsDebugLine) {
  devlist::DebugLog log(root.path() / "debug.log");
  // A fault of kind disable in the controller's stored state makes the state change fail.
  devlist::editController(0, [](qzsim::ControllerState& state) {
    qzsim::Fault fault;
    fault.kind = "disable";
    state.faults.add(fault);
  });
  DeviceManager manager;
  ASSERT_EQ(manager.enumerateDevices(), 0);
  const size_t index = find(manager, CONTROLLER_ID);
  // -2 tells a refused state change apart from the -1 of a bad index.
  EXPECT_EQ(manager.setDeviceEnable(index, FALSE), -2);
  EXPECT_EQ(log.text(), "[Kelvarine] [DeviceManager] [setDeviceEnable] SetupDiChangeState failed.\n");
  BOOL enabled = FALSE;
  ASSERT_EQ(manager.isDeviceEnabled(index, &enabled), 0);
  // The refused change leaves the controller enabled.
  EXPECT_TRUE(enabled);
}

} // namespace
