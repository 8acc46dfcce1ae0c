// The controller's integrated PHY: MII and extended registers, speed, reset,
// loopback modes, transmit test modes and the transmit template.
#pragma once
#include <atomic>
#include <cstdint>

#include "KoraDriverInterface.h"
#include "KoraRegisters.h"
#include "KoraTypes.h"
#include "PhyTemplate.h"
#include "ResultCode.h"

class OstrelManager {
public:
  OstrelManager() = default;
  virtual ~OstrelManager() = default;
  OstrelManager(const OstrelManager&) = delete;
  OstrelManager& operator=(const OstrelManager&) = delete;

  // Borrows the driver link; the owner releases this manager before closing it.
  virtual ResultCode initialize(KoraDriverInterface* driver);
  virtual void release();
  virtual ResultCode setSleepMode(bool sleep);
  virtual ResultCode setExternalLoopback(bool on);
  virtual ResultCode softReset(bool autoNegotiation);
  virtual ResultCode setSpeed(LinkSpeed speed, bool reset);
  // The polls give RESULT_OK also when time runs out; only a failed read or a
  // zero limit gives another result.
  virtual ResultCode checkSoftwareReset(uint32_t timeoutMs, uint32_t pollMs);
  virtual ResultCode checkLinkup(uint32_t timeoutMs, uint32_t pollMs);
  // Once `stop` is set, a link wait ends at its next poll as if its time were
  // up; the owner keeps the flag alive as long as this manager. Null: never.
  void setLinkWaitStop(const std::atomic<bool>* stop) { m_pLinkWaitStop = stop; }
  virtual ResultCode readReg(uint32_t reg, uint32_t* value);
  virtual ResultCode writeReg(uint32_t reg, uint32_t value);
  virtual ResultCode readExtReg(uint32_t reg, uint32_t* value);
  virtual ResultCode writeExtReg(uint32_t reg, uint32_t value);
  virtual ResultCode restartPhy();
  virtual ResultCode setExtA000Bit1(bool on);
  virtual ResultCode setReg10Bit1(bool on);

  // Transmit test modes; each is a fixed write sequence, left with restartPhy.
  virtual ResultCode startTestMode(LinkSpeed speed, uint32_t mode);
  virtual ResultCode startTestMode10M(uint32_t mode);
  virtual ResultCode startTestMode100M();
  virtual ResultCode startTestMode1000M(uint32_t mode);

  // Transmit template.
  virtual ResultCode getPhyTemplate(PhyRegisterMap& map);
  virtual ResultCode getPhyTemplate(PhyTemplate* tpl);
  virtual ResultCode setPhyTemplate(const PhyRegisterMap& map);
  virtual ResultCode setPhyTemplate(const PhyTemplate* tpl);
  virtual ResultCode templateToRegisterMap(const PhyTemplate* tpl, PhyRegisterMap& map);
  virtual ResultCode registerMapToTemplate(const PhyRegisterMap& map, PhyTemplate* tpl);
  virtual void getDriverCurrentRange(uint32_t* min, uint32_t* max);
  virtual ResultCode getDriverCurrent(uint32_t* value);
  virtual void getCoarseTuningRange(uint32_t* min, uint32_t* max);
  virtual void getFineTuningRange(uint32_t* min, uint32_t* max);
  virtual void getOutputImpedanceRange(uint32_t* min, uint32_t* max);
  virtual ResultCode getCoarseTuning(LinkSpeed speed, uint32_t* value);
  virtual ResultCode getFineTuning(LinkSpeed speed, uint32_t* value);
  virtual ResultCode getOutputImpedance(uint32_t* value);
  virtual ResultCode getRiseFallStepEnable(bool* enabled);
  virtual ResultCode setRiseFallStepEnable(bool enable);
  virtual void getRiseFallStepRange(uint8_t step, uint32_t* min, uint32_t* max);
  virtual ResultCode getRiseFallStep(uint8_t step, uint32_t* value);
  virtual ResultCode setRiseFallStep(uint8_t step, uint32_t value);
  virtual ResultCode getLowPassFilter(uint32_t* value);
  virtual void getLowPassFilterRange(uint32_t* min, uint32_t* max);
  virtual ResultCode setLowPassFilter(uint32_t value);
  virtual ResultCode exportPhyTemplate(const wchar_t* path);
  virtual ResultCode importPhyTemplate(const wchar_t* path);

  virtual ResultCode getInternalLoopbackStatus(bool* on);
  virtual ResultCode setInternalLoopbackStatus(bool on);
  virtual ResultCode getExternalLoopbackStatus(bool* on);
  virtual ResultCode setExternalLoopbackStatus(bool on);
  virtual ResultCode getRemoteLoopback(bool* on, LinkSpeed* speed);
  virtual ResultCode setRemoteLoopback(bool on, LinkSpeed speed);
  virtual ResultCode getExtA0Bit15(bool* on);
  virtual ResultCode setPhyUtpChecker(uint8_t on);

protected:
  KoraDriverInterface* m_pKoraDriverInterface = nullptr;
  const std::atomic<bool>* m_pLinkWaitStop = nullptr;

private:
  enum class WriteWhen { Always, OnChange };
  // Read, replace `bits` with `on`, write back; a failed read writes nothing.
  ResultCode updateReg(uint32_t reg, uint32_t bits, bool on, WriteWhen when);
  ResultCode updateExtReg(uint32_t reg, uint32_t bits, bool on, WriteWhen when);
  ResultCode updateBits(bool extended, uint32_t reg, uint32_t bits, bool on, WriteWhen when);
  ResultCode readBit(bool extended, uint32_t reg, uint32_t bit, bool* on);
  // The template's registers, in their read order; a failure ends the reads.
  ResultCode readTemplateRegisters(PhyRegisterMap& map);
  ResultCode readTemplateField(const PhyTemplateField& field, uint32_t* value);
  ResultCode writeTemplateField(const PhyTemplateField& field, uint32_t value);
};
