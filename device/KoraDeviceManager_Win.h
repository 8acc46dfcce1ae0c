// The device manager with the Windows device restart, and the process-wide
// instance that Netvise uses.
#pragma once
#include "KoraDeviceManager.h"

class KoraDeviceManager_Win : public KoraDeviceManager {
public:
  // Disable, a 1000 ms pause, enable; the enable step's result. The pause and
  // the enable step run even when the disable step failed, so the controller is
  // never left disabled by a restart. The driver link is not touched.
  int restartDevice(uint8_t index) override;

  // Created on first use (not initialized: the caller runs initialize) and
  // deleted at process exit.
  static KoraDeviceManager_Win* getInstance();
};
