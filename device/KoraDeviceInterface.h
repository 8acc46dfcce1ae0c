// One controller that SetupAPI reported: its PCI location, the driver link that
// serves it (found by asking each link for its location) and the managers built
// on that link.
#pragma once
#include <cstdint>
#include <string>

#include "ResultCode.h"

class KoraDriverInterface_Win;
class KoraEFuseManager;
class KoraPatchManager;
class KoraLEDManager;
class OstrelManager;

// Device links searched for the controller: "\\.\KoraGmac0" to "\\.\KoraGmac19".
constexpr uint8_t KORA_LINK_INDEX_COUNT = 20;

class KoraDeviceInterface {
public:
  KoraDeviceInterface() = default;
  // Frees the object only; the owner calls close first.
  virtual ~KoraDeviceInterface();
  KoraDeviceInterface(const KoraDeviceInterface&) = delete;
  KoraDeviceInterface& operator=(const KoraDeviceInterface&) = delete;

  virtual ResultCode notSupported();
  // Binds the controller at bus/device/function and builds its managers.
  // 1 when no link serves it; a manager's failure is passed on.
  virtual ResultCode open(uint8_t bus, uint8_t device, uint8_t function);
  virtual void close();
  // Closes the link only: the managers stay and their requests fail until openDriver.
  virtual ResultCode closeDriver();
  // Searches the links again from index 0 on the same driver object.
  virtual ResultCode openDriver();
  virtual KoraDriverInterface_Win* getDriverInterface();
  virtual KoraEFuseManager* getEFuseManager();
  virtual KoraPatchManager* getPatchManager();
  virtual KoraLEDManager* getLEDManager();
  virtual OstrelManager* getOstrelManager();
  // See parsePciLocation.
  virtual int parseLocation(const std::wstring& text, uint8_t* bus, uint8_t* device, uint8_t* function);
  // The name of the controller's test lock (KoraTestLock), from the location
  // the last open was given.
  std::wstring testLockName() const;

private:
  bool servesThisController(const std::wstring& location);

  uint8_t m_bus = 0;
  uint8_t m_devfn = 0;
  KoraDriverInterface_Win* m_pKoraDriverInterface = nullptr;
  KoraEFuseManager* m_pKoraEFuseManager = nullptr;
  KoraPatchManager* m_pKoraPatchManager = nullptr;
  KoraLEDManager* m_pKoraLEDManager = nullptr;
  OstrelManager* m_pOstrelManager = nullptr;
};
