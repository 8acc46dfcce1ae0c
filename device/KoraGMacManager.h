// The controller's GMAC (MAC) registers: access, one bit set and a link check.
#pragma once
#include <atomic>
#include <cstdint>

#include "KoraDriverInterface.h"
#include "KoraRegisters.h"
#include "KoraTypes.h"
#include "ResultCode.h"

class KoraGMacManager {
public:
  KoraGMacManager() = default;
  virtual ~KoraGMacManager() = default;
  KoraGMacManager(const KoraGMacManager&) = delete;
  KoraGMacManager& operator=(const KoraGMacManager&) = delete;

  // Borrows the driver link; the owner releases this manager before closing it.
  virtual ResultCode initialize(KoraDriverInterface* driver);
  virtual void release();
  virtual ResultCode readReg(uint32_t reg, uint32_t* value);
  virtual ResultCode writeReg(uint32_t reg, uint32_t value);
  virtual ResultCode setReg8Bit0();
  // Waits for the MAC's link bit, then compares its speed bits with `speed`.
  // When time runs out the speed bits of the last value read decide.
  virtual ResultCode checkLinkup(LinkSpeed speed, uint32_t timeoutMs, uint32_t pollMs);
  // Once `stop` is set, the link wait ends at its next poll as if its time
  // were up; the owner keeps the flag alive as long as this manager.
  void setLinkWaitStop(const std::atomic<bool>* stop) { m_pLinkWaitStop = stop; }
  virtual bool isSpeedMatched(LinkSpeed speed, uint32_t status);

protected:
  KoraDriverInterface* m_pKoraDriverInterface = nullptr;
  const std::atomic<bool>* m_pLinkWaitStop = nullptr;
};
