// list and show: the controllers for people (tables) and scripts (--json).
#include <cstdio>
#include <iostream>

#include "SimApi.h"
#include "SimText.h"
#include "ToolCommand.h"

namespace qzsimtool {
namespace {

using qzsim::hex;
using qzsim::toUtf8;

std::string linkText(const qzsim::DriverState& driver) {
  if (driver.linkIndex < 0) {
    return "none";
  }
  const std::string n = std::to_string(driver.linkIndex);
  switch (driver.linkNames) {
  case qzsim::LinkNames::PrimaryOnly: return "\\\\.\\KoraGmac" + n;
  case qzsim::LinkNames::AlternativeOnly: return "\\\\.\\qz6295_" + n;
  case qzsim::LinkNames::Both: break;
  }
  return "\\\\.\\KoraGmac" + n + " and \\\\.\\qz6295_" + n;
}

// Text is padded on the right only. Longer text is kept whole, so a long cell pushes the columns
// after it to the right.
std::string padded(std::string text, size_t width) {
  if (text.size() < width) {
    text.append(width - text.size(), ' ');
  }
  return text;
}

// --all reads the device list through SimApi rather than the state store, so ordinary devices show
// too. Their controller is negative and shows as "-" in the table.
int listDeviceEntries(bool json) {
  std::vector<qzsim::DeviceEntry> entries;
  if (qzsim::SimApi::listDevices(entries) != qzsim::SimStatus::Ok) {
    return failure(qzsim::SimApi::lastError());
  }
  if (json) {
    nlohmann::json list = nlohmann::json::array();
    for (const auto& entry : entries) {
      // The JSON item starts from entry.toJson() and then has the controller, link index, enabled
      // flag and problem code set on it.
      nlohmann::json item = entry.toJson();
      item["controller"] = entry.controller;
      item["linkIndex"] = entry.linkIndex;
      item["enabled"] = entry.enabled;
      item["problemCode"] = entry.problemCode;
      list.push_back(std::move(item));
    }
    std::cout << list.dump(2) << "\n";
    return EXIT_OK;
  }
  std::cout << "POS  CONTROLLER  PROBLEM  ENUM  DESCRIPTION\n";
  for (const auto& entry : entries) {
    std::cout << padded(std::to_string(entry.position), 5)
              << padded(entry.controller < 0 ? "-" : std::to_string(entry.controller), 12)
              << padded(std::to_string(entry.problemCode), 9) << padded(toUtf8(entry.enumerator), 6)
              << toUtf8(entry.description) << "\n";
  }
  return EXIT_OK;
}

// Flags may come in any order and may repeat; any other word is a usage error.
int runList(const Args& args) {
  bool json = false;
  bool all = false;
  for (const std::string& arg : args) {
    if (arg == "--json") {
      json = true;
    } else if (arg == "--all") {
      all = true;
    } else {
      return usageError("list: unexpected '" + arg + "'");
    }
  }
  if (all) {
    return listDeviceEntries(json);
  }
  auto session = openSession();
  if (!session) {
    return EXIT_FAILED;
  }
  nlohmann::json list = nlohmann::json::array();
  if (!json) {
    std::cout << "ID  LINK  STATE     MAC                LOCATION                          DESCRIPTION\n";
  }
  // Controllers are loaded in controllerIds order. A failed load ends the listing with a failure
  // status, even after some rows are printed.
  for (int id : session->controllerIds()) {
    qzsim::ControllerState state;
    if (!session->load(id, state)) {
      return failure(session->error());
    }
    // The table shows "-" when there is no link, while the JSON carries the raw linkIndex.
    const std::string link = state.driver.linkIndex < 0 ? "-" : std::to_string(state.driver.linkIndex);
    const std::string mac = macText(state.efuse.macAddress());
    if (json) {
      // JSON items are collected and printed once at the end, so the output is a single array.
      list.push_back({{"id", id},
                      {"linkIndex", state.driver.linkIndex},
                      {"linkNames", qzsim::DriverState::linkNamesText(state.driver.linkNames)},
                      {"enabled", state.driver.enabled},
                      {"mac", mac},
                      {"location", toUtf8(state.device.location)},
                      {"description", toUtf8(state.device.description)}});
    } else {
      std::cout << padded(std::to_string(id), 4) << padded(link, 6) << padded(state.driver.enabled ? "enabled" : "disabled", 10)
                << padded(mac, 19) << padded(toUtf8(state.device.location), 34) << toUtf8(state.device.description) << "\n";
    }
  }
  if (json) {
    std::cout << list.dump(2) << "\n";
  }
  return EXIT_OK;
}

void printEfuseBytes(const qzsim::EfuseModel& efuse, std::ostream& out) {
  out << "eFuse\n      ";
  // The column heads are single hex digits 0-F, each three characters wide to line up over the
  // "%02X " byte cells.
  for (int column = 0; column < 16; ++column) {
    char head[4];
    std::snprintf(head, sizeof head, " %X ", column);
    out << head;
  }
  out << "\n";
  // Each row holds 16 bytes and starts with its offset in hex: 00, 10, 20 and so on.
  for (size_t row = 0; row < qzsim::EfuseModel::SIZE; row += 16) {
    char line[8];
    std::snprintf(line, sizeof line, "  %02zX: ", row);
    out << line;
    for (size_t i = row; i < row + 16; ++i) {
      char cell[4];
      std::snprintf(cell, sizeof cell, "%02X ", efuse.byte(i));
      out << cell;
    }
    out << "\n";
  }
}

void printEfuseValues(const qzsim::EfuseModel& efuse, std::ostream& out) {
  // The MAC counts as burned only when both the low and the high register have an item; newestItem
  // is negative when there is none. Otherwise it is labelled factory.
  const bool macFromItems = efuse.newestItem(qzsim::EfuseModel::MAC_LOW_REG) >= 0 &&
                            efuse.newestItem(qzsim::EfuseModel::MAC_HIGH_REG) >= 0;
  const bool idsFromItems = efuse.newestItem(qzsim::EfuseModel::SUBSYSTEM_REG) >= 0;
  out << "  MAC address:     " << macText(efuse.macAddress()) << (macFromItems ? " (burned)" : " (factory)") << "\n"
      << "  Subsystem IDs:   device " << hex(efuse.subsystemDeviceId(), 4) << ", vendor " << hex(efuse.subsystemVendorId(), 4)
      << (idsFromItems ? " (burned)" : " (factory)") << "\n"
      << "  LED mode:        " << static_cast<int>(efuse.ledMode()) << (efuse.ledModeCustom() ? " (custom)" : "") << "\n"
      << "  Wake-on-LAN:     " << (efuse.wolEnabled() ? "on" : "off") << "\n"
      << "  LED blocks:      " << efuse.ledBlockCount() << " of " << qzsim::EfuseModel::MAX_LED_BLOCKS << " burned\n";
}

// What the items above the patch items hold: LED blocks in LED mode 31, else
// patch items that leave no room for an LED block (said only when so).
void printLedArea(const qzsim::EfuseModel& efuse, std::ostream& out) {
  // A count below PATCH_ITEMS means the items above it are LED blocks. With a count of 10 against
  // a limit of 16, the line would read "items 10-15".
  const int items = efuse.patchItemCount();
  if (items < qzsim::EfuseModel::PATCH_ITEMS) {
    out << "  LED area:        items " << items << "-" << (qzsim::EfuseModel::PATCH_ITEMS - 1)
        << " (LED mode 31: LED blocks, not patch items)\n";
  } else if (!efuse.ledAreaBlank()) {
    out << "  LED area:        items " << qzsim::EfuseModel::LED_AREA_FIRST_ITEM << "-"
        << (qzsim::EfuseModel::PATCH_ITEMS - 1) << " hold patch items; no LED block can be burned\n";
  }
}

void printPatchItems(const qzsim::EfuseModel& efuse, std::ostream& out) {
  const int items = efuse.patchItemCount();
  // The used count is the patch items minus the free ones. The range is shown only when fewer than
  // PATCH_ITEMS items are patch items.
  out << "  Patch items:     " << (items - efuse.freeItemCount()) << " used, " << efuse.freeItemCount() << " free"
      << (items < qzsim::EfuseModel::PATCH_ITEMS ? " (items 0-" + std::to_string(items - 1) + ")" : std::string())
      << "\n";
  for (int i = 0; i < items; ++i) {
    const auto item = efuse.item(i);
    // Free items are skipped, so the item numbers listed can have gaps.
    if (!item.isFree()) {
      out << "    item " << padded(std::to_string(i) + ":", 4) << hex(item.address, 4) << " = " << hex(item.value, 8) << "\n";
    }
  }
}

void printEfuse(const qzsim::EfuseModel& efuse, std::ostream& out) {
  printEfuseBytes(efuse, out);
  printEfuseValues(efuse, out);
  printLedArea(efuse, out);
  printPatchItems(efuse, out);
}

void printRegisters(const char* title, const std::map<uint32_t, uint32_t>& values, std::ostream& out) {
  out << title << "\n";
  // An empty map prints "(all zero)". Otherwise only the stored entries are listed, in ascending
  // register order.
  if (values.empty()) {
    out << "  (all zero)\n";
  }
  for (const auto& [reg, value] : values) {
    out << "  " << hex(reg, 4) << " = " << hex(value, 8) << "\n";
  }
}

void printDeviceEntry(const qzsim::ControllerState& s, std::ostream& out) {
  const qzsim::DeviceEntry& d = s.device;
  out << "Controller " << s.id << "\n"
      << "  Description:     " << toUtf8(d.description) << "\n"
      << "  Friendly name:   " << (d.friendlyName ? toUtf8(*d.friendlyName) : "(none)") << "\n"
      << "  Instance ID:     " << toUtf8(d.instanceId) << "\n";
  for (size_t i = 0; i < d.hardwareIds.size(); ++i) {
    // The first hardware ID goes on the label line, and the rest are indented under it.
    out << (i == 0 ? "  Hardware IDs:    " : "                   ") << toUtf8(d.hardwareIds[i]) << "\n";
  }
  out << "  Location:        " << toUtf8(d.location) << "\n"
      << "  Driver version:  " << toUtf8(d.driverVersion) << "\n";
}

void printDriver(const qzsim::ControllerState& s, std::ostream& out) {
  // A disabled driver is always shown with problem code 22, next to the driver's start count.
  out << "  Link:            " << linkText(s.driver) << "\n"
      << "  State:           " << (s.driver.enabled ? "enabled" : "disabled (problem code 22)") << ", driver start "
      << s.driver.startCount << "\n"
      << "  Diagnostic:      " << (s.driver.diagnostic ? "on" : "off") << "\n"
      << "  Normal mode:     " << s.driver.normalMode << "\n"
      << "  UTP checker:     " << (s.driver.utpChecker ? "on" : "off") << "\n"
      << "  Revision:        " << hex(s.pciConfig.revision(), 2) << "\n";
}

void printLedInForce(const qzsim::DriverState& driver, std::ostream& out) {
  out << "LED registers in force (0xA00B-0xA00F)\n";
  // ledInForce is flat, with group g's register r at g * registers + r. For example, with 5
  // registers per group, S3's third register is index 7.
  static const char* const groups[] = {"S0", "S3", "S5", "Disable"};
  constexpr int registers = qzsim::EfuseModel::LED_REGISTERS_PER_GROUP;
  for (int g = 0; g < qzsim::EfuseModel::LED_GROUPS; ++g) {
    out << "  " << padded(std::string(groups[g]) + ":", 9);
    for (int r = 0; r < registers; ++r) {
      out << hex(driver.ledInForce[static_cast<size_t>(g * registers + r)], 4) << (r + 1 < registers ? " " : "\n");
    }
  }
}

const char* rateText(qzsim::LinkRate rate) {
  static const char* const rates[] = {"10", "100", "1000"};
  // The enum value indexes the table directly, so the order of LinkRate has to match "10", "100",
  // "1000".
  return rates[static_cast<int>(rate)];
}

void printGmac(const qzsim::GmacModel& gmac, const qzsim::LinkStatus& link, std::ostream& out) {
  // The header shows 0x1004 even when it is not stored. Each stored register is also shown through
  // read, so 0x1004 shows the link-derived value in the list too.
  out << "GMAC registers (0x1004 follows the PHY: " << hex(gmac.read(qzsim::GmacModel::LINK_STATUS_REG, link), 8) << ")\n";
  for (const auto& [reg, value] : gmac.registers().values()) {
    out << "  " << hex(reg, 4) << " = " << hex(gmac.read(reg, link), 8) << "\n";
  }
}

void printPhy(const qzsim::PhyModel& phy, const qzsim::LinkStatus& link, uint64_t nowMs, std::ostream& out) {
  out << "PHY\n  Link:            "
      << (link.up ? std::string("up at ") + rateText(link.rate) + " Mb/s" : std::string("down")) << "\n"
      << "  Cable:           " << qzsim::PhyModel::cableName(phy.cable()) << " (partner up to "
      << rateText(phy.partnerTopRate()) << " Mb/s), link delay " << phy.linkDelayMs() << " ms\n"
      << "  MII:";
  // Eight MII registers go on each line, with a break before registers 8, 16 and 24. Each cell is
  // written as " NN=NNNN".
  for (uint32_t reg = 0; reg < qzsim::PhyModel::MII_COUNT; ++reg) {
    char cell[16];
    std::snprintf(cell, sizeof cell, " %02X=%04X", reg, phy.readMii(reg, nowMs));
    out << ((reg % 8 == 0 && reg != 0) ? "\n      " : "") << cell;
  }
  out << "\n  Extended:";
  // Extended registers come from the PHY's JSON form, so names and values print as the stored
  // strings. An empty object prints "(all zero)".
  const nlohmann::json ext = phy.toJson()["ext"];
  if (ext.empty()) {
    out << " (all zero)";
  }
  for (const auto& [reg, value] : ext.items()) {
    out << " " << reg << "=" << value.get<std::string>();
  }
  out << "\n";
}

void printPciConfig(const qzsim::ControllerState& s, std::ostream& out) {
  out << "PCI configuration\n";
  // Offsets 0x00, 0x08 and 0x2C are always read through the model with the eFuse. The stored
  // dwords from the JSON form follow.
  for (uint32_t offset : {0x00u, 0x08u, 0x2Cu}) {
    out << "  " << hex(offset, 2) << " = " << hex(s.pciConfig.read(offset, s.efuse), 8) << "\n";
  }
  const nlohmann::json pciConfig = s.pciConfig.toJson();  // outlives the loop over its items
  for (const auto& [offset, value] : pciConfig["dwords"].items()) {
    out << "  " << offset << " = " << value.get<std::string>() << "\n";
  }
}

void printCounters(const qzsim::CounterModel& counters, std::ostream& out) {
  out << "Counters\n";
  bool anyCounter = false;
  // Words are taken every 4 bytes and only non-zero ones print, with their offset in decimal after
  // '+'.
  for (size_t offset = 0; offset < qzsim::CounterModel::SIZE; offset += 4) {
    if (const uint32_t word = counters.u32(offset); word != 0) {
      out << "  +" << padded(std::to_string(offset), 4) << hex(word, 8) << "\n";
      anyCounter = true;
    }
  }
  if (!anyCounter) {
    out << "  (all zero)\n";
  }
}

void printFaults(const qzsim::ControllerState& s, std::ostream& out) {
  out << "Faults\n";
  if (s.faults.faults().empty()) {
    out << "  (none)\n";
  }
  for (const qzsim::Fault& fault : s.faults.faults()) {
    out << "  " << fault.describe() << "\n";
  }
}

// The link is computed once, so the GMAC and PHY sections agree at the same nowMs. Registered
// sections print last, in registration order.
void printState(const qzsim::ControllerState& s, uint64_t nowMs, std::ostream& out) {
  printDeviceEntry(s, out);
  printDriver(s, out);
  printEfuse(s.efuse, out);
  printLedInForce(s.driver, out);
  const qzsim::LinkStatus link = s.phy.link(nowMs);
  printGmac(s.gmac, link, out);
  printPhy(s.phy, link, nowMs, out);
  printPciConfig(s, out);
  printRegisters("Other registers", s.otherRegisters.values(), out);
  printCounters(s.counters, out);
  printFaults(s, out);
  for (const ShowSection& section : showSections()) {
    section.print(s, nowMs, out);
  }
}

int runShow(const Args& args) {
  bool json = false;
  std::string id;
  // --json may come anywhere, and the first other word is the controller number. A third word is a
  // usage error.
  for (const std::string& arg : args) {
    if (arg == "--json") {
      json = true;
    } else if (id.empty()) {
      id = arg;
    } else {
      return usageError("show: unexpected '" + arg + "'");
    }
  }
  if (id.empty()) {
    return usageError("show needs a controller number");
  }
  // With --json, state.toJson() is printed. Otherwise the time comes from the session's clock, so
  // link-dependent values match this moment.
  return withController(id, [json](qzsim::StateStore::Session& session, qzsim::ControllerState& state) {
    if (json) {
      std::cout << state.toJson().dump(2) << "\n";
    } else {
      printState(state, session.clock().nowMs(), std::cout);
    }
    return EXIT_OK;
  });
}

// The order values 30 and 40 place list and show in --help.
Registrar<Command> list({"list", "list [--all] [--json]",
                         "Lists the controllers (--all: the whole device list, ordinary devices too).", "", runList, 30},
                        registerCommand);
Registrar<Command> show({"show", "show N [--json]",
                         "Shows controller N: device entry, driver state, eFuse bytes and values, registers, faults.",
                         "--json prints the controller's state file as it is stored.", runShow, 40},
                        registerCommand);

} // namespace
} // namespace qzsimtool
