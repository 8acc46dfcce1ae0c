#include "qz/win32.h"

#include <atomic>
#include <cstdio>
#include <string>
#include <sys/ioctl.h>
#include <unistd.h>

namespace {

// Distinct addresses serve as the three standard handles.
char g_stdHandles[3];

// The console's attributes; Windows keeps them per screen buffer, and standard
// output and standard error share one. 7 is the console's default.
std::atomic<WORD> g_attributes{FOREGROUND_RED | FOREGROUND_GREEN | FOREGROUND_BLUE};

constexpr WORD kDefaultForeground = FOREGROUND_RED | FOREGROUND_GREEN | FOREGROUND_BLUE;

FILE* streamOf(HANDLE handle) {
  if (handle == &g_stdHandles[1]) {
    return stdout;
  }
  if (handle == &g_stdHandles[2]) {
    return stderr;
  }
  return nullptr;
}

// The terminal's stream for a console handle, or null (with the last error
// set) when the handle is not an output stream connected to a terminal.
FILE* terminalOf(HANDLE handle) {
  FILE* stream = streamOf(handle);
  if (stream == nullptr || ::isatty(::fileno(stream)) == 0) {
    SetLastError(ERROR_INVALID_HANDLE);
    return nullptr;
  }
  return stream;
}

// Windows colour bits are blue 1, green 2, red 4; ANSI numbers them red 1, green 2, blue 4.
int ansiColour(WORD bits) {
  return ((bits & 4) ? 1 : 0) | ((bits & 2) ? 2 : 0) | ((bits & 1) ? 4 : 0);
}

// The console default (grey on black) maps to the terminal's own default colours,
// so restoring it gives the user back the terminal as it was.
std::string ansiSequence(WORD attributes) {
  std::string seq = "\x1b[0";
  const WORD fg = attributes & 0x0F;
  const WORD bg = (attributes >> 4) & 0x0F;
  if (fg != kDefaultForeground) {
    seq += ';' + std::to_string(((fg & FOREGROUND_INTENSITY) ? 90 : 30) + ansiColour(fg));
  }
  if (bg != 0) {
    seq += ';' + std::to_string(((bg & FOREGROUND_INTENSITY) ? 100 : 40) + ansiColour(bg));
  }
  seq += 'm';
  return seq;
}

} // namespace

HANDLE GetStdHandle(DWORD which) {
  switch (which) {
  case STD_INPUT_HANDLE:
    return &g_stdHandles[0];
  case STD_OUTPUT_HANDLE:
    return &g_stdHandles[1];
  case STD_ERROR_HANDLE:
    return &g_stdHandles[2];
  default:
    SetLastError(ERROR_INVALID_PARAMETER);
    return INVALID_HANDLE_VALUE;
  }
}

BOOL GetConsoleScreenBufferInfo(HANDLE console, PCONSOLE_SCREEN_BUFFER_INFO info) {
  FILE* stream = terminalOf(console);
  if (stream == nullptr) {
    return FALSE;
  }
  if (info == nullptr) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  winsize size{};
  if (::ioctl(::fileno(stream), TIOCGWINSZ, &size) != 0 || size.ws_col == 0 || size.ws_row == 0) {
    size.ws_col = 80;
    size.ws_row = 25;
  }
  const auto cols = static_cast<SHORT>(size.ws_col);
  const auto rows = static_cast<SHORT>(size.ws_row);
  *info = CONSOLE_SCREEN_BUFFER_INFO{};
  info->dwSize = {cols, rows};
  info->dwCursorPosition = {0, 0};
  info->wAttributes = g_attributes.load();
  info->srWindow = {0, 0, static_cast<SHORT>(cols - 1), static_cast<SHORT>(rows - 1)};
  info->dwMaximumWindowSize = {cols, rows};
  return TRUE;
}

BOOL SetConsoleTextAttribute(HANDLE console, WORD attributes) {
  FILE* stream = terminalOf(console);
  if (stream == nullptr) {
    return FALSE;
  }
  // The sequence goes through the same stream as printf and writeConsoleText,
  // so it lands between the texts written before and after it.
  const std::string seq = ansiSequence(attributes);
  std::fwrite(seq.data(), 1, seq.size(), stream);
  std::fflush(stream);
  g_attributes.store(attributes & 0xFF);
  return TRUE;
}
