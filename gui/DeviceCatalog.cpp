#include "DeviceCatalog.h"

#include "KoraDeviceCatalog.h"

#include <atomic>

namespace {
std::atomic<DeviceCatalog*> g_installed{nullptr};
}

DeviceCatalog& DeviceCatalog::current() {
  static KoraDeviceCatalog deviceManager;
  DeviceCatalog* installed = g_installed.load();
  return installed != nullptr ? *installed : deviceManager;
}

void DeviceCatalog::install(DeviceCatalog* catalog) { g_installed.store(catalog); }
