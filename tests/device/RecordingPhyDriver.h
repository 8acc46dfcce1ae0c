// A driver link over plain PHY and GMAC register arrays that records every
// request and fails the requests a test names: for faults that the virtual
// controller cannot show as sharply (a failed read writes nothing, poll counts).
#pragma once
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "KoraDriverInterface.h"

namespace qztest {

// One request as the driver received it. value is 0 for reads, and the defaulted comparison lets
// tests compare whole logs.
struct PhyRequest {
  enum Kind { ReadPhy, WritePhy, ReadGMac, WriteGMac } kind;
  uint32_t reg;
  uint32_t value;
  bool operator==(const PhyRequest&) const = default;
};

class RecordingPhyDriver : public KoraDriverInterface {
public:
  // Plain MII registers, read through operator[], so a register never written reads as 0.
  std::map<uint32_t, uint32_t> mii;
  std::map<uint32_t, uint32_t> ext;  // behind the 0x1E / 0x1F window
  std::map<uint32_t, uint32_t> gmac;
  // Every request in arrival order, failed ones included, since record logs before it asks
  // failWhen.
  std::vector<PhyRequest> log;
  // Returns a failure code for a request, or 0 to serve it.
  std::function<ResultCode(const PhyRequest&)> failWhen;

  // PHY and GMAC writes from the log in order, reads dropped.
  std::vector<PhyRequest> writes() const {
    std::vector<PhyRequest> out;
    for (const auto& r : log) {
      if (r.kind == PhyRequest::WritePhy || r.kind == PhyRequest::WriteGMac) {
        out.push_back(r);
      }
    }
    return out;
  }
  // How many logged requests of one kind went to one register.
  size_t count(PhyRequest::Kind kind, uint32_t reg) const {
    size_t n = 0;
    for (const auto& r : log) {
      n += (r.kind == kind && r.reg == reg) ? 1 : 0;
    }
    return n;
  }

  // A read of 0x1F returns the extended register selected by the last value written to 0x1E; on a
  // failure *value is not written.
  ResultCode readPhyReg(uint32_t reg, uint32_t* value) override {
    if (ResultCode f = record({PhyRequest::ReadPhy, reg, 0})) {
      return f;
    }
    *value = reg == 0x1F ? ext[mii[0x1E]] : mii[reg];
    return 0;
  }
  // A write to 0x1E lands in mii and so changes which extended register 0x1F reaches next.
  ResultCode writePhyReg(uint32_t reg, uint32_t value) override {
    if (ResultCode f = record({PhyRequest::WritePhy, reg, value})) {
      return f;
    }
    (reg == 0x1F ? ext[mii[0x1E]] : mii[reg]) = value;
    return 0;
  }
  ResultCode readGMacReg(uint32_t reg, uint32_t* value) override {
    if (ResultCode f = record({PhyRequest::ReadGMac, reg, 0})) {
      return f;
    }
    *value = gmac[reg];
    return 0;
  }
  ResultCode writeGMacReg(uint32_t reg, uint32_t value) override {
    if (ResultCode f = record({PhyRequest::WriteGMac, reg, value})) {
      return f;
    }
    gmac[reg] = value;
    return 0;
  }
  // Holds the last value given to setPhyUtpChecker, and 0xEE before any call; that call is neither
  // logged nor ever failed.
  uint8_t utpChecker = 0xEE;
  ResultCode setPhyUtpChecker(uint8_t on) override {
    utpChecker = on;
    return 0;
  }

  // Nothing below is used by the PHY and GMAC managers.
  ResultCode open(uint8_t) override { return -1; }
  ResultCode openFirstAvailable(bool) override { return -1; }
  bool isOpen() override { return true; }
  void close() override {}
  ResultCode readCfgReg(uint32_t, uint32_t*) override { return -1; }
  ResultCode writeCfgReg(uint32_t, uint32_t) override { return -1; }
  ResultCode readEfuseByte(uint32_t, uint32_t*) override { return -1; }
  ResultCode readEfusePatch(uint8_t, uint32_t*, uint32_t*) override { return -1; }
  ResultCode writeEfusePatch(uint8_t, uint32_t, uint32_t) override { return -1; }
  ResultCode readMacAddress(uint8_t*) override { return -1; }
  ResultCode writeMacAddress(const uint8_t*) override { return -1; }
  ResultCode readPciInfo(uint32_t*, uint32_t*, uint32_t*) override { return -1; }
  ResultCode writePciInfo(uint32_t, uint32_t) override { return -1; }
  ResultCode writePciInfo(uint32_t, uint32_t, uint32_t) override { return -1; }
  ResultCode writeLedMode(uint8_t) override { return -1; }
  ResultCode enableWol() override { return -1; }
  ResultCode readPackageCounters(PackageCounterRecord*) override { return -1; }
  ResultCode initLoopback() override { return -1; }
  ResultCode cleanLoopback() override { return -1; }
  ResultCode writeLedConfig(const LedConfig*) override { return -1; }
  ResultCode notSupported() override { return -1; }
  ResultCode readLocation(std::wstring&) override { return -1; }
  ResultCode setDriverNormalMode(uint32_t) override { return -1; }
  ResultCode queryInfo1(uint32_t*, uint32_t*) override { return -1; }
  ResultCode queryInfo2(uint32_t*, uint32_t*) override { return -1; }
  ResultCode queryInfo3(uint32_t*) override { return -1; }

private:
  // Logs the request, then serves it unless failWhen returns nonzero; with no failWhen set, every
  // request is served.
  ResultCode record(const PhyRequest& request) {
    log.push_back(request);
    return failWhen ? failWhen(request) : 0;
  }
};

}  // namespace qztest
