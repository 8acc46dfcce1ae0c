// What the platform's own services do differently by design, for the tests
// that run on both sides: Windows' profile functions write CRLF line ends and
// read 8-bit files in the ANSI code page, where the POSIX stand-ins keep LF
// and UTF-8. Under Wine the tests meet a second implementation of Windows,
// which departs from Windows' documented behaviour in a few places.
#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace qztest {

// True in the Windows build.
bool onWindows();

// True when the Windows build runs under Wine.
bool underWine();

// One C runtime's own wcstoul, its result cut to 32 bits, and the ways in
// which that runtime departs from Windows' universal C runtime.
struct RuntimeWcstoul {
  enum Departure : unsigned {
    // long has 64 bits: a number beyond 32 bits is read whole (glibc).
    kLongOf64Bits = 1,
    // A negative number beyond 32 bits gives 1, not 0xFFFFFFFF (msvcrt.dll,
    // and every runtime of Wine).
    kNegativeBeyond32BitsGivesOne = 2,
  };
  struct Result {
    uint32_t value;
    bool outOfRange;  // errno ERANGE
  };

  std::string name;
  std::function<Result(const wchar_t* text, int base)> read;
  unsigned departures;
};

// The wcstoul the build links (glibc's, or msvcrt.dll's on Windows).
RuntimeWcstoul::Result linkedWcstoul(const wchar_t* text, int base);

// The C runtimes at hand: glibc on Linux; on Windows msvcrt.dll, which the
// build links, and the universal C runtime ucrtbase.dll where present.
std::vector<RuntimeWcstoul> runtimeWcstouls();

// text with the line ends the platform's profile writer puts: every LF that
// no CR precedes becomes CRLF on Windows; unchanged elsewhere.
std::string profileLines(const std::string& text);

} // namespace qztest
