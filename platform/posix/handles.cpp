/*
 * Keeps the process-wide handle table, which maps handle values to shared objects under one mutex.
 * insertHandle gives out 0x100, 0x104, 0x108 and so on, and never reuses a value it has issued.
 * findHandle returns a shared copy, so an object outlives a concurrent CloseHandle until its
 * caller is done with it.
 */
#include "qz/posix/handles.h"

#include <cstdint>
#include <map>
#include <mutex>

#include "qz/win32.h"

namespace qz::posix {

namespace {
std::mutex g_mutex;
std::map<uintptr_t, std::shared_ptr<HandleObject>> g_handles;
uintptr_t g_next = 0x100;  // multiples of 4, as Windows hands them out
} // namespace

HANDLE insertHandle(std::shared_ptr<HandleObject> object) {
  std::lock_guard<std::mutex> lock(g_mutex);
  const uintptr_t value = g_next;
  g_next += 4;
  g_handles.emplace(value, std::move(object));
  return reinterpret_cast<HANDLE>(value);
}

std::shared_ptr<HandleObject> findHandle(HANDLE handle) {
  std::lock_guard<std::mutex> lock(g_mutex);
  const auto it = g_handles.find(reinterpret_cast<uintptr_t>(handle));
  return it == g_handles.end() ? nullptr : it->second;
}

bool eraseHandle(HANDLE handle) {
  // Declared before the lock, so it is destroyed after the lock is released and the object's
  // destructor never runs while the table is locked.
  std::shared_ptr<HandleObject> released;  // destroyed outside the lock
  std::lock_guard<std::mutex> lock(g_mutex);
  const auto it = g_handles.find(reinterpret_cast<uintptr_t>(handle));
  if (it == g_handles.end()) {
    return false;
  }
  released = std::move(it->second);
  g_handles.erase(it);
  return true;
}

} // namespace qz::posix

BOOL CloseHandle(HANDLE handle) {
  if (!qz::posix::eraseHandle(handle)) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  return TRUE;
}
