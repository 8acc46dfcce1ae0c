#include "qz/platform.h"

#include "qz/win32.h"

#include <cstdio>

namespace qz {
namespace {

constexpr DWORD LOOK_INTERVAL_MS = 50;
constexpr DWORD PEEK_RECORDS = 128;

// A console read in line input returns with Enter; before it getchar would
// block. A buffer too full to look through is left to getchar.
bool consoleReadReady(HANDLE input, DWORD mode) {
  INPUT_RECORD records[PEEK_RECORDS];
  DWORD count = 0;
  if (!PeekConsoleInputW(input, records, PEEK_RECORDS, &count) || count == PEEK_RECORDS) {
    return true;
  }
  const bool lineInput = (mode & ENABLE_LINE_INPUT) != 0;
  for (DWORD i = 0; i < count; ++i) {
    const KEY_EVENT_RECORD& key = records[i].Event.KeyEvent;
    if (records[i].EventType == KEY_EVENT && key.bKeyDown &&
        (lineInput ? key.uChar.UnicodeChar == L'\r' : key.uChar.UnicodeChar != 0)) {
      return true;
    }
  }
  return false;
}

// Whether getchar would return at once: a file, the null device or no input
// at all never blocks; a pipe whose writer is gone reads as its end.
bool inputReady(HANDLE input) {
  DWORD mode = 0;
  if (GetConsoleMode(input, &mode)) {
    return consoleReadReady(input, mode);
  }
  if (GetFileType(input) == FILE_TYPE_PIPE) {
    DWORD available = 0;
    return !PeekNamedPipe(input, nullptr, 0, nullptr, &available, nullptr) || available > 0;
  }
  return true;
}

} // namespace

bool waitForInputCharacter(const std::atomic<bool>& stop) {
  const HANDLE input = GetStdHandle(STD_INPUT_HANDLE);
  while (!stop) {
    if (inputReady(input)) {
      std::getchar();
      return true;
    }
    Sleep(LOOK_INTERVAL_MS);
  }
  return false;
}

} // namespace qz
