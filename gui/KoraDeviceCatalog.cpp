/*
 * Forwards each catalog call to the process-wide device manager, except that the first enumeration
 * may run ahead on its own thread and be collected by initialize.
 */
#include "KoraDeviceCatalog.h"

#include "KoraDeviceManager_Win.h"

#include <system_error>

namespace {
KoraDeviceManager_Win& manager() { return *KoraDeviceManager_Win::getInstance(); }
} // namespace

void KoraDeviceCatalog::beginInitialize() {
  // An enumeration that was started and not yet collected is not started twice.
  if (m_pending.valid()) {
    return;
  }
  try {
    // std::async throws system_error when no thread can be started; m_pending then stays invalid.
    m_pending = std::async(std::launch::async, []() { return manager().initialize(); });
  } catch (const std::system_error&) {
    // No thread: initialize enumerates when it is called.
  }
}

int KoraDeviceCatalog::initialize() {
  if (m_pending.valid()) {
    // get waits for the thread and leaves the future invalid, so any later initialize enumerates
    // afresh.
    return m_pending.get();
  }
  return manager().initialize();
}
void KoraDeviceCatalog::release() { manager().release(); }
size_t KoraDeviceCatalog::getDeviceCount() { return manager().getDeviceCount(); }
int KoraDeviceCatalog::getFriendlyName(uint8_t index, std::wstring& text) { return manager().getFriendlyName(index, text); }
int KoraDeviceCatalog::getHardwareId(uint8_t index, std::wstring& text) { return manager().getHardwareId(index, text); }
int KoraDeviceCatalog::getDriverVersion(uint8_t index, std::wstring& text) {
  return manager().getDriverVersion(index, text);
}
int KoraDeviceCatalog::getLocationInfo(uint8_t index, std::wstring& text) { return manager().getLocationInfo(index, text); }
int KoraDeviceCatalog::restartDevice(uint8_t index) { return manager().restartDevice(index); }
KoraDeviceInterface* KoraDeviceCatalog::getDeviceInterface(uint8_t index) { return manager().getDeviceInterface(index); }
int KoraDeviceCatalog::isDeviceEnabled(uint8_t index, bool& enabled) { return manager().isDeviceEnabled(index, &enabled); }
