// The SetupAPI stand-in over the virtual machine's device list: Windows
// results and last-error codes, as the device list classes rely on them.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "DeviceList.h"
#include "StateStore.h"
#include "TempSimRoot.h"
#include "qz/win32.h"

namespace {

class SetupApiTest : public testing::Test {
protected:
  void SetUp() override {
    // A null class GUID is only accepted together with DIGCF_ALLCLASSES; the last test shows
    // DIGCF_PRESENT alone being refused with ERROR_INVALID_PARAMETER.
    set = SetupDiGetClassDevsW(nullptr, nullptr, nullptr, DIGCF_PRESENT | DIGCF_ALLCLASSES);
    ASSERT_NE(set, INVALID_HANDLE_VALUE);
  }
  void TearDown() override {
    // If the assertion in SetUp failed, the handle is still INVALID_HANDLE_VALUE and there is
    // nothing to free.
    if (set != INVALID_HANDLE_VALUE) {
      SetupDiDestroyDeviceInfoList(set);
    }
  }
  // cbSize must be set before each enumeration call, since a wrong record size is refused. An
  // index past the end records a failure but still returns the zeroed record, so the test goes on.
  SP_DEVINFO_DATA member(DWORD index) {
    SP_DEVINFO_DATA data{};
    data.cbSize = sizeof(data);
    EXPECT_TRUE(SetupDiEnumDeviceInfo(set, index, &data));
    return data;
  }
  // First member whose description contains `text`.
  SP_DEVINFO_DATA memberDescribedBy(const wchar_t* text) {
    // Walks the indexes until enumeration fails. Members whose description cannot be read, or is
    // too long for the buffer, are skipped rather than ending the search. A miss reports the
    // failure and returns the record from the failed call.
    for (DWORD i = 0;; ++i) {
      SP_DEVINFO_DATA data{};
      data.cbSize = sizeof(data);
      if (!SetupDiEnumDeviceInfo(set, i, &data)) {
        ADD_FAILURE() << "no device described by " << text;
        return data;
      }
      wchar_t buffer[512] = {};
      // The size is passed in bytes: 512 wide characters make 1024. The zeroed buffer keeps wcsstr
      // inside the array even if the property comes back short.
      if (SetupDiGetDeviceRegistryPropertyW(set, &data, SPDRP_DEVICEDESC, nullptr, reinterpret_cast<BYTE*>(buffer),
                                            sizeof(buffer), nullptr) &&
          std::wcsstr(buffer, text) != nullptr) {
        return data;
      }
    }
  }

  // Declared before set, so it is constructed with the fixture and already exists when SetUp opens
  // the device list.
  qztest::TempSimRoot root;
  HDEVINFO set = INVALID_HANDLE_VALUE;
};

// A size query is a null buffer of size 0. It fails with ERROR_INSUFFICIENT_BUFFER but still fills
// in the type and the required size, so a second call with exactly that size succeeds.
TEST_F(SetupApiTest, SizeQueryFailsWithShortBufferAndGivesSizeAndType) {
  SP_DEVINFO_DATA data = memberDescribedBy(L"Kelvarine");
  DEVPROPTYPE type = 0;
  DWORD size = 0;
  // Cleared so that the check below sees the code set by this call, not one left over from the
  // search.
  SetLastError(0);
  EXPECT_FALSE(SetupDiGetDevicePropertyW(set, &data, &DEVPKEY_Device_HardwareIds, &type, nullptr, 0, &size, 0));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER));
  EXPECT_EQ(type, static_cast<DEVPROPTYPE>(DEVPROP_TYPE_STRING_LIST));
  std::vector<BYTE> buffer(size);
  ASSERT_TRUE(SetupDiGetDevicePropertyW(set, &data, &DEVPKEY_Device_HardwareIds, &type, buffer.data(), size, &size, 0));
  // A list of strings ends with an empty one.
  const auto* text = reinterpret_cast<const wchar_t*>(buffer.data());
  // The size is in bytes. A single-string list "X" is 'X', '\0', '\0', which is three units, so
  // any list has at least two.
  const size_t units = size / sizeof(wchar_t);
  ASSERT_GE(units, 2u);
  EXPECT_EQ(text[units - 1], L'\0');
  EXPECT_EQ(text[units - 2], L'\0');
  // rfind with position 0 can only match at the start, so this checks that the first hardware ID
  // begins with the prefix.
  EXPECT_EQ(std::wstring(text).rfind(L"PCI\\VEN_C4E7&DEV_6295", 0), 0u);

  // A buffer that is given but too small behaves like the size query: 3 bytes for a UINT32 fails
  // and reports 4.
  EXPECT_FALSE(SetupDiGetDevicePropertyW(set, &data, &DEVPKEY_Device_ProblemCode, &type, buffer.data(), 3, &size, 0));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER));
  EXPECT_EQ(size, 4u);
  EXPECT_EQ(type, static_cast<DEVPROPTYPE>(DEVPROP_TYPE_UINT32));
}

// Each way of asking for something absent has its own code. An absent known property and an
// unknown property ID both give ERROR_NOT_FOUND, and the registry-property call gives
// ERROR_INVALID_DATA. Any nonzero flags give ERROR_INVALID_FLAGS, even for a property the device
// has.
TEST_F(SetupApiTest, MissingPropertiesFailWithTheirOwnCodes) {
  SP_DEVINFO_DATA data = memberDescribedBy(L"ACPI Power Button");  // no location
  DEVPROPTYPE type = 0;
  DWORD size = 0;
  EXPECT_FALSE(SetupDiGetDevicePropertyW(set, &data, &DEVPKEY_Device_LocationInfo, &type, nullptr, 0, &size, 0));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_NOT_FOUND));
  // Same format ID as the description, with property ID 99.
  const DEVPROPKEY unknown = {DEVPKEY_Device_DeviceDesc.fmtid, 99};
  EXPECT_FALSE(SetupDiGetDevicePropertyW(set, &data, &unknown, &type, nullptr, 0, &size, 0));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_NOT_FOUND));
  EXPECT_FALSE(SetupDiGetDeviceRegistryPropertyW(set, &data, SPDRP_LOCATION_INFORMATION, nullptr, nullptr, 0, &size));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_DATA));
  EXPECT_FALSE(SetupDiGetDevicePropertyW(set, &data, &DEVPKEY_Device_DeviceDesc, &type, nullptr, 0, &size, 1));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_FLAGS));
}

TEST_F(SetupApiTest, MembersEndWithNoMoreItemsAndCheckTheirRecordSize) {
  DWORD count = 0;
  SP_DEVINFO_DATA data{};
  data.cbSize = sizeof(data);
  // The call that fails ends the loop and leaves ERROR_NO_MORE_ITEMS as the last error.
  while (SetupDiEnumDeviceInfo(set, count, &data)) {
    ++count;
  }
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_NO_MORE_ITEMS));
  EXPECT_GE(count, 6u);
  // Index 0 exists, so the refusal comes from cbSize alone.
  data.cbSize = 28;
  EXPECT_FALSE(SetupDiEnumDeviceInfo(set, 0, &data));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_USER_BUFFER));
}

// A record taken from set but passed with another handle is refused. Once that handle is
// destroyed, it can be neither destroyed again nor enumerated.
TEST_F(SetupApiTest, HandlesAndMembersOfOtherSetsAreRefused) {
  SP_DEVINFO_DATA data = member(0);
  HDEVINFO other = SetupDiGetClassDevsW(nullptr, nullptr, nullptr, DIGCF_PRESENT | DIGCF_ALLCLASSES);
  ASSERT_NE(other, INVALID_HANDLE_VALUE);
  DEVPROPTYPE type = 0;
  DWORD size = 0;
  EXPECT_FALSE(SetupDiGetDevicePropertyW(other, &data, &DEVPKEY_Device_DeviceDesc, &type, nullptr, 0, &size, 0));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
  EXPECT_TRUE(SetupDiDestroyDeviceInfoList(other));
  EXPECT_FALSE(SetupDiDestroyDeviceInfoList(other));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
  EXPECT_FALSE(SetupDiEnumDeviceInfo(other, 0, &data));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
  EXPECT_EQ(SetupDiGetClassDevsW(nullptr, nullptr, nullptr, DIGCF_PRESENT), INVALID_HANDLE_VALUE);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
}

TEST_F(SetupApiTest, StateChangeNeedsValidPropertyChangeParameters) {
  SP_DEVINFO_DATA data = memberDescribedBy(L"Kelvarine");
  // SetupDiChangeState with no class-install parameters stored yet fails with
  // ERROR_NO_CLASSINSTALL_PARAMS.
  EXPECT_FALSE(SetupDiChangeState(set, &data));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_NO_CLASSINSTALL_PARAMS));

  SP_PROPCHANGE_PARAMS params{};
  params.ClassInstallHeader.cbSize = sizeof(SP_CLASSINSTALL_HEADER);
  params.ClassInstallHeader.InstallFunction = DIF_PROPERTYCHANGE;
  params.StateChange = DICS_DISABLE;
  params.Scope = DICS_FLAG_GLOBAL;
  // A header size of 20 is refused with ERROR_INVALID_USER_BUFFER even though the total size
  // passed is right.
  params.ClassInstallHeader.cbSize = 20;
  EXPECT_FALSE(SetupDiSetClassInstallParamsW(set, &data, &params.ClassInstallHeader, sizeof(params)));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_USER_BUFFER));
  params.ClassInstallHeader.cbSize = sizeof(SP_CLASSINSTALL_HEADER);
  // A total size of 12, shorter than the parameters, is refused with ERROR_INVALID_PARAMETER.
  EXPECT_FALSE(SetupDiSetClassInstallParamsW(set, &data, &params.ClassInstallHeader, 12));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
  // 9 is not accepted as a state change.
  params.StateChange = 9;
  EXPECT_FALSE(SetupDiSetClassInstallParamsW(set, &data, &params.ClassInstallHeader, sizeof(params)));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));

  // A restart in one step: disabled and enabled again, driver started anew.
  params.StateChange = DICS_PROPCHANGE;
  ASSERT_TRUE(SetupDiSetClassInstallParamsW(set, &data, &params.ClassInstallHeader, sizeof(params)));
  // Opens a fresh session on each call, so it reads what SetupDiChangeState stored for controller
  // 0, not a cached copy.
  const auto starts = [] {
    qzsim::StateStore::Session session = qzsim::StateStore().openInitialized();
    qzsim::ControllerState state;
    session.load(0, state);
    return state.driver.startCount;
  };
  const uint64_t before = starts();
  ASSERT_TRUE(SetupDiChangeState(set, &data));
  EXPECT_EQ(starts(), before + 1);
}

TEST_F(SetupApiTest, PciEnumeratorCountsOnlyPciDevicesDescribedByTheMaker) {
  // Starts from three controllers, then adds a USB device carrying the maker's name and a PCI
  // device whose name is in other case.
  qzsim::StateStore::Session(qzsim::StateStore().open()).initialize(3);
  qzsim::DeviceEntry lookalike;
  lookalike.instanceId = L"USB\\VID_C4E7&PID_0001\\1";
  lookalike.enumerator = L"USB";
  lookalike.hardwareIds = {L"USB\\VID_C4E7&PID_0001"};
  lookalike.description = L"Kelvarine USB Dongle";
  qzsim::DeviceEntry otherCase = lookalike;
  otherCase.instanceId = L"PCI\\VEN_C4E7&DEV_0001\\2";
  otherCase.enumerator = L"PCI";
  otherCase.description = L"KELVARINE Bridge";
  ASSERT_EQ(qzsim::DeviceList::addOrdinaryDevices({lookalike, otherCase}, false), qzsim::SimStatus::Ok);

  // The walk that Loopwarden makes before anything else.
  HDEVINFO pci = SetupDiGetClassDevsW(nullptr, L"PCI", nullptr, DIGCF_PRESENT | DIGCF_ALLCLASSES);
  ASSERT_NE(pci, INVALID_HANDLE_VALUE);
  int count = 0;
  int members = 0;
  SP_DEVINFO_DATA data{};
  data.cbSize = sizeof(data);
  // members counts every member of the PCI set, whatever its description.
  for (DWORD i = 0; SetupDiEnumDeviceInfo(pci, i, &data); ++i, ++members) {
    BYTE buffer[2048] = {};
    if (SetupDiGetDeviceRegistryPropertyW(pci, &data, SPDRP_DEVICEDESC, nullptr, buffer, sizeof(buffer), nullptr) &&
        std::wcsstr(reinterpret_cast<const wchar_t*>(buffer), L"Kelvarine") != nullptr) {
      // wcsstr matches case, so the all-capitals PCI bridge is not counted, and the USB device is
      // not in this set. The expected 3 are the three controllers.
      ++count;
    }
  }
  EXPECT_TRUE(SetupDiDestroyDeviceInfoList(pci));
  EXPECT_EQ(count, 3);
  HDEVINFO everything = SetupDiGetClassDevsW(nullptr, nullptr, nullptr, DIGCF_PRESENT | DIGCF_ALLCLASSES);
  int all = 0;
  while (SetupDiEnumDeviceInfo(everything, static_cast<DWORD>(all), &data)) {
    ++all;
  }
  SetupDiDestroyDeviceInfoList(everything);
  // The full list minus the PCI set's members must be 3.
  EXPECT_EQ(all - members, 3) << "the enumerator leaves out the ACPI and USB devices";
}

} // namespace
