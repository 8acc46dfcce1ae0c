/*
 * Writes formatted text to standard output, either plain, in a colour, or only at a given
 * g_verbose level. Every coloured print goes through vprintColoured, which sets the console
 * attribute, prints, and then restores COLOUR_NORMAL. setConsoleColor flushes stdout before each
 * change, so text buffered earlier keeps the colour it was printed under.
 */
#include "ConsoleOutput.h"

#include <cstdarg>
#include <cstdio>

#include "ProgramState.h"
#include "qz/win32.h"

namespace loopwarden {
namespace {

HANDLE standardOutput() {
  // Looked up once, on the first call; every later call reuses the same handle.
  static const HANDLE handle = GetStdHandle(STD_OUTPUT_HANDLE);
  return handle;
}

void vprintColoured(uint16_t colour, const char* format, va_list args) {
  setConsoleColor(colour);
  std::vprintf(format, args);
  setConsoleColor(COLOUR_NORMAL);
}

} // namespace

void setConsoleColor(uint16_t foreground, uint16_t background) {
  // Without the flush, text still buffered from before the change would come out in the new
  // colour.
  std::fflush(stdout);
  // Example: red 12 on background 0 gives attribute 12, and on background 1 it gives 12 | 16 = 28.
  SetConsoleTextAttribute(standardOutput(), static_cast<WORD>(foreground | (background << 4)));
}

void printLine(const char* format, ...) {
  va_list args;
  va_start(args, format);
  std::vprintf(format, args);
  va_end(args);
}

void printYellow(const char* format, ...) {
  va_list args;
  va_start(args, format);
  vprintColoured(COLOUR_YELLOW, format, args);
  va_end(args);
}

void printRed(const char* format, ...) {
  va_list args;
  va_start(args, format);
  vprintColoured(COLOUR_RED, format, args);
  va_end(args);
}

void printGreen(const char* format, ...) {
  va_list args;
  va_start(args, format);
  vprintColoured(COLOUR_GREEN, format, args);
  va_end(args);
}

void printLevel1(const char* format, ...) {
  // Any nonzero verbosity prints here, while the level-2 functions below need exactly 2.
  if (g_verbose == 0) {
    return;
  }
  va_list args;
  va_start(args, format);
  std::vprintf(format, args);
  va_end(args);
}

void printLevel2(const char* format, ...) {
  if (g_verbose != 2) {
    return;
  }
  va_list args;
  va_start(args, format);
  std::vprintf(format, args);
  va_end(args);
}

void printYellowLevel2(const char* format, ...) {
  if (g_verbose != 2) {
    return;
  }
  va_list args;
  va_start(args, format);
  vprintColoured(COLOUR_YELLOW, format, args);
  va_end(args);
}

} // namespace loopwarden
