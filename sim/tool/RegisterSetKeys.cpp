// set keys for raw register and eFuse values, to set up a test's starting point.
#include "SimText.h"
#include "ToolCommand.h"

namespace qzsimtool {
namespace {

using qzsim::ControllerState;

// "gmac.0x1004" with one value: reg is the number after the prefix. read
// gives what the register holds afterwards, shown with digits hex digits.
template <class Apply, class Read>
SetKey registerKey(const char* prefix, uint64_t maxReg, uint64_t maxValue, const char* summary, Apply apply, int digits,
                   Read read) {
  // The name is the prefix itself, ending in '.', so findKey in the set command matches it as a
  // prefix and passes in the whole key (such as "gmac.0x1004"); the register number is whatever
  // follows the prefix.
  const std::string name = prefix;
  return {name, "VALUE", summary,
          [name, maxReg, maxValue, apply](ControllerState& s, const std::string& key, const Args& v, const SetContext& c,
                                          std::string& error) {
            uint64_t reg = 0;
            uint64_t value = 0;
            // substr(name.size()) drops the prefix. For key "phy.0x1F" under "phy.", regText is
            // "0x1F", which is parsed against maxReg, so "phy.0x20" is rejected because it is
            // above 0x1F.
            const std::string regText = key.substr(name.size());
            if (!parseUnsigned(regText, maxReg, reg)) {
              error = "'" + regText + "' is not a number up to " + qzsim::hex(maxReg);
              return false;
            }
            // Exactly one value word is accepted. Both a second word and a value above maxValue
            // give this same message.
            if (v.size() != 1 || !parseUnsigned(v[0], maxValue, value)) {
              error = "takes one value up to " + qzsim::hex(maxValue);
              return false;
            }
            // Both casts keep every bit, because each maxReg and maxValue registered below is at
            // most 0xFFFFFFFF. Narrower targets, such as an eFuse byte or a PHY word, narrow again
            // in their own apply.
            return apply(s, static_cast<uint32_t>(reg), static_cast<uint32_t>(value), c, error);
          },
          [name, digits, read](const ControllerState& s, const std::string& key, uint64_t nowMs) {
            uint64_t reg = 0;
            // The parse result is not checked, because the set command calls held only after apply
            // has parsed the same key. The 0xFFFFFFFF bound only keeps the cast exact.
            parseUnsigned(key.substr(name.size()), 0xFFFFFFFF, reg);
            // digits sets the width of the hex text: 2 for an eFuse byte, 4 for PHY words and 8
            // for 32-bit registers.
            return qzsim::hex(read(s, static_cast<uint32_t>(reg), nowMs), digits);
          }};
}

// Each entry is added at static initialisation through Registrar, which calls registerSetKey. The
// order here does not matter, because the help text sorts the keys by name.
const Registrar<SetKey> keys[] = {
    {registerKey("efuse.", 0xFF, 0xFF, "eFuse byte X, bits cleared too (a test set-up, not a burn)",
                 [](ControllerState& s, uint32_t offset, uint32_t value, const SetContext&, std::string&) {
                   s.efuse.forceByte(offset, static_cast<uint8_t>(value));
                   return true;
                 },
                 2, [](const ControllerState& s, uint32_t offset, uint64_t) { return uint32_t{s.efuse.byte(offset)}; }),
     registerSetKey},
    {registerKey("gmac.", 0xFFFFFFFF, 0xFFFFFFFF, "GMAC register X (0x1004 keeps following the PHY)",
                 [](ControllerState& s, uint32_t reg, uint32_t value, const SetContext&, std::string&) {
                   s.gmac.write(reg, value);
                   return true;
                 },
                 8, [](const ControllerState& s, uint32_t reg, uint64_t nowMs) { return s.gmac.read(reg, s.phy.link(nowMs)); }),
     registerSetKey},
    {registerKey("phy.", 0x1F, 0xFFFF, "PHY MII register X, as a driver write",
                 [](ControllerState& s, uint32_t reg, uint32_t value, const SetContext& c, std::string&) {
                   // The PHY write takes c.nowMs, because the PHY model is given the time with
                   // each MII write.
                   s.phy.writeMii(reg, static_cast<uint16_t>(value), c.nowMs);
                   return true;
                 },
                 4, [](const ControllerState& s, uint32_t reg, uint64_t nowMs) { return uint32_t{s.phy.readMii(reg, nowMs)}; }),
     registerSetKey},
    {registerKey("ext.", 0xFFFF, 0xFFFF, "PHY extended register X",
                 [](ControllerState& s, uint32_t reg, uint32_t value, const SetContext& c, std::string&) {
                   s.phy.writeExt(reg, static_cast<uint16_t>(value), c.nowMs);
                   return true;
                 },
                 4, [](const ControllerState& s, uint32_t reg, uint64_t) { return uint32_t{s.phy.readExt(reg)}; }),
     registerSetKey},
    {registerKey("cfg.", 0xFFC, 0xFFFFFFFF, "PCI configuration dword at offset X",
                 [](ControllerState& s, uint32_t offset, uint32_t value, const SetContext&, std::string& error) {
                   // maxReg 0xFFC only bounds the offset. An offset such as 0x2 parses, but
                   // validOffset rejects it here.
                   if (!s.pciConfig.validOffset(offset)) {
                     error = "offset must be a multiple of 4";
                     return false;
                   }
                   s.pciConfig.write(offset, value);
                   return true;
                 },
                 8, [](const ControllerState& s, uint32_t offset, uint64_t) { return s.pciConfig.read(offset, s.efuse); }),
     registerSetKey},
    {registerKey("other.", 0xFFFFFFFF, 0xFFFFFFFF, "register X of the other-register requests",
                 [](ControllerState& s, uint32_t reg, uint32_t value, const SetContext&, std::string&) {
                   s.otherRegisters.write(reg, value);
                   return true;
                 },
                 8, [](const ControllerState& s, uint32_t reg, uint64_t) { return s.otherRegisters.read(reg); }),
     registerSetKey},
};

} // namespace
} // namespace qzsimtool
