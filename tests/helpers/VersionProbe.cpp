// Prints the result of getProductVersion and the version it gave.
#include "KoraUtility.h"
#include "qz/win32.h"

int main() {
  std::wstring version = L"(unchanged)";
  const int result = getProductVersion(version);
  qz::printConsole(L"%d %ls\n", result, version.c_str());
  return 0;
}
