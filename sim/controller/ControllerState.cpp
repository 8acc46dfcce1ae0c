/*
 * Converts a controller's driver state and whole state to and from JSON, and builds the per-id
 * factory defaults. fromJson starts from factory(id), so absent fields keep those defaults. It
 * then reads the eFuse, the device entry and each model in a fixed order, stopping at the first
 * one that reports a problem. listEntry fills the live device-list fields from the driver state.
 */
#include "ControllerState.h"

#include "JsonFields.h"
#include "SimText.h"

namespace qzsim {

namespace {
// The problem code listEntry reports for a disabled controller.
constexpr uint32_t PROBLEM_DISABLED = 22;
// Device links \\.\KoraGmac0 to 19, or none (-1).
constexpr jsonf::Range LINK_INDEX_RANGE = {-1, 19};
// The LED registers are 16 bits wide.
constexpr jsonf::Range LED_VALUE_RANGE = {0, EfuseModel::LED_VALUE_MAX};
}

const char* DriverState::linkNamesText(LinkNames names) {
  switch (names) {
  case LinkNames::Both: return "both";
  case LinkNames::PrimaryOnly: return "primary";
  case LinkNames::AlternativeOnly: return "alternative";
  }
  // Reached only for a value outside the enumerators.
  return "both";
}

// Matches against linkNamesText, so reading and writing use the same words; unknown text returns
// false and leaves names unchanged.
bool DriverState::parseLinkNames(const std::string& text, LinkNames& names) {
  for (LinkNames n : {LinkNames::Both, LinkNames::PrimaryOnly, LinkNames::AlternativeOnly}) {
    if (text == linkNamesText(n)) {
      names = n;
      return true;
    }
  }
  return false;
}

nlohmann::json DriverState::toJson() const {
  nlohmann::json led = nlohmann::json::array();
  for (uint32_t value : ledInForce) {
    led.push_back(hex(value, 4));
  }
  return {
      {"enabled", enabled},   {"startCount", startCount}, {"linkIndex", linkIndex},
      {"linkNames", linkNamesText(linkNames)},            {"diagnostic", diagnostic},
      {"normalMode", normalMode},                         {"utpChecker", utpChecker},
      {"ledInForce", led},
  };
}

bool DriverState::fromJson(const nlohmann::json& json, std::string& problem) {
  enabled = jsonf::flag(json, "enabled", enabled);
  // The result is ignored: an unknown linkNames keeps the current value instead of failing the
  // read.
  parseLinkNames(jsonf::text(json, "linkNames", linkNamesText(linkNames)), linkNames);
  diagnostic = jsonf::flag(json, "diagnostic", diagnostic);
  utpChecker = jsonf::flag(json, "utpChecker", utpChecker);
  // When a number fails, the flags above have already changed; ControllerState::fromJson then
  // drops the whole state.
  if (!jsonf::number(json, "startCount", startCount, problem) ||
      !jsonf::number(json, "linkIndex", linkIndex, problem, LINK_INDEX_RANGE) ||
      !jsonf::number(json, "normalMode", normalMode, problem)) {
    return false;
  }
  const auto& led = jsonf::section(json, "ledInForce");
  // Only an array of exactly the right length is read. Per element, Outside fails the read, Inside
  // sets the value, and any other fit keeps the old value.
  if (led.is_array() && led.size() == ledInForce.size()) {
    for (size_t i = 0; i < ledInForce.size(); ++i) {
      uint64_t value = 0;
      const jsonf::Fit fit = jsonf::fit(led[i], LED_VALUE_RANGE, value);
      if (fit == jsonf::Fit::Outside) {
        problem = jsonf::outside("ledInForce[" + std::to_string(i) + "]", led[i], LED_VALUE_RANGE);
        return false;
      }
      if (fit == jsonf::Fit::Inside) {
        ledInForce[i] = static_cast<uint32_t>(value);
      }
    }
  }
  return true;
}

ControllerState ControllerState::factory(int id) {
  ControllerState state;
  state.id = id;
  const std::wstring n = std::to_wstring(id);
  const std::wstring name = L"Kelvarine QZ6295 PCI-E Gigabit Ethernet Controller";
  state.device.instanceId = L"PCI\\VEN_C4E7&DEV_6295&SUBSYS_6295C4E7&REV_01\\4&1C2B3A4&0&00E" + n;
  state.device.hardwareIds = {L"PCI\\VEN_C4E7&DEV_6295&SUBSYS_6295C4E7&REV_01", L"PCI\\VEN_C4E7&DEV_6295&SUBSYS_6295C4E7",
                              L"PCI\\VEN_C4E7&DEV_6295&CC_020000", L"PCI\\VEN_C4E7&DEV_6295&CC_0200"};
  state.device.description = name;
  // Id 0 keeps the plain name. Id 2 becomes the name with #3, on bus 5 at position 12, with a MAC
  // ending in 0x12.
  state.device.friendlyName = id == 0 ? name : name + L" #" + std::to_wstring(id + 1);
  state.device.location = L"PCI bus " + std::to_wstring(3 + id) + L", device 0, function 0";
  state.device.driverVersion = L"2.0.11.4";
  state.device.position = 10 + id;
  state.device.controller = id;
  // Ids past 19 get no device link, matching LINK_INDEX_RANGE of -1 to 19.
  state.driver.linkIndex = id <= 19 ? id : -1;
  const EfuseModel::Mac mac = {0x00, 0xC4, 0xE7, 0x62, 0x95, static_cast<uint8_t>(0x10 + id)};
  state.efuse = EfuseModel::factory(mac, PciConfigModel::VENDOR_ID, PciConfigModel::DEVICE_ID);
  state.gmac = GmacModel::factory();
  state.phy = PhyModel::factory();
  state.pciConfig = PciConfigModel::factory(0x01);
  return state;
}

DeviceEntry ControllerState::listEntry() const {
  // Copies the stored entry, then overwrites the fields that follow the driver state, so they
  // cannot disagree with it.
  DeviceEntry entry = device;
  entry.controller = id;
  entry.enabled = driver.enabled;
  entry.problemCode = driver.enabled ? 0 : PROBLEM_DISABLED;
  entry.linkIndex = driver.linkIndex;
  return entry;
}

nlohmann::json ControllerState::toJson() const {
  return {
      {"id", id},
      {"device", device.toJson()},
      {"driver", driver.toJson()},
      {"efuse", efuse.toJson()},
      {"gmac", gmac.toJson()},
      {"phy", phy.toJson()},
      {"pciConfig", pciConfig.toJson()},
      {"otherRegisters", otherRegisters.toJson()},
      {"counters", counters.toJson()},
      {"faults", faults.toJson()},
  };
}

std::optional<ControllerState> ControllerState::fromJson(const nlohmann::json& json, int id, std::string& problem) {
  ControllerState state = factory(id);
  // The eFuse is read first, and any failure there ends the read.
  if (!state.efuse.fromJson(jsonf::section(json, "efuse"), problem)) {
    return std::nullopt;
  }
  // Reads one model from its section and passes the result and problem through jsonf::within with
  // the section's name.
  const auto read = [&json, &problem](const char* name, auto&& model) {
    return jsonf::within(name, model.fromJson(jsonf::section(json, name), problem), problem);
  };
  // The device entry is read only when the object has one; otherwise the factory entry stays.
  if (json.is_object() && json.contains("device") &&
      !jsonf::within("device", DeviceEntry::fromJson(json["device"], state.device, problem), problem)) {
    return std::nullopt;
  }
  // Set after the device read, so the file cannot change which controller the entry names.
  state.device.controller = id;
  if (!read("driver", state.driver) || !read("gmac", state.gmac) || !read("phy", state.phy) ||
      !read("pciConfig", state.pciConfig) || !read("faults", state.faults) ||
      !jsonf::within("otherRegisters", state.otherRegisters.mergeJson(jsonf::section(json, "otherRegisters"), problem),
                     problem)) {
    return std::nullopt;
  }
  // Counters are read last and cannot fail the load.
  state.counters.fromJson(jsonf::section(json, "counters"));
  return state;
}

} // namespace qzsim
