#include "KoraTestLock.h"

#include "KoraUtility.h"
#include "PciLocation.h"

namespace {

constexpr wchar_t PURPOSE[] = L"loopback-test";

} // namespace

KoraTestLock::KoraTestLock(const std::wstring& name, uint32_t waitMs, const std::atomic<bool>* stop)
    : KoraControllerLock(name, waitMs, stop) {
  if (abandoned()) {
    debugLog({L"KoraTestLock"}, L"The last tester of this controller ended while testing.");
  }
}

std::wstring KoraTestLock::nameFor(uint8_t bus, uint8_t devfn) { return controllerObjectName(PURPOSE, bus, devfn); }

std::wstring KoraTestLock::nameForLocation(const std::wstring& location) {
  PciLocation at;
  if (parsePciLocation(location, &at.bus, &at.device, &at.function) != 0) {
    return {};
  }
  return nameFor(at.bus, at.devfn());
}

std::wstring KoraTestLock::nameForLink(const std::wstring& link) {
  const size_t separator = link.find_last_of(L'\\');
  return controllerObjectName(PURPOSE, separator == std::wstring::npos ? link : link.substr(separator + 1));
}
