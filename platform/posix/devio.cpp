#include "qz/win32.h"

// Device links arrive with the virtual controller; until then no handle exists.
BOOL CloseHandle(HANDLE) {
  SetLastError(ERROR_INVALID_HANDLE);
  return FALSE;
}
