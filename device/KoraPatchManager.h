// Applies the fixed patch configurations (device stability, power
// optimization, LED initial) through the eFuse manager, with optional
// progress messages on standard output.
#pragma once
#include "KoraEFuseManager.h"
#include "ResultCode.h"

class KoraPatchManager {
public:
  KoraPatchManager() = default;
  KoraPatchManager(const KoraPatchManager&) = delete;
  KoraPatchManager& operator=(const KoraPatchManager&) = delete;

  virtual ~KoraPatchManager();
  virtual ResultCode initialize(KoraEFuseManager* efuse);
  virtual void release();
  virtual ResultCode applyDeviceStability(bool verbose);
  virtual ResultCode applyPowerOptimization(bool verbose);
  virtual ResultCode applyLedInitialExtend(bool verbose);
  virtual ResultCode applyStabilityAndPower(bool verbose);
  virtual ResultCode applyLedInitial(bool verbose);

private:
  struct Texts {
    const char* alreadyInForce;
    const char* addFailed;
    const char* done;
  };
  using InForce = bool (*)(KoraEFuseManager& efuse);
  // Done only when the configuration is in force after the add and refresh.
  ResultCode apply(InForce inForce, ResultCode (KoraEFuseManager::*add)(), const Texts& texts, bool verbose);

  KoraEFuseManager* m_pKoraEFuseManager = nullptr;
};
