// Another program's test of controller 0, as Loopwarden or a second Netvise
// runs one: the controller's test lock held on a thread of its own (the lock
// is recursive for its own thread) from construction to destruction.
#pragma once
#include "KoraTestLock.h"

#include <condition_variable>
#include <mutex>
#include <thread>

class OtherTester {
public:
  OtherTester()
      : m_thread([this] {
          const KoraTestLock lock(KoraTestLock::nameFor(3, 0));
          {
            std::lock_guard<std::mutex> guard(m_mutex);
            m_held = lock.held() ? 1 : -1;
          }
          m_changed.notify_all();
          std::unique_lock<std::mutex> guard(m_mutex);
          m_changed.wait(guard, [this] { return m_done; });
        }) {
    std::unique_lock<std::mutex> guard(m_mutex);
    m_changed.wait(guard, [this] { return m_held != 0; });
  }
  ~OtherTester() {
    {
      std::lock_guard<std::mutex> guard(m_mutex);
      m_done = true;
    }
    m_changed.notify_all();
    m_thread.join();
  }
  bool held() {
    std::lock_guard<std::mutex> guard(m_mutex);
    return m_held == 1;
  }

private:
  std::mutex m_mutex;
  std::condition_variable m_changed;
  int m_held = 0;
  bool m_done = false;
  std::thread m_thread;
};
