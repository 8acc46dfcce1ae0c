/*
 * Windows answers for the platform checks: always Windows, and Wine detected by an ntdll export.
 * The wcstoul implementations to test start with the linked msvcrt one, and ucrtbase's is added
 * only when that DLL and both its exports load.
 */
#include "Platform.h"

#include <windows.h>

#include <cerrno>

namespace qztest {

bool onWindows() { return true; }

// Wine's ntdll exports its version; Windows' does not.
bool underWine() {
  const HMODULE ntdll = GetModuleHandleW(L"ntdll.dll");
  return ntdll != nullptr && GetProcAddress(ntdll, "wine_get_version") != nullptr;
}

// ucrtbase.dll keeps its own errno, read through its own _errno.
std::vector<RuntimeWcstoul> runtimeWcstouls() {
  std::vector<RuntimeWcstoul> runtimes{{"msvcrt", linkedWcstoul, RuntimeWcstoul::kNegativeBeyond32BitsGivesOne}};
  const HMODULE ucrt = LoadLibraryW(L"ucrtbase.dll");
  if (ucrt == nullptr) {
    return runtimes;
  }
  using Wcstoul = unsigned long(__cdecl*)(const wchar_t*, wchar_t**, int);
  using Errno = int*(__cdecl*)();
  const auto wcstoul = reinterpret_cast<Wcstoul>(reinterpret_cast<void*>(GetProcAddress(ucrt, "wcstoul")));
  const auto errorOf = reinterpret_cast<Errno>(reinterpret_cast<void*>(GetProcAddress(ucrt, "_errno")));
  if (wcstoul == nullptr || errorOf == nullptr) {
    return runtimes;
  }
  // errno is zeroed through ucrtbase's own _errno before the call, so an ERANGE afterwards comes
  // from this call alone; the result is cut to 32 bits.
  auto read = [wcstoul, errorOf](const wchar_t* text, int base) {
    *errorOf() = 0;
    const unsigned long value = wcstoul(text, nullptr, base);
    return RuntimeWcstoul::Result{static_cast<uint32_t>(value), *errorOf() == ERANGE};
  };
  // Under Wine, ucrtbase gets the same quirk flag as msvcrt; on Windows it gets none.
  runtimes.push_back({"ucrtbase", read, underWine() ? RuntimeWcstoul::kNegativeBeyond32BitsGivesOne : 0u});
  return runtimes;
}

} // namespace qztest
