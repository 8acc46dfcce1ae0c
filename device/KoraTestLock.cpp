/*
 * Builds the names of a controller's test lock and ASPM-off mark from a PCI bus and devfn, a
 * driver location text or a device link. The lock itself is a KoraControllerLock that logs a note
 * when it was abandoned.
 */
#include "KoraTestLock.h"

#include "KoraUtility.h"
#include "PciLocation.h"

namespace {

const wchar_t* purposeOf(KoraTestLock::Object object) {
  // Each object has its own purpose text, so one controller's test lock and ASPM-off mark never
  // share a name.
  return object == KoraTestLock::Object::Test ? L"loopback-test" : L"loopback-aspm-off";
}

} // namespace

KoraTestLock::KoraTestLock(const std::wstring& name, uint32_t waitMs, const std::atomic<bool>* stop)
    : KoraControllerLock(name, waitMs, stop) {
  if (abandoned()) {
    debugLog({L"KoraTestLock"}, L"The last tester of this controller ended while testing.");
  }
}

std::wstring KoraTestLock::nameFor(uint8_t bus, uint8_t devfn, Object object) {
  return controllerObjectName(purposeOf(object), bus, devfn);
}

std::wstring KoraTestLock::nameForLocation(const std::wstring& location, Object object) {
  PciLocation at;
  if (parsePciLocation(location, &at.bus, &at.device, &at.function) != 0) {
    return {};
  }
  return nameFor(at.bus, at.devfn(), object);
}

std::wstring KoraTestLock::nameForLink(const std::wstring& link, Object object) {
  // Only the text after the last backslash names the controller, and a link without one is used
  // whole.
  const size_t separator = link.find_last_of(L'\\');
  return controllerObjectName(purposeOf(object), separator == std::wstring::npos ? link : link.substr(separator + 1));
}
