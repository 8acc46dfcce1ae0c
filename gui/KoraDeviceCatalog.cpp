#include "KoraDeviceCatalog.h"

// The device manager has not joined the build yet: until it does, no
// controller is found and the program reports so at start.
int KoraDeviceCatalog::initialize() { return -1; }
void KoraDeviceCatalog::release() {}
size_t KoraDeviceCatalog::getDeviceCount() { return 0; }
int KoraDeviceCatalog::getFriendlyName(uint8_t, std::wstring&) { return -1; }
int KoraDeviceCatalog::getHardwareId(uint8_t, std::wstring&) { return -1; }
int KoraDeviceCatalog::getDriverVersion(uint8_t, std::wstring&) { return -1; }
int KoraDeviceCatalog::getLocationInfo(uint8_t, std::wstring&) { return -1; }
KoraDeviceInterface* KoraDeviceCatalog::getDeviceInterface(uint8_t) { return nullptr; }
