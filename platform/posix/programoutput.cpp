/*
 * Sends text to standard output when the program has a console, otherwise to the debugger as wide
 * text.
 */
#include "qz/platform.h"
#include "qz/posix/subsystem.h"
#include "qz/posix/utf8.h"
#include "qz/win32.h"

#include <cstdio>

namespace qz {

void writeProgramOutput(const char* text) {
  if (!posix::programHasConsole()) {
    OutputDebugStringW(fromUtf8(text).c_str());
  } else {
    std::fputs(text, stdout);
  }
}

} // namespace qz
