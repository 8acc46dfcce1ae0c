/*
 * Chooses the catalog in use: one installed through an atomic pointer, or else a function-static
 * device-manager catalog that is built on first use and lives until exit.
 */
#include "DeviceCatalog.h"

#include "KoraDeviceCatalog.h"

#include <atomic>

namespace {
std::atomic<DeviceCatalog*> g_installed{nullptr};
}

KoraDeviceCatalog& DeviceCatalog::deviceManagerCatalog() {
  static KoraDeviceCatalog deviceManager;
  return deviceManager;
}

DeviceCatalog& DeviceCatalog::current() {
  DeviceCatalog* installed = g_installed.load();
  return installed != nullptr ? *installed : deviceManagerCatalog();
}

void DeviceCatalog::install(DeviceCatalog* catalog) { g_installed.store(catalog); }
