#include "qz/platform.h"
#include "qz/posix/utf8.h"
#include "qz/win32.h"

#include <atomic>
#include <cstdio>

namespace {
std::atomic<bool> g_windowProgram{false};
} // namespace

namespace qz {

void markWindowProgram() { g_windowProgram = true; }

void writeProgramOutput(const char* text) {
  if (g_windowProgram) {
    OutputDebugStringW(fromUtf8(text).c_str());
  } else {
    std::fputs(text, stdout);
  }
}

} // namespace qz
