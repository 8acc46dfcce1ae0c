// SetupAPI over the virtual controller's device list. A device information set
// is a snapshot of the list; the problem code is read live, as Windows reads it
// from the device node, so a state change shows through an existing set.
#include "qz/win32.h"

#include <algorithm>
#include <cstring>
#include <cwctype>
#include <optional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

#include "DeviceList.h"
#include "SimApi.h"

// These sizes are what callers put in cbSize and what the copy in SetupDiSetClassInstallParamsW
// reads, so a layout change in the declarations is caught at build time.
static_assert(sizeof(SP_DEVINFO_DATA) == 32);
static_assert(sizeof(SP_CLASSINSTALL_HEADER) == 8);
static_assert(sizeof(SP_PROPCHANGE_PARAMS) == 20);

namespace {

// Builds a GUID at compile time, copying the list into Data4 in order; every use here passes eight
// bytes.
constexpr GUID propertyGuid(uint32_t d1, uint16_t d2, uint16_t d3, std::initializer_list<uint8_t> d4) {
  GUID guid{d1, d2, d3, {}};
  size_t i = 0;
  for (uint8_t b : d4) {
    guid.Data4[i++] = b;
  }
  return guid;
}

constexpr GUID DEVICE_PROPERTIES = propertyGuid(0xA45C254E, 0xDF1C, 0x4EFD, {0x80, 0x20, 0x67, 0xD1, 0x46, 0xA8, 0x50, 0xE0});
constexpr GUID PROBLEM_PROPERTIES = propertyGuid(0x4340A6C5, 0x93FA, 0x4706, {0x97, 0x2C, 0x7B, 0x64, 0x80, 0x08, 0xA5, 0xA7});
constexpr GUID DRIVER_PROPERTIES = propertyGuid(0xA8B865DD, 0x2E3D, 0x4094, {0xAD, 0x97, 0xE5, 0x93, 0xA7, 0x0C, 0x75, 0xD6});

// Setup classes of the devices the virtual machine carries.
GUID classGuidOf(const std::wstring& name) {
  // Built once on the first call; a class name not in the table yields GUID{}.
  static const std::map<std::wstring, GUID> classes = {
      {L"Net", propertyGuid(0x4D36E972, 0xE325, 0x11CE, {0xBF, 0xC1, 0x08, 0x00, 0x2B, 0xE1, 0x03, 0x18})},
      {L"System", propertyGuid(0x4D36E97D, 0xE325, 0x11CE, {0xBF, 0xC1, 0x08, 0x00, 0x2B, 0xE1, 0x03, 0x18})},
      {L"Keyboard", propertyGuid(0x4D36E96B, 0xE325, 0x11CE, {0xBF, 0xC1, 0x08, 0x00, 0x2B, 0xE1, 0x03, 0x18})},
      {L"USB", propertyGuid(0x36FC9E60, 0xC465, 0x11CF, {0x80, 0x56, 0x44, 0x45, 0x53, 0x54, 0x00, 0x00})},
  };
  auto it = classes.find(name);
  return it == classes.end() ? GUID{} : it->second;
}

bool sameGuid(const GUID& a, const GUID& b) { return std::memcmp(&a, &b, sizeof(GUID)) == 0; }

bool sameKey(const DEVPROPKEY& a, const DEVPROPKEY& b) { return sameGuid(a.fmtid, b.fmtid) && a.pid == b.pid; }

// Lengths must match first, then each pair of characters is compared after towupper, so "ROOT"
// matches "root"; used for the enumerator filter.
bool sameTextIgnoringCase(const std::wstring& a, const std::wstring& b) {
  return a.size() == b.size() &&
         std::equal(a.begin(), a.end(), b.begin(), [](wchar_t x, wchar_t y) { return std::towupper(x) == std::towupper(y); });
}

// One open device information set; its address is its HDEVINFO handle.
struct DeviceInfoSet {
  // Copied into Reserved of each SP_DEVINFO_DATA this set hands out; memberOf rejects data
  // carrying another set's token.
  ULONG_PTR token = 0;
  // Taken when the set was made: member index i is nodes[i], and later changes to the device list
  // add or remove no members.
  std::vector<qzsim::DeviceEntry> nodes;
  // Pending DIF_PROPCHANGE parameters, at most one per member; read and written only under
  // g_setsMutex.
  std::map<DWORD, SP_PROPCHANGE_PARAMS> propertyChanges;  // by member index
};

std::mutex g_setsMutex;
// Held by shared_ptr so that a set one call has found stays alive if another thread destroys its
// handle meanwhile.
std::unordered_map<HDEVINFO, std::shared_ptr<DeviceInfoSet>> g_sets;
// Each new set takes the next value, so the sets of one process never share a token.
ULONG_PTR g_nextToken = 0x5E70;

// Returns a copy of the owning pointer taken under the lock; nullptr for a handle never made or
// already destroyed.
std::shared_ptr<DeviceInfoSet> findSet(HDEVINFO handle) {
  std::lock_guard lock(g_setsMutex);
  auto it = g_sets.find(handle);
  return it == g_sets.end() ? nullptr : it->second;
}

// Sets the last error and returns FALSE, so a failing path is a single return.
BOOL fail(DWORD code) {
  SetLastError(code);
  return FALSE;
}

// The member an SP_DEVINFO_DATA of this set refers to, or -1 (last error set).
long memberOf(const DeviceInfoSet& set, const SP_DEVINFO_DATA* data) {
  if (data == nullptr) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return -1;
  }
  if (data->cbSize != sizeof(SP_DEVINFO_DATA)) {
    SetLastError(ERROR_INVALID_USER_BUFFER);
    return -1;
  }
  // DevInst is the member index plus one, so 0 is never valid: member 2 is handed out as DevInst
  // 3, which passes only if the set holds at least three nodes, and maps back to index 2.
  if (data->Reserved != set.token || data->DevInst == 0 || data->DevInst > set.nodes.size()) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return -1;
  }
  return static_cast<long>(data->DevInst - 1);
}

// A property value as bytes, with its type.
struct PropertyValue {
  std::vector<BYTE> bytes;
  DWORD type = 0;
};

// Appends the characters and their terminating null, (size + 1) WCHARs of bytes; an empty text
// adds only the terminator.
void appendText(std::vector<BYTE>& bytes, const std::wstring& text) {
  const auto* begin = reinterpret_cast<const BYTE*>(text.c_str());
  bytes.insert(bytes.end(), begin, begin + (text.size() + 1) * sizeof(WCHAR));
}

PropertyValue textValue(const std::wstring& text, DWORD type) {
  PropertyValue value{{}, type};
  appendText(value.bytes, text);
  return value;
}

// Each text with its terminator, then one more empty text, so the list ends in two terminators:
// {"A","B"} becomes A\0B\0\0.
PropertyValue textListValue(const std::vector<std::wstring>& texts, DWORD type) {
  PropertyValue value{{}, type};
  for (const auto& text : texts) {
    appendText(value.bytes, text);
  }
  appendText(value.bytes, L"");
  return value;
}

// Copies a value out the way SetupAPI does: the size and type always, the bytes
// only when they fit.
BOOL copyOut(const PropertyValue& value, DWORD* type, PBYTE buffer, DWORD bufferSize, DWORD* requiredSize) {
  const auto size = static_cast<DWORD>(value.bytes.size());
  if (type != nullptr) {
    *type = value.type;
  }
  if (requiredSize != nullptr) {
    *requiredSize = size;
  }
  // Every value built in this file holds a terminator or four bytes, so a query with a null buffer
  // and size 0 always ends here with requiredSize filled, ready for a second call.
  if (bufferSize < size) {
    return fail(ERROR_INSUFFICIENT_BUFFER);
  }
  std::memcpy(buffer, value.bytes.data(), size);
  SetLastError(ERROR_SUCCESS);
  return TRUE;
}

// An unset optional means the device lacks the property; a set but empty text is still returned,
// unlike in storedText.
std::optional<PropertyValue> optionalText(const std::optional<std::wstring>& text, DWORD type) {
  if (!text) {
    return std::nullopt;
  }
  return textValue(*text, type);
}

// The device list keeps an absent text as an empty one.
std::optional<PropertyValue> storedText(const std::wstring& text, DWORD type) {
  if (text.empty()) {
    return std::nullopt;
  }
  return textValue(text, type);
}

// No hardware IDs counts as an absent property rather than an empty list.
std::optional<PropertyValue> optionalList(const std::vector<std::wstring>& texts, DWORD type) {
  if (texts.empty()) {
    return std::nullopt;
  }
  return textListValue(texts, type);
}

} // namespace

// A caller's key matches one of these through sameKey only when both the format GUID and the
// property id are equal.
const DEVPROPKEY DEVPKEY_Device_DeviceDesc = {DEVICE_PROPERTIES, 2};
const DEVPROPKEY DEVPKEY_Device_HardwareIds = {DEVICE_PROPERTIES, 3};
const DEVPROPKEY DEVPKEY_Device_FriendlyName = {DEVICE_PROPERTIES, 14};
const DEVPROPKEY DEVPKEY_Device_LocationInfo = {DEVICE_PROPERTIES, 15};
const DEVPROPKEY DEVPKEY_Device_ProblemCode = {PROBLEM_PROPERTIES, 3};
const DEVPROPKEY DEVPKEY_Device_DriverVersion = {DRIVER_PROPERTIES, 3};

// Rejects interface lists, and a null class without DIGCF_ALLCLASSES, because the class filter
// below dereferences classGuid; no other flag is looked at.
HDEVINFO SetupDiGetClassDevsW(const GUID* classGuid, PCWSTR enumerator, HWND, DWORD flags) {
  if ((flags & DIGCF_DEVICEINTERFACE) != 0 || (classGuid == nullptr && (flags & DIGCF_ALLCLASSES) == 0)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return INVALID_HANDLE_VALUE;
  }
  std::vector<qzsim::DeviceEntry> nodes;
  // Any status other than Ok becomes ERROR_GEN_FAILURE, and no set is made.
  if (qzsim::SimApi::listDevices(nodes) != qzsim::SimStatus::Ok) {
    SetLastError(ERROR_GEN_FAILURE);
    return INVALID_HANDLE_VALUE;
  }
  auto set = std::make_shared<DeviceInfoSet>();
  const std::wstring wantedEnumerator = enumerator != nullptr ? enumerator : L"";
  // A node is kept only when it passes both filters, the enumerator without regard to case and the
  // class unless all classes were asked for; kept nodes are moved out of the local list.
  for (auto& node : nodes) {
    if (enumerator != nullptr && !sameTextIgnoringCase(node.enumerator, wantedEnumerator)) {
      continue;
    }
    if ((flags & DIGCF_ALLCLASSES) == 0 && !sameGuid(classGuidOf(node.className), *classGuid)) {
      continue;
    }
    set->nodes.push_back(std::move(node));
  }
  // The token is drawn and the set registered under one lock, so two sets made at once still get
  // distinct tokens.
  std::lock_guard lock(g_setsMutex);
  set->token = g_nextToken++;
  auto handle = static_cast<HDEVINFO>(set.get());
  g_sets.emplace(handle, std::move(set));
  SetLastError(ERROR_SUCCESS);
  return handle;
}

// Callers loop memberIndex up from 0 until ERROR_NO_MORE_ITEMS; the data filled here is what the
// other SetupDi calls take to name a member.
BOOL SetupDiEnumDeviceInfo(HDEVINFO handle, DWORD memberIndex, PSP_DEVINFO_DATA data) {
  auto set = findSet(handle);
  if (!set) {
    return fail(ERROR_INVALID_HANDLE);
  }
  if (data == nullptr) {
    return fail(ERROR_INVALID_PARAMETER);
  }
  if (data->cbSize != sizeof(SP_DEVINFO_DATA)) {
    return fail(ERROR_INVALID_USER_BUFFER);
  }
  if (memberIndex >= set->nodes.size()) {
    return fail(ERROR_NO_MORE_ITEMS);
  }
  data->ClassGuid = classGuidOf(set->nodes[memberIndex].className);
  // One-based: memberIndex 0 gives DevInst 1, which memberOf maps back to node 0.
  data->DevInst = memberIndex + 1;
  data->Reserved = set->token;
  SetLastError(ERROR_SUCCESS);
  return TRUE;
}

BOOL SetupDiGetDevicePropertyW(HDEVINFO handle, PSP_DEVINFO_DATA data, const DEVPROPKEY* key, DEVPROPTYPE* type,
                               PBYTE buffer, DWORD bufferSize, PDWORD requiredSize, DWORD flags) {
  auto set = findSet(handle);
  if (!set) {
    return fail(ERROR_INVALID_HANDLE);
  }
  // Unlike the registry variant, type is required here; requiredSize may be null.
  if (key == nullptr || type == nullptr) {
    return fail(ERROR_INVALID_USER_BUFFER);
  }
  if (flags != 0) {
    return fail(ERROR_INVALID_FLAGS);
  }
  // A null buffer is accepted only as a size query with bufferSize 0.
  if (buffer == nullptr && bufferSize != 0) {
    return fail(ERROR_INVALID_USER_BUFFER);
  }
  // On failure memberOf has already set the last error.
  const long member = memberOf(*set, data);
  if (member < 0) {
    return FALSE;
  }
  const auto& node = set->nodes[static_cast<size_t>(member)];
  std::optional<PropertyValue> value;
  // Asked of the device list on every call rather than taken from the snapshot; any status other
  // than Ok fails with ERROR_NO_SUCH_DEVINST.
  if (sameKey(*key, DEVPKEY_Device_ProblemCode)) {
    uint32_t code = 0;
    if (qzsim::DeviceList::problemCode(node, code) != qzsim::SimStatus::Ok) {
      return fail(ERROR_NO_SUCH_DEVINST);
    }
    // Four bytes in host byte order, typed DEVPROP_TYPE_UINT32.
    value = PropertyValue{std::vector<BYTE>(sizeof(DWORD)), DEVPROP_TYPE_UINT32};
    std::memcpy(value->bytes.data(), &code, sizeof(code));
  } else if (sameKey(*key, DEVPKEY_Device_HardwareIds)) {
    value = optionalList(node.hardwareIds, DEVPROP_TYPE_STRING_LIST);
  } else if (sameKey(*key, DEVPKEY_Device_DeviceDesc)) {
    value = storedText(node.description, DEVPROP_TYPE_STRING);
  } else if (sameKey(*key, DEVPKEY_Device_FriendlyName)) {
    value = optionalText(node.friendlyName, DEVPROP_TYPE_STRING);
  } else if (sameKey(*key, DEVPKEY_Device_LocationInfo)) {
    value = storedText(node.location, DEVPROP_TYPE_STRING);
  } else if (sameKey(*key, DEVPKEY_Device_DriverVersion)) {
    value = storedText(node.driverVersion, DEVPROP_TYPE_STRING);
  }
  // Both an unknown key and a property this device lacks end here.
  if (!value) {
    return fail(ERROR_NOT_FOUND);
  }
  return copyOut(*value, type, buffer, bufferSize, requiredSize);
}

BOOL SetupDiGetDeviceRegistryPropertyW(HDEVINFO handle, PSP_DEVINFO_DATA data, DWORD property, PDWORD regDataType,
                                       PBYTE buffer, DWORD bufferSize, PDWORD requiredSize) {
  auto set = findSet(handle);
  if (!set) {
    return fail(ERROR_INVALID_HANDLE);
  }
  // regDataType and requiredSize may be null; copyOut skips whichever is.
  if (buffer == nullptr && bufferSize != 0) {
    return fail(ERROR_INVALID_USER_BUFFER);
  }
  const long member = memberOf(*set, data);
  if (member < 0) {
    return FALSE;
  }
  const auto& node = set->nodes[static_cast<size_t>(member)];
  std::optional<PropertyValue> value;
  // Only these four properties are served; any other SPDRP value falls through to the
  // ERROR_INVALID_DATA failure below.
  switch (property) {
  case SPDRP_DEVICEDESC: value = storedText(node.description, REG_SZ); break;
  case SPDRP_HARDWAREID: value = optionalList(node.hardwareIds, REG_MULTI_SZ); break;
  case SPDRP_FRIENDLYNAME: value = optionalText(node.friendlyName, REG_SZ); break;
  case SPDRP_LOCATION_INFORMATION: value = storedText(node.location, REG_SZ); break;
  default: break;
  }
  // Windows reports a property the device does not carry as invalid data.
  if (!value) {
    return fail(ERROR_INVALID_DATA);
  }
  return copyOut(*value, regDataType, buffer, bufferSize, requiredSize);
}

BOOL SetupDiSetClassInstallParamsW(HDEVINFO handle, PSP_DEVINFO_DATA data, PSP_CLASSINSTALL_HEADER params,
                                   DWORD paramsSize) {
  auto set = findSet(handle);
  if (!set) {
    return fail(ERROR_INVALID_HANDLE);
  }
  const long member = memberOf(*set, data);
  if (member < 0) {
    return FALSE;
  }
  const auto key = static_cast<DWORD>(member);
  // A null params with size 0 clears the member's pending change, after which SetupDiChangeState
  // fails with ERROR_NO_CLASSINSTALL_PARAMS.
  if (params == nullptr) {
    if (paramsSize != 0) {
      return fail(ERROR_INVALID_PARAMETER);
    }
    std::lock_guard lock(g_setsMutex);
    set->propertyChanges.erase(key);
    SetLastError(ERROR_SUCCESS);
    return TRUE;
  }
  if (params->cbSize != sizeof(SP_CLASSINSTALL_HEADER)) {
    return fail(ERROR_INVALID_USER_BUFFER);
  }
  // Only DIF_PROPCHANGE with a full SP_PROPCHANGE_PARAMS is taken; the header is that structure's
  // first member, so the copy below reads the whole structure from params.
  if (params->InstallFunction != DIF_PROPERTYCHANGE || paramsSize != sizeof(SP_PROPCHANGE_PARAMS)) {
    return fail(ERROR_INVALID_PARAMETER);
  }
  SP_PROPCHANGE_PARAMS change{};
  std::memcpy(&change, params, sizeof(change));
  // The range admits DICS_ENABLE, DICS_DISABLE and DICS_PROPCHANGE; any other state or scope is
  // refused before anything is stored.
  const bool knownChange = change.StateChange >= DICS_ENABLE && change.StateChange <= DICS_PROPCHANGE;
  const bool knownScope = change.Scope == DICS_FLAG_GLOBAL || change.Scope == DICS_FLAG_CONFIGSPECIFIC;
  if (!knownChange || !knownScope) {
    return fail(ERROR_INVALID_PARAMETER);
  }
  std::lock_guard lock(g_setsMutex);
  // A later call for the same member replaces the earlier change.
  set->propertyChanges[key] = change;
  SetLastError(ERROR_SUCCESS);
  return TRUE;
}

BOOL SetupDiChangeState(HDEVINFO handle, PSP_DEVINFO_DATA data) {
  auto set = findSet(handle);
  if (!set) {
    return fail(ERROR_INVALID_HANDLE);
  }
  const long member = memberOf(*set, data);
  if (member < 0) {
    return FALSE;
  }
  // The change is copied out under the lock, which is dropped before the device list is called; it
  // stays stored, so a second call repeats it.
  SP_PROPCHANGE_PARAMS change{};
  {
    std::lock_guard lock(g_setsMutex);
    auto it = set->propertyChanges.find(static_cast<DWORD>(member));
    if (it == set->propertyChanges.end()) {
      return fail(ERROR_NO_CLASSINSTALL_PARAMS);
    }
    change = it->second;
  }
  const auto& node = set->nodes[static_cast<size_t>(member)];
  // Turns the list's status into a last error: a refused disable reports ERROR_NOT_DISABLEABLE, a
  // refused enable ERROR_GEN_FAILURE.
  auto apply = [&node](bool enable) -> BOOL {
    switch (qzsim::DeviceList::setEnabled(node, enable)) {
    case qzsim::SimStatus::Ok: return TRUE;
    case qzsim::SimStatus::NotFound: return fail(ERROR_NO_SUCH_DEVINST);
    case qzsim::SimStatus::Refused: return fail(enable ? ERROR_GEN_FAILURE : ERROR_NOT_DISABLEABLE);
    default: return fail(ERROR_GEN_FAILURE);
    }
  };
  BOOL done = FALSE;
  switch (change.StateChange) {
  case DICS_ENABLE: done = apply(true); break;
  case DICS_DISABLE: done = apply(false); break;
  // Only DICS_PROPCHANGE reaches here, since nothing else is stored: the device is disabled and
  // then enabled, and the enable is skipped when the disable fails, leaving that failure's last
  // error.
  default: done = apply(false) && apply(true); break;
  }
  // On failure the last error set inside apply stands.
  if (done) {
    SetLastError(ERROR_SUCCESS);
  }
  return done;
}

// Erasing drops only the table's reference; a set still held by a call in progress is freed when
// that call returns, and destroying the same handle again fails with ERROR_INVALID_HANDLE.
BOOL SetupDiDestroyDeviceInfoList(HDEVINFO handle) {
  std::lock_guard lock(g_setsMutex);
  if (g_sets.erase(handle) == 0) {
    return fail(ERROR_INVALID_HANDLE);
  }
  SetLastError(ERROR_SUCCESS);
  return TRUE;
}
