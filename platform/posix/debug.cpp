#include "qz/win32.h"
#include "qz/posix/utf8.h"
#include "FileBytes.h"
#include "FileDescriptor.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <mutex>
#include <string>
#include <unistd.h>

namespace {

std::mutex g_debugMutex;

} // namespace

void OutputDebugStringW(LPCWSTR text) {
  const char* target = std::getenv("QZ6295_DEBUG_LOG");
  if (target == nullptr || *target == '\0' || text == nullptr) {
    return;
  }
  std::string line = qz::toUtf8(text);
  while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) {
    line.pop_back();
  }
  line += '\n';

  const DWORD savedError = GetLastError();  // callers read their own failure code after logging it
  std::lock_guard<std::mutex> lock(g_debugMutex);
  if (std::strcmp(target, "-") == 0) {
    (void)qz::posix::FileBytes::writeAll(STDERR_FILENO, line);  // the debug channel never stops the program
  } else {
    // One append per line: other processes writing the same log never tear it.
    const qz::posix::FileDescriptor fd(::open(target, O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644));
    if (fd.isOpen()) {
      (void)qz::posix::FileBytes::writeAll(fd.get(), line);
    }
  }
  SetLastError(savedError);
}
