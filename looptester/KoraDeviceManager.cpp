/*
 * Finds the controller in a SetupAPI device list by hardware ID and forwards the enable, query and
 * text calls for that one entry. initialize must run before the forwarders do anything: before it,
 * and after release, each of them returns -1. Calling initialize again drops the previous list
 * first.
 */
#include "KoraDeviceManager.h"

#include "DeviceManager.h"

namespace loopwarden {
namespace {

constexpr wchar_t CONTROLLER_HARDWARE_ID[] = L"PCI\\VEN_C4E7&DEV_6295";
// Hardware IDs shorter than CONTROLLER_HARDWARE_ID are rejected before the substring search.
constexpr size_t CONTROLLER_HARDWARE_ID_LENGTH = 21;

} // namespace

KoraDeviceManager::~KoraDeviceManager() { release(); }

std::unique_ptr<DeviceManager> KoraDeviceManager::createDeviceManager() { return std::make_unique<DeviceManager>(); }

int KoraDeviceManager::initialize() {
  // Any list from an earlier call is dropped, so the new list replaces it.
  release();
  m_deviceManager = createDeviceManager();
  if (const int result = m_deviceManager->enumerateDevices(); result != 0) {
    return result;
  }
  for (size_t index = 0; index < m_deviceManager->getDeviceCount(); ++index) {
    std::wstring id;
    if (m_deviceManager->getHardwareId(index, id) == 0 && id.size() >= CONTROLLER_HARDWARE_ID_LENGTH &&
        id.find(CONTROLLER_HARDWARE_ID) != std::wstring::npos) {
      // The first matching entry wins, and any later one is ignored.
      m_index = index;
      return 0;
    }
  }
  return -1;
}

void KoraDeviceManager::release() {
  if (m_deviceManager) {
    // The list's own release runs before the object is destroyed.
    m_deviceManager->release();
    m_deviceManager.reset();
  }
}

int KoraDeviceManager::isDeviceEnabled(BOOL* enabled) {
  return m_deviceManager ? m_deviceManager->isDeviceEnabled(m_index, enabled) : -1;
}

int KoraDeviceManager::setDeviceEnable(BOOL enable) {
  return m_deviceManager ? m_deviceManager->setDeviceEnable(m_index, enable) : -1;
}

int KoraDeviceManager::getHardwareId(std::wstring& text) {
  return m_deviceManager ? m_deviceManager->getHardwareId(m_index, text) : -1;
}

int KoraDeviceManager::getDeviceDescription(std::wstring& text) {
  return m_deviceManager ? m_deviceManager->getDeviceDescription(m_index, text) : -1;
}

int KoraDeviceManager::getLocationInfo(std::wstring& text) {
  return m_deviceManager ? m_deviceManager->getLocationInfo(m_index, text) : -1;
}

int KoraDeviceManager::getDriverVersion(std::wstring& text) {
  return m_deviceManager ? m_deviceManager->getDriverVersion(m_index, text) : -1;
}

} // namespace loopwarden
