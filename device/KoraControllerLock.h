// One of a controller's named locks, held against every other holder in this
// process and in others: the named mutex of the controller's location and of
// what it guards, waited for in short slices so that a waiter can give up.
// Windows mutexes are recursive for their thread; the holds of one name are
// counted per thread, so that the outermost hold can be told from a caller's
// own steps taking it again. KoraTestLock (a loopback test) and KoraBurnLock
// (an eFuse burn) are its two names.
#pragma once
#include <atomic>
#include <cstdint>
#include <string>

class KoraControllerLock {
public:
  enum class State {
    Held,     // this holder may go on
    Busy,     // another holder held it throughout the wait
    Stopped,  // the wait was given up because `stop` was set
    Failed,   // the lock could not be made or waited for
  };

  KoraControllerLock(const KoraControllerLock&) = delete;
  KoraControllerLock& operator=(const KoraControllerLock&) = delete;

  State state() const { return m_state; }
  bool held() const { return m_state == State::Held; }
  // Held, but its last holder ended without letting go: what it guards may
  // have stopped half way, and only a look taken now tells.
  bool abandoned() const { return m_abandoned; }
  // Held, and this thread did not hold it already.
  bool newlyTaken() const { return m_newlyTaken; }
  // The system's error code (GetLastError) that kept a Failed lock from being
  // made or taken; 0 otherwise.
  uint32_t systemError() const { return m_systemError; }

  // A held lock is not let go when this holder ends: it stays held to the end
  // of the thread, and the next holder finds it abandoned, as after a holder
  // that died holding it. For what the holder could not finish and leaves to
  // the next one.
  void keepToTheEnd() { m_keep = true; }

protected:
  // Waits up to waitMs for the lock named `name`, giving up as soon as `stop`
  // (when given) is set; it looks at it every few milliseconds. A free lock
  // is taken even when the stop is already asked for. An empty name (no
  // controller location: a page without a controller, a manager driven by a
  // test's own driver) holds nothing and counts as held.
  KoraControllerLock(const std::wstring& name, uint32_t waitMs, const std::atomic<bool>* stop);
  ~KoraControllerLock();

private:
  void wait(uint32_t waitMs, const std::atomic<bool>* stop);
  void countHold();

  std::wstring m_name;
  void* m_mutex = nullptr;
  State m_state = State::Failed;
  bool m_counted = false;
  bool m_abandoned = false;
  bool m_newlyTaken = false;
  bool m_keep = false;
  uint32_t m_systemError = 0;
};
