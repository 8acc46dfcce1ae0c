/*
 * Enumerates controllers through the Windows device helper and keeps one DeviceEntry for each
 * helper index. initialize asks the helper for each controller's PCI location and tries to bind a
 * KoraDeviceInterface to it. An entry is pushed even when the location or the binding fails, so
 * entry indexes stay equal to helper indexes. Text and enabled-state queries are forwarded to the
 * helper by index, while getBusDevFn and getDeviceInterface read only the stored entries. release
 * frees the helper and every bound device.
 */
#include "KoraDeviceManager.h"

#include "KoraDeviceHelper_Win.h"
#include "KoraDeviceInterface.h"
#include "PciLocation.h"

KoraDeviceManager::~KoraDeviceManager() { KoraDeviceManager::release(); }

int KoraDeviceManager::initialize() {
  // Releasing first makes a repeated initialize free the previous helper and devices instead of
  // appending to m_devices.
  release();
  m_pKoraDeviceHelper = new KoraDeviceHelper_Win();
  // On a helper failure its code is returned with m_devices empty; the helper object stays
  // allocated until release.
  if (int result = m_pKoraDeviceHelper->initialize(); result != 0) {
    return result;
  }
  // The count is narrowed to the 8-bit index type, and the loop runs over that narrowed value.
  const auto count = static_cast<uint8_t>(m_pKoraDeviceHelper->getDeviceCount());
  for (uint8_t i = 0; i < count; ++i) {
    uint8_t bus = 0;
    uint8_t device = 0;
    uint8_t function = 0;
    if (m_pKoraDeviceHelper->getPciLocation(i, &bus, &device, &function) != 0) {
      // A placeholder with bus 0, devfn 0 and no device keeps the index slot, so getBusDevFn
      // reports 0 for it.
      m_devices.push_back(DeviceEntry{});
      continue;
    }
    auto* deviceInterface = new KoraDeviceInterface();
    // A failed open still gets close, because open keeps each manager as it is made and close
    // frees the partial set.
    if (deviceInterface->open(bus, device, function) != 0) {
      deviceInterface->close();
      delete deviceInterface;
      deviceInterface = nullptr;
    }
    // The entry is pushed whether or not binding worked; a null device marks a controller that was
    // found but not bound.
    m_devices.push_back(DeviceEntry{bus, PciLocation{bus, device, function}.devfn(), deviceInterface});
  }
  return 0;
}

void KoraDeviceManager::release() {
  // The helper is released before the devices, and clearing the vector leaves getDeviceCount at 0.
  if (m_pKoraDeviceHelper != nullptr) {
    m_pKoraDeviceHelper->release();
    delete m_pKoraDeviceHelper;
    m_pKoraDeviceHelper = nullptr;
  }
  for (auto& entry : m_devices) {
    if (entry.device != nullptr) {
      entry.device->close();
      delete entry.device;
    }
  }
  m_devices.clear();
}

size_t KoraDeviceManager::getDeviceCount() { return m_devices.size(); }

// Counts are taken as 8 bits: at most 255 controllers are addressable.
bool KoraDeviceManager::isValidIndex(uint8_t index) const {
  // Helper-backed queries also need the helper, which exists only between initialize and release.
  return index < static_cast<uint8_t>(m_devices.size()) && m_pKoraDeviceHelper != nullptr;
}

int KoraDeviceManager::getFriendlyName(uint8_t index, std::wstring& text) {
  return isValidIndex(index) ? m_pKoraDeviceHelper->getFriendlyName(index, text) : -1;
}

int KoraDeviceManager::getHardwareId(uint8_t index, std::wstring& text) {
  return isValidIndex(index) ? m_pKoraDeviceHelper->getHardwareId(index, text) : -1;
}

int KoraDeviceManager::getDriverVersion(uint8_t index, std::wstring& text) {
  return isValidIndex(index) ? m_pKoraDeviceHelper->getDriverVersion(index, text) : -1;
}

int KoraDeviceManager::getLocationInfo(uint8_t index, std::wstring& text) {
  return isValidIndex(index) ? m_pKoraDeviceHelper->getLocationInfo(index, text) : -1;
}

int KoraDeviceManager::getBusDevFn(uint8_t index, uint16_t* busDevFn) {
  // Needs no helper: the value comes from the stored entry alone.
  if (index >= static_cast<uint8_t>(m_devices.size())) {
    return -1;
  }
  const DeviceEntry& entry = m_devices[index];
  *busDevFn = PciLocation::fromDevfn(entry.bus, entry.devfn).busDevFn();
  return 0;
}

KoraDeviceInterface* KoraDeviceManager::getDeviceInterface(uint8_t index) {
  // Null both for an index past the end and for an entry whose controller was not bound; the
  // manager keeps ownership.
  return index < static_cast<uint8_t>(m_devices.size()) ? m_devices[index].device : nullptr;
}

int KoraDeviceManager::isDeviceEnabled(uint8_t index, bool* enabled) {
  // Forwarded to the helper by the same index the entry uses.
  return isValidIndex(index) ? m_pKoraDeviceHelper->isDeviceEnabled(index, enabled) : -1;
}
