/*
 * Binds one PCI controller to the driver link that serves it and builds the managers that work
 * through that link. open records the bus and devfn, frees whatever an earlier open left, then
 * openDriver opens link indexes 0 to 19 in turn and keeps the first whose reported location parses
 * to the same bus, device and function. The eFuse manager is built on the link and given its burn
 * lock name. The patch and LED managers are built on the eFuse manager, and the Ostrel manager on
 * the link. close takes them down in the reverse order, and the getters hand out the pointers
 * while ownership stays here.
 */
#include "KoraDeviceInterface.h"

#include "KoraBurnLock.h"
#include "KoraDriverInterface_Win.h"
#include "KoraEFuseManager.h"
#include "KoraLEDManager.h"
#include "KoraPatchManager.h"
#include "KoraTestLock.h"
#include "OstrelManager.h"
#include "PciLocation.h"

namespace {

// Each manager is stored as soon as it exists, so that close releases what a
// failed open made.
template <class Manager, class Source>
ResultCode createManager(Manager*& slot, Source* source) {
  slot = new Manager();
  // The manager's own initialize result is returned unchanged; open stops at the first one that is
  // not RESULT_OK.
  return slot->initialize(source);
}

template <class Manager>
void releaseManager(Manager*& slot) {
  // The null check makes this a no-op for managers that a failed open never reached, and clearing
  // the slot makes a second close harmless.
  if (slot != nullptr) {
    slot->release();
    delete slot;
    slot = nullptr;
  }
}

} // namespace

KoraDeviceInterface::~KoraDeviceInterface() = default;

ResultCode KoraDeviceInterface::notSupported() { return RESULT_NOT_APPLICABLE; }

ResultCode KoraDeviceInterface::open(uint8_t bus, uint8_t device, uint8_t function) {
  // bus and devfn are stored before close, which leaves them as they are, because
  // servesThisController compares against them and testLockName derives its name from them even
  // when open fails.
  m_bus = bus;
  m_devfn = PciLocation{bus, device, function}.devfn();
  // close releases the managers and deletes the driver object, so a second open on the same object
  // starts from a new driver rather than reusing the previous handle.
  close();
  if (ResultCode result = openDriver(); result != RESULT_OK) {
    return result;
  }
  if (m_pKoraDriverInterface == nullptr) {
    return RESULT_ERROR;
  }
  if (ResultCode result = createManager(m_pKoraEFuseManager, m_pKoraDriverInterface); result != RESULT_OK) {
    return result;
  }
  // The lock name is set after the eFuse manager initializes and before the patch and LED managers
  // are built on it.
  m_pKoraEFuseManager->setBurnLockName(KoraBurnLock::nameFor(m_bus, m_devfn));
  if (ResultCode result = createManager(m_pKoraPatchManager, m_pKoraEFuseManager); result != RESULT_OK) {
    return result;
  }
  if (ResultCode result = createManager(m_pKoraLEDManager, m_pKoraEFuseManager); result != RESULT_OK) {
    return result;
  }
  // The Ostrel manager's initialize result is open's result.
  return createManager(m_pOstrelManager, m_pKoraDriverInterface);
}

// Managers go first, since they were initialized with the link or the eFuse manager; the driver
// object goes last and is deleted, unlike in closeDriver.
void KoraDeviceInterface::close() {
  releaseManager(m_pOstrelManager);
  releaseManager(m_pKoraLEDManager);
  releaseManager(m_pKoraPatchManager);
  releaseManager(m_pKoraEFuseManager);
  if (m_pKoraDriverInterface != nullptr) {
    m_pKoraDriverInterface->close();
    delete m_pKoraDriverInterface;
    m_pKoraDriverInterface = nullptr;
  }
}

ResultCode KoraDeviceInterface::closeDriver() {
  // The driver object is kept, so openDriver reuses it at its null check instead of making a new
  // one.
  if (m_pKoraDriverInterface != nullptr) {
    m_pKoraDriverInterface->close();
  }
  return RESULT_OK;
}

bool KoraDeviceInterface::servesThisController(const std::wstring& location) {
  uint8_t bus = 0;
  uint8_t device = 0;
  uint8_t function = 0;
  // A nonzero parse result means the text was not a location, and such a link is never taken.
  if (parseLocation(location, &bus, &device, &function) != 0) {
    return false;
  }
  const PciLocation wanted = PciLocation::fromDevfn(m_bus, m_devfn);
  // The stored devfn is split back into device and function for the comparison. For example, after
  // open(3, 0, 1) only a location that parses to bus 3, device 0, function 1 matches.
  return bus == wanted.bus && device == wanted.device && function == wanted.function;
}

ResultCode KoraDeviceInterface::openDriver() {
  if (m_pKoraDriverInterface == nullptr) {
    m_pKoraDriverInterface = new KoraDriverInterface_Win();
  }
  // Only the primary names are tried here, and each index is opened on the same driver object.
  for (uint8_t link = 0; link < KORA_LINK_INDEX_COUNT; ++link) {
    if (m_pKoraDriverInterface->open(link) != RESULT_OK) {
      continue;
    }
    std::wstring location;
    // A failed location read is treated like a mismatch: the link is closed and the next index is
    // tried.
    if (m_pKoraDriverInterface->readLocation(location) == RESULT_OK && servesThisController(location)) {
      return RESULT_OK;
    }
    m_pKoraDriverInterface->close();
  }
  // Reached when no index both opens and matches; the object is left with no open link.
  return RESULT_NOT_APPLICABLE;
}

KoraDriverInterface_Win* KoraDeviceInterface::getDriverInterface() { return m_pKoraDriverInterface; }

KoraEFuseManager* KoraDeviceInterface::getEFuseManager() { return m_pKoraEFuseManager; }

KoraPatchManager* KoraDeviceInterface::getPatchManager() { return m_pKoraPatchManager; }

KoraLEDManager* KoraDeviceInterface::getLEDManager() { return m_pKoraLEDManager; }

OstrelManager* KoraDeviceInterface::getOstrelManager() { return m_pOstrelManager; }

// Built from the stored bus and devfn, so it is available even after an open that failed.
std::wstring KoraDeviceInterface::testLockName() const { return KoraTestLock::nameFor(m_bus, m_devfn); }

// A virtual hook over parsePciLocation; 0 means the three outputs were filled.
int KoraDeviceInterface::parseLocation(const std::wstring& text, uint8_t* bus, uint8_t* device, uint8_t* function) {
  return parsePciLocation(text, bus, device, function);
}
