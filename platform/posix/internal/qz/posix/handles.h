// Kernel-object handles of the stand-ins: each open object lives in one
// process-wide table, so that a closed or made-up handle is recognised
// (ERROR_INVALID_HANDLE) instead of being dereferenced. Handle values are never
// reused within a process.
#pragma once
#include <memory>

#include "qz/posix/types.h"

namespace qz::posix {

struct HandleObject {
  virtual ~HandleObject() = default;
};

HANDLE insertHandle(std::shared_ptr<HandleObject> object);
std::shared_ptr<HandleObject> findHandle(HANDLE handle);
template <class T>
std::shared_ptr<T> findHandleAs(HANDLE handle) {
  return std::dynamic_pointer_cast<T>(findHandle(handle));
}
// Removes the handle; false when it was not open.
bool eraseHandle(HANDLE handle);

} // namespace qz::posix
