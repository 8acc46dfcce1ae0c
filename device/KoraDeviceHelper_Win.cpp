/*
 * Takes a SetupAPI snapshot, keeps the positions of the devices whose first hardware ID contains
 * the controller's ID, and forwards each property read through that table after checking the
 * helper index. Before initialize, or after release, every index is refused with -1.
 */
#include "KoraDeviceHelper_Win.h"

#include "DeviceManager.h"
#include "PciLocation.h"
#include "ResultCode.h"

KoraDeviceHelper_Win::~KoraDeviceHelper_Win() { release(); }

int KoraDeviceHelper_Win::initialize() {
  // Drops any earlier snapshot and matches, so a second initialize does not add to the first one's
  // table.
  release();
  m_pDeviceManager = new DeviceManager();
  // On failure the manager stays allocated with no matches, so every index is refused until the
  // next initialize or release.
  if (int result = m_pDeviceManager->enumerateDevices(); result != 0) {
    return result;
  }
  const size_t count = m_pDeviceManager->getDeviceCount();
  for (size_t i = 0; i < count; ++i) {
    std::wstring hardwareId;
    if (m_pDeviceManager->getHardwareId(i, hardwareId) == 0 &&
        hardwareId.find(KORA_CONTROLLER_HARDWARE_ID) != std::wstring::npos) {
      // The helper index is the position in this table: with matches at device positions 4 and 9,
      // helper index 1 reads device 9.
      m_matchedIndexes.push_back(i);
    }
  }
  return m_matchedIndexes.empty() ? -1 : 0;
}

void KoraDeviceHelper_Win::release() {
  if (m_pDeviceManager != nullptr) {
    m_pDeviceManager->release();
    delete m_pDeviceManager;
    m_pDeviceManager = nullptr;
  }
  m_matchedIndexes.clear();
}

size_t KoraDeviceHelper_Win::getDeviceCount() { return m_matchedIndexes.size(); }

// Counts are compared as 8-bit values, as everywhere a device index meets them.
bool KoraDeviceHelper_Win::isKept(uint8_t index) const {
  // With 3 matches, indexes 0 to 2 pass; through the cast, 256 matches count as 0.
  return m_pDeviceManager != nullptr && index < static_cast<uint8_t>(m_matchedIndexes.size());
}

int KoraDeviceHelper_Win::isDeviceEnabled(uint8_t index, bool* enabled) {
  if (!isKept(index)) {
    return -1;
  }
  BOOL value = FALSE;
  const int result = m_pDeviceManager->isDeviceEnabled(m_matchedIndexes[index], &value);
  // The caller's flag is written only on success.
  if (result == 0) {
    *enabled = value != FALSE;
  }
  return result;
}

int KoraDeviceHelper_Win::setDeviceEnable(uint8_t index, bool enable) {
  if (!isKept(index)) {
    return -1;
  }
  // Passes on the manager's -1 (refused) and -2 (the change failed).
  return m_pDeviceManager->setDeviceEnable(m_matchedIndexes[index], enable ? TRUE : FALSE);
}

int KoraDeviceHelper_Win::getHardwareId(uint8_t index, std::wstring& text) {
  return isKept(index) ? m_pDeviceManager->getHardwareId(m_matchedIndexes[index], text) : -1;
}

int KoraDeviceHelper_Win::getDeviceDescription(uint8_t index, std::wstring& text) {
  return isKept(index) ? m_pDeviceManager->getDeviceDescription(m_matchedIndexes[index], text) : -1;
}

int KoraDeviceHelper_Win::getLocationInfo(uint8_t index, std::wstring& text) {
  return isKept(index) ? m_pDeviceManager->getLocationInfo(m_matchedIndexes[index], text) : -1;
}

int KoraDeviceHelper_Win::getFriendlyName(uint8_t index, std::wstring& text) {
  return isKept(index) ? m_pDeviceManager->getFriendlyName(m_matchedIndexes[index], text) : -1;
}

int KoraDeviceHelper_Win::getDriverVersion(uint8_t index, std::wstring& text) {
  return isKept(index) ? m_pDeviceManager->getDriverVersion(m_matchedIndexes[index], text) : -1;
}

int KoraDeviceHelper_Win::getPciLocation(uint8_t index, uint8_t* bus, uint8_t* device, uint8_t* function) {
  std::wstring text;
  // Index checks and read errors pass through from getLocationInfo unchanged.
  if (int result = getLocationInfo(index, text); result != 0) {
    return result;
  }
  return parsePciLocation(text, bus, device, function);
}

int KoraDeviceHelper_Win::notSupported() { return RESULT_NOT_APPLICABLE; }
