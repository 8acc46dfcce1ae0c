// The whole state of one virtual controller: its device-list entry, the
// driver's own state and the hardware models. One JSON file per controller
// (see README.md in this folder for the layout).
#pragma once
#include <array>
#include <cstdint>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "CounterModel.h"
#include "DeviceEntry.h"
#include "EfuseModel.h"
#include "FaultInjector.h"
#include "GmacModel.h"
#include "PciConfigModel.h"
#include "PhyModel.h"
#include "RegisterFile.h"

namespace qzsim {

enum class LinkNames { Both, PrimaryOnly, AlternativeOnly };

struct DriverState {
  bool enabled = true;
  uint64_t startCount = 1;  // driver starts; a link opened before a restart no longer serves
  int linkIndex = 0;        // -1: served by no link
  LinkNames linkNames = LinkNames::Both;
  bool diagnostic = false;
  uint32_t normalMode = 1;
  bool utpChecker = false;
  // The LED registers after a reset, value 5g + r for register 0xA00B + r of
  // power state g (S0, S3, S5, Disable).
  static constexpr std::array<uint32_t, EfuseModel::LED_VALUES> LED_DEFAULTS = {
      0xE000, 0x2600, 0x1800, 0x0000, 0x0006,  // S0
      0xE000, 0x0000, 0x0000, 0x0000, 0x0006,  // S3
      0xE000, 0x0000, 0x0000, 0x0000, 0x0006,  // S5
      0xE000, 0x0000, 0x0000, 0x0000, 0x0006,  // Disable
  };
  std::array<uint32_t, EfuseModel::LED_VALUES> ledInForce = LED_DEFAULTS;

  static const char* linkNamesText(LinkNames names);
  static bool parseLinkNames(const std::string& text, LinkNames& names);
  nlohmann::json toJson() const;
  // False, with problem naming the field, for a number out of its range.
  bool fromJson(const nlohmann::json& json, std::string& problem);
  bool operator==(const DriverState&) const = default;
};

class ControllerState {
public:
  // A factory-fresh controller: blank eFuse but the factory MAC, factory IDs.
  static ControllerState factory(int id);

  int id = 0;
  DeviceEntry device;
  DriverState driver;
  EfuseModel efuse;
  GmacModel gmac;
  PhyModel phy;
  CounterModel counters;
  PciConfigModel pciConfig;
  RegisterFile otherRegisters;
  FaultInjector faults;

  // The device-list entry with the live fields (enabled, problem code) filled in.
  DeviceEntry listEntry() const;

  nlohmann::json toJson() const;
  // Missing fields keep the factory values of this id; unknown fields are
  // ignored. The eFuse image must be there and well formed, and no number
  // may lie outside its field's range: nothing, with problem, otherwise.
  static std::optional<ControllerState> fromJson(const nlohmann::json& json, int id, std::string& problem);
  // Field by field: a request that changed nothing needs no serialising.
  bool operator==(const ControllerState&) const = default;
};

} // namespace qzsim
