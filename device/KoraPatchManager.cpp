/*
 * Applies each fixed patch configuration through one shared routine. apply holds the eFuse
 * manager's burn scope and skips the burn when the configuration is already in force. Otherwise it
 * calls the given add member, refreshes the eFuse cache and checks again that the configuration is
 * in force. The public methods supply the in-force test, the add member and three message texts.
 * Each needs initialize first, because apply uses the manager without checking it for null.
 */
#include "KoraPatchManager.h"

#include <cstdio>

#include "KoraBurnScope.h"

namespace {

// Printed with the failing status as its only argument, so the text keeps exactly one %d.
constexpr const char* REFRESH_FAILED = "Refresh eFuse failed=%d!\n";
constexpr const char* LED_INITIAL_EXTEND_FAILED = "Apply LED initial extend configuration failed=%d!\n";

} // namespace

KoraPatchManager::~KoraPatchManager() = default;

ResultCode KoraPatchManager::initialize(KoraEFuseManager* efuse) {
  if (efuse == nullptr) {
    return RESULT_ERROR;
  }
  m_pKoraEFuseManager = efuse;
  return RESULT_OK;
}

void KoraPatchManager::release() {
  m_pKoraEFuseManager = nullptr;
}

ResultCode KoraPatchManager::apply(InForce inForce, ResultCode (KoraEFuseManager::*add)(), const Texts& texts,
                                   bool verbose) {
  // The in-force check decides on the table as the burn's scope reads it.
  const KoraBurnScope burn(*m_pKoraEFuseManager);
  if (burn.status() != RESULT_OK) {
    // The refresh text is printed only when the scope's refusal tests true; either way the scope's
    // status is returned.
    if (verbose && burn.refusal()) {
      std::printf(REFRESH_FAILED, burn.status());
    }
    return burn.status();
  }
  if (inForce(*m_pKoraEFuseManager)) {
    if (verbose) {
      std::printf("%s", texts.alreadyInForce);
    }
    return RESULT_OK;
  }
  // Calls the member that add names on the shared manager, such as addPowerOptimizationItems.
  ResultCode status = (m_pKoraEFuseManager->*add)();
  if (status != RESULT_OK) {
    if (verbose) {
      std::printf(texts.addFailed, status);
    }
    return status;
  }
  // The in-force tests read the manager's cache, so the cache is refreshed before the second
  // check.
  status = m_pKoraEFuseManager->refreshEFuse();
  if (status != RESULT_OK) {
    if (verbose) {
      std::printf(REFRESH_FAILED, status);
    }
    return status;
  }
  // A burned item that a newer one overrides, or a sequence left incomplete,
  // is not the configuration in force.
  if (!inForce(*m_pKoraEFuseManager)) {
    // An add that reports success but leaves the configuration not in force is reported as
    // RESULT_ERROR.
    if (verbose) {
      std::printf(texts.addFailed, RESULT_ERROR);
    }
    return RESULT_ERROR;
  }
  if (verbose) {
    std::printf("%s", texts.done);
  }
  return RESULT_OK;
}

ResultCode KoraPatchManager::applyDeviceStability(bool verbose) {
  if (m_pKoraEFuseManager == nullptr) {
    return RESULT_ERROR;
  }
  // A solution value in force is replaced by the plain item, which, being newer, wins.
  const InForce inForce = [](KoraEFuseManager& efuse) {
    return efuse.isDeviceStabilityApplied() && !efuse.hasDeviceStabilitySolution();
  };
  static constexpr Texts texts{"Device stability configuration already exists, do nothing!\n",
                               "Apply device stability configuration failed=%d!\n",
                               "Apply device stability configuration succeeded!\n"};
  return apply(inForce, &KoraEFuseManager::addDeviceStabilityItem, texts, verbose);
}

ResultCode KoraPatchManager::applyPowerOptimization(bool verbose) {
  if (m_pKoraEFuseManager == nullptr) {
    return RESULT_ERROR;
  }
  static constexpr Texts texts{"Power optimization configuration already exists, do nothing!\n",
                               "Apply power optimization configuration failed=%d!\n",
                               "Apply power optimization configuration succeeded!\n"};
  return apply([](KoraEFuseManager& efuse) { return efuse.isPowerOptimizationApplied(); },
               &KoraEFuseManager::addPowerOptimizationItems, texts, verbose);
}

ResultCode KoraPatchManager::applyLedInitial(bool verbose) {
  if (m_pKoraEFuseManager == nullptr) {
    return RESULT_ERROR;
  }
  static constexpr Texts texts{"LED initial configuration already exists, do nothing!\n",
                               "Apply LED initial configuration failed=%d!\n",
                               "Apply LED initial configuration succeeded!\n"};
  return apply([](KoraEFuseManager& efuse) { return efuse.isLedInitialApplied(); }, &KoraEFuseManager::addLedInitialItem,
               texts, verbose);
}

ResultCode KoraPatchManager::applyLedInitialExtend(bool verbose) {
  if (m_pKoraEFuseManager == nullptr) {
    return RESULT_ERROR;
  }
  ResultCode status = applyLedInitial(verbose);
  if (status != RESULT_OK) {
    return status;
  }
  // Not reached when the LED initial apply fails. Stability runs without messages, so only the
  // extend text reports its failure.
  status = applyDeviceStability(false);
  if (status != RESULT_OK) {
    if (verbose) {
      std::printf(LED_INITIAL_EXTEND_FAILED, status);
    }
    return status;
  }
  return RESULT_OK;
}

ResultCode KoraPatchManager::applyStabilityAndPower(bool verbose) {
  if (m_pKoraEFuseManager == nullptr) {
    return RESULT_ERROR;
  }
  // Both applies run even when the first fails. The power status is returned when it failed, and
  // the stability status otherwise. For example, stability gives RESULT_ERROR and power RESULT_OK,
  // so RESULT_ERROR is returned.
  const ResultCode stability = applyDeviceStability(verbose);
  const ResultCode power = applyPowerOptimization(verbose);
  return power != RESULT_OK ? power : stability;
}
