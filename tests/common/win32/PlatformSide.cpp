#include "Platform.h"

#include <windows.h>

namespace qztest {

bool onWindows() { return true; }

// Wine's ntdll exports its version; Windows' does not.
bool underWine() {
  const HMODULE ntdll = GetModuleHandleW(L"ntdll.dll");
  return ntdll != nullptr && GetProcAddress(ntdll, "wine_get_version") != nullptr;
}

} // namespace qztest
