// One controller's loopback tests held against every other tester, in this
// process and in others (Loopwarden, Netvise's Loopback Test page, a second
// copy of either): a test switches ASPM off, puts the driver into its
// diagnostic state and forces the PHY, and gives each back at its end; two
// tests interleaved would end each other's diagnostic state in the middle of
// the frames, and the later one would save the earlier one's settings as the
// values to give back. A test holds the lock from before its first change to
// after its restore. The lock is the controller location's named mutex.
#pragma once
#include <atomic>
#include <cstdint>
#include <string>

class KoraTestLock {
public:
  // How long a second tester waits for the first before it is refused.
  static constexpr uint32_t WAIT_MS = 3000;

  enum class State {
    Held,      // this tester may test
    Busy,      // another tester held it throughout the wait
    Stopped,   // the wait was given up because `stop` was set
    Failed,    // the lock could not be made
  };

  // Waits up to waitMs for the lock named `name`, giving up as soon as `stop`
  // (when given) is set; it looks at it every few milliseconds. An empty name
  // (a page without a controller) holds nothing and counts as held.
  explicit KoraTestLock(const std::wstring& name, uint32_t waitMs = WAIT_MS,
                        const std::atomic<bool>* stop = nullptr);
  ~KoraTestLock();
  KoraTestLock(const KoraTestLock&) = delete;
  KoraTestLock& operator=(const KoraTestLock&) = delete;

  State state() const { return m_state; }
  bool held() const { return m_state == State::Held; }
  // Held, but its last holder ended without letting go: the controller may
  // still be in that test's state, which is not the state to give back.
  bool abandoned() const { return m_abandoned; }

  // The lock's name for the controller at a PCI location.
  static std::wstring nameFor(uint8_t bus, uint8_t devfn);
  // The same from the location text the driver gives; empty when the text
  // names no PCI location.
  static std::wstring nameForLocation(const std::wstring& location);

private:
  void* m_mutex = nullptr;
  bool m_abandoned = false;
  State m_state = State::Failed;
};
