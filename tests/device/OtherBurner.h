// Another burner of a controller: a thread of its own that takes the
// controller's burn lock and holds it until the object goes.
#pragma once
#include <future>
#include <string>
#include <thread>

#include "KoraBurnLock.h"

namespace qztest {

class OtherBurner {
public:
  explicit OtherBurner(const std::wstring& lockName)
      : m_holder([this, lockName] {
          const KoraBurnLock lock(lockName);
          m_held.set_value(lock.status());
          m_letGo.get_future().wait();
        }),
        m_status(m_held.get_future().get()) {}
  ~OtherBurner() {
    m_letGo.set_value();
    m_holder.join();
  }
  OtherBurner(const OtherBurner&) = delete;
  OtherBurner& operator=(const OtherBurner&) = delete;

  // The lock's status as the other burner took it: RESULT_OK while it holds it.
  ResultCode status() const { return m_status; }

private:
  std::promise<ResultCode> m_held;
  std::promise<void> m_letGo;
  std::thread m_holder;
  ResultCode m_status;
};

} // namespace qztest
