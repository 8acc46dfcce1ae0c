/*
 * Maps each control code to one handler that reads fields of the request record, changes the
 * controller model and writes the answer back into the record. Codes are spaced four apart, so the
 * code's offset from code::FIRST divided by four picks the handler from a fixed table. serve wraps
 * handle with the fault check and runs it on copies of the state and record, committing both only
 * when the handler returns true; a false return is how every handler refuses.
 */
#include "RequestDispatcher.h"

#include <array>
#include <cstring>

#include "SimText.h"

namespace qzsim {

namespace {

using Handler = bool (*)(ControllerState&, SimRequest&, const RequestContext&);

// Copies the eFuse MAC bytes to the start of the payload; the rest of the payload is left as sent.
bool readMacAddress(ControllerState& s, SimRequest& r, const RequestContext&) {
  const EfuseModel::Mac mac = s.efuse.macAddress();
  std::memcpy(r.payload, mac.data(), mac.size());
  return true;
}

bool writeMacAddress(ControllerState& s, SimRequest& r, const RequestContext&) {
  EfuseModel::Mac mac{};
  std::memcpy(mac.data(), r.payload, mac.size());
  return s.efuse.burnMacAddress(mac);
}

// The answer reuses the record's fields: subsystem device ID in value, subsystem vendor ID in
// address and the silicon revision in width.
bool readPciInfo(ControllerState& s, SimRequest& r, const RequestContext&) {
  r.value = s.efuse.subsystemDeviceId();
  r.address = s.efuse.subsystemVendorId();
  r.width = s.pciConfig.revision();
  return true;
}

// The third word of the extended form is accepted and has no effect: the
// revision is the silicon's, not the eFuse's.
bool writePciInfo(ControllerState& s, SimRequest& r, const RequestContext&) {
  return s.efuse.burnSubsystemIds(r.value, r.address);
}

// The PHY's link status at the request's time is passed in, since the register read may depend on
// it.
bool readGmacReg(ControllerState& s, SimRequest& r, const RequestContext& c) {
  r.value = s.gmac.read(r.address, s.phy.link(c.nowMs()));
  return true;
}

bool writeGmacReg(ControllerState& s, SimRequest& r, const RequestContext&) {
  s.gmac.write(r.address, r.value);
  return true;
}

// Driver queries: driver version (major << 24 | minor << 16 | build) and link
// index; chip (device << 16 | vendor) and revision; the GMAC link status.
bool queryInfo1(ControllerState& s, SimRequest& r, const RequestContext&) {
  // Version 2.0 build 11: 2 << 24 | 11 gives 0x0200000B.
  r.value = (2u << 24) | (0u << 16) | 11u;
  r.width = static_cast<uint32_t>(s.driver.linkIndex);
  return true;
}

bool queryInfo2(ControllerState& s, SimRequest& r, const RequestContext&) {
  r.value = (static_cast<uint32_t>(PciConfigModel::DEVICE_ID) << 16) | PciConfigModel::VENDOR_ID;
  r.width = s.pciConfig.revision();
  return true;
}

bool queryInfo3(ControllerState& s, SimRequest& r, const RequestContext& c) {
  r.value = s.gmac.read(GmacModel::LINK_STATUS_REG, s.phy.link(c.nowMs()));
  return true;
}

bool readOtherReg(ControllerState& s, SimRequest& r, const RequestContext&) {
  r.value = s.otherRegisters.read(r.address);
  return true;
}

bool writeOtherReg(ControllerState& s, SimRequest& r, const RequestContext&) {
  s.otherRegisters.write(r.address, r.value);
  return true;
}

bool readCfgReg(ControllerState& s, SimRequest& r, const RequestContext&) {
  if (!s.pciConfig.validOffset(r.address)) {
    return false;
  }
  r.value = s.pciConfig.read(r.address, s.efuse);
  return true;
}

bool writeCfgReg(ControllerState& s, SimRequest& r, const RequestContext&) {
  if (!s.pciConfig.validOffset(r.address)) {
    return false;
  }
  s.pciConfig.write(r.address, r.value);
  return true;
}

bool command20E(ControllerState&, SimRequest&, const RequestContext&) { return true; }

bool readEfusePatch(ControllerState& s, SimRequest& r, const RequestContext&) {
  // The index is the first payload byte, 0 to 255; indices past the patch area are refused.
  const int index = r.payload[0];
  if (index >= EfuseModel::PATCH_ITEMS) {
    return false;
  }
  const EfuseModel::Item item = s.efuse.item(index);
  r.address = item.address;
  r.value = item.value;
  return true;
}

bool writeEfusePatch(ControllerState& s, SimRequest& r, const RequestContext&) {
  return s.efuse.burnItem(r.payload[0], r.address, r.value);
}

// Index 0xFF leaves the choice of item to the driver: the read gives the
// newest item for the register in `address`, the write burns the lowest free item.
bool readEfusePatchAlt(ControllerState& s, SimRequest& r, const RequestContext& c) {
  if (r.payload[0] != 0xFF) {
    return readEfusePatch(s, r, c);
  }
  // A negative index means no item holds that register, which refuses the request.
  const int index = s.efuse.newestItem(r.address);
  if (index < 0) {
    return false;
  }
  r.value = s.efuse.item(index).value;
  return true;
}

bool writeEfusePatchAlt(ControllerState& s, SimRequest& r, const RequestContext& c) {
  if (r.payload[0] != 0xFF) {
    return writeEfusePatch(s, r, c);
  }
  const int index = s.efuse.lowestFreeItem();
  // A negative index means no free item is left; the burn is then not tried.
  return index >= 0 && s.efuse.burnItem(index, r.address, r.value);
}

bool readPackageCounters(ControllerState& s, SimRequest& r, const RequestContext&) {
  std::memcpy(r.payload, s.counters.bytes().data(), CounterModel::SIZE);
  return true;
}

// Words from consecutive GMAC registers, starting at `address`.
bool readBlock(ControllerState& s, SimRequest& r, const RequestContext& c) {
  // The count is the 16-bit field at payload byte 2; word i is read from address + 4 * i into
  // payload byte 4 * i. The link is read once, so every word of the block sees the same link
  // status.
  const uint32_t count = r.payloadU16(2);
  if (count > BLOCK_READ_MAX_COUNT) {
    return false;
  }
  const LinkStatus link = s.phy.link(c.nowMs());
  for (uint32_t i = 0; i < count + 4; ++i) {
    r.putPayloadU32(4 * static_cast<size_t>(i), s.gmac.read(r.address + 4 * i, link));
  }
  return true;
}

bool readPhyReg(ControllerState& s, SimRequest& r, const RequestContext& c) {
  if (r.address >= PhyModel::MII_COUNT) {
    return false;
  }
  r.value = s.phy.readMii(r.address, c.nowMs());
  return true;
}

bool writePhyReg(ControllerState& s, SimRequest& r, const RequestContext& c) {
  if (r.address >= PhyModel::MII_COUNT) {
    return false;
  }
  // The management interface carries 16 data bits; the upper half of the word is not sent.
  s.phy.writeMii(r.address, static_cast<uint16_t>(r.value), c.nowMs());
  return true;
}

bool diagStart(ControllerState& s, SimRequest&, const RequestContext&) {
  s.driver.diagnostic = true;
  return true;
}

bool diagEnd(ControllerState& s, SimRequest&, const RequestContext&) {
  s.driver.diagnostic = false;
  return true;
}

bool readEfuseByte(ControllerState& s, SimRequest& r, const RequestContext&) {
  if (r.address >= EfuseModel::SIZE) {
    return false;
  }
  r.value = s.efuse.byte(r.address);
  return true;
}

bool enableWol(ControllerState& s, SimRequest&, const RequestContext&) { return s.efuse.enableWol(); }

// While the LED mode is custom, the LED registers of every power state are
// those of the newest block in the eFuse.
void followLedBlock(ControllerState& s) {
  std::array<uint32_t, EfuseModel::LED_VALUES> block{};
  if (s.efuse.ledModeCustom() && s.efuse.ledBlock(block)) {
    s.driver.ledInForce = block;
  }
}

bool writeLedMode(ControllerState& s, SimRequest& r, const RequestContext&) {
  // Values above 0xFF are refused before the narrowing cast, so a wider value is never burned as
  // its low byte.
  if (r.value > 0xFF || !s.efuse.burnByte0(static_cast<uint8_t>(r.value))) {
    return false;
  }
  followLedBlock(s);
  return true;
}

bool setPhyUtpChecker(ControllerState& s, SimRequest& r, const RequestContext&) {
  s.driver.utpChecker = r.value != 0;
  return true;
}

bool writeLedConfig(ControllerState& s, SimRequest& r, const RequestContext&) {
  std::array<uint32_t, EfuseModel::LED_VALUES> values{};
  for (size_t i = 0; i < values.size(); ++i) {
    // Each LED value is a 32-bit word at four times its index in the payload, in the order of
    // EfuseModel's LED values.
    values[i] = r.payloadU32(4 * i);
  }
  if (!s.efuse.burnLedBlock(values)) {
    return false;
  }
  followLedBlock(s);
  return true;
}

bool readLocation(ControllerState& s, SimRequest& r, const RequestContext&) {
  // Writes the location as UTF-16 code units, low byte first, at most LOCATION_MAX_CHARS of them.
  // A terminating zero unit follows only when there is room, so a full-length location ends
  // without one. Example: "A1" gives 41 00 31 00 00 00.
  const std::u16string text = toUtf16(s.device.location);
  const size_t count = std::min(text.size(), LOCATION_MAX_CHARS);
  for (size_t i = 0; i < count; ++i) {
    r.payload[2 * i] = static_cast<uint8_t>(text[i]);
    r.payload[2 * i + 1] = static_cast<uint8_t>(text[i] >> 8);
  }
  if (count < LOCATION_MAX_CHARS) {
    r.payload[2 * count] = 0;
    r.payload[2 * count + 1] = 0;
  }
  return true;
}

bool setNormalMode(ControllerState& s, SimRequest& r, const RequestContext&) {
  s.driver.normalMode = r.value;
  return true;
}

// Entries follow code order: entry i serves code::FIRST + 4 * i. writePciInfo fills two
// consecutive slots.
constexpr std::array<Handler, code::COUNT> kHandlers = {
    readMacAddress, writeMacAddress, readPciInfo,       writePciInfo,       writePciInfo,  readGmacReg,
    writeGmacReg,   queryInfo1,      queryInfo2,        queryInfo3,         readOtherReg,  writeOtherReg,
    readCfgReg,     writeCfgReg,     command20E,        readEfusePatch,     writeEfusePatch, readEfusePatchAlt,
    writeEfusePatchAlt, readPackageCounters, readBlock, readPhyReg,         writePhyReg,   diagStart,
    diagEnd,        readEfuseByte,   enableWol,         writeLedMode,       setPhyUtpChecker, writeLedConfig,
    readLocation,   setNormalMode,
};

} // namespace

bool RequestDispatcher::handle(ControllerState& state, uint32_t code, SimRequest& record, const RequestContext& context) {
  // code::name is the check that a code is known, and the table index is taken only for codes it
  // knows.
  if (code::name(code) == nullptr) {
    return false;
  }
  return kHandlers[(code - code::FIRST) / 4](state, record, context);
}

bool RequestDispatcher::serve(ControllerState& state, uint32_t code, SimRequest& record, const RequestContext& context) {
  // Injected faults are checked before any work, so a faulted request reaches no handler.
  if (state.faults.shouldFailRequest(code, record.address, record.payload[0])) {
    return false;
  }
  // Work on copies: a refused request must leave the model and the caller's record alone.
  ControllerState working = state;
  SimRequest answer = record;
  if (!handle(working, code, answer, context)) {
    return false;
  }
  // The state copy is moved in and the record copied back; a handler that wrote into its copies
  // before returning false leaves no trace.
  state = std::move(working);
  record = answer;
  return true;
}

} // namespace qzsim
