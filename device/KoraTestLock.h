// One controller's loopback tests held against every other tester, in this
// process and in others (Loopwarden, Netvise's Loopback Test page, a second
// copy of either): a test switches ASPM off, puts the driver into its
// diagnostic state and forces the PHY, and gives each back at its end; two
// tests interleaved would end each other's diagnostic state in the middle of
// the frames, and the later one would save the earlier one's settings as the
// values to give back. A test holds the lock from before its first change to
// after its restore.
#pragma once
#include <atomic>
#include <cstdint>
#include <string>

#include "KoraControllerLock.h"

class KoraTestLock : public KoraControllerLock {
public:
  // How long a second tester waits for the first before it is refused.
  static constexpr uint32_t WAIT_MS = 3000;

  // The controller's objects of its tests: the test lock itself, and the
  // mark that a tester holds, under its test lock, while ASPM is off for its
  // test. Whatever tests in between, the mark stays abandoned after a tester
  // that died with ASPM off (or could not give it back), until a tester that
  // restores ASPM takes it.
  enum class Object { Test, AspmOff };

  explicit KoraTestLock(const std::wstring& name, uint32_t waitMs = WAIT_MS, const std::atomic<bool>* stop = nullptr);

  // The object's name for the controller at a PCI location.
  static std::wstring nameFor(uint8_t bus, uint8_t devfn, Object object = Object::Test);
  // The same from the location text the driver gives; empty when the text
  // names no PCI location.
  static std::wstring nameForLocation(const std::wstring& location, Object object = Object::Test);
  // The name for the controller behind a device link ("\\.\KoraGmac0"), for
  // a driver that gives no location: it still keeps the link's testers apart.
  static std::wstring nameForLink(const std::wstring& link, Object object = Object::Test);
};
